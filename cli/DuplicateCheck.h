#pragma once
// The duplicate check of a run: a mail whose bytes a member of its name
// series holds is reported as stored already instead of being saved again.
// Only the series is searched: a mail stored under another name is not
// the one this name would find.
#include <functional>
#include <optional>
#include <string>

#include "analysis/NameSeries.h"
#include "cli/MemoContent.h"
#include "cli/Report.h"
#include "cli/RunNameSeries.h"

namespace scrivette::cli {

// The text of the save planned at a CP932 path whose file has no name yet;
// null when none is.
using PlannedText = std::function<const std::string*(const std::string& path)>;

class DuplicateCheck {
public:
    DuplicateCheck(bool allowDuplicates, PlannedText planned);

    // The path of the member that holds the content.
    std::optional<std::string> Find(RunSeries& run, const MemoContent& content);
    // True when the mail is a duplicate (never while duplicates are
    // allowed); the report then names the member that holds it.
    bool ReportDuplicate(RunSeries& run, const NameSeries& series, const MemoContent& content,
                         Report& report);
    // A mail whose series has no free name: a duplicate when a member holds
    // it, else refused as series_full, its reason naming the series.
    void ReportFull(RunSeries& run, const NameSeries& series, const MemoContent& content,
                    Report& report);

private:
    bool allowDuplicates_;
    PlannedText planned_;
};

}  // namespace scrivette::cli
