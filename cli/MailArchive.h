#pragma once
// The archiving of one mail after another in one run: the analysis as the
// window does it, then the duplicate check and the save, or in a dry run
// the reservation of the proposed name. Names proposed or saved earlier in
// the run count as taken, so a dry run proposes exactly the names a save
// writes.
#include <cstddef>
#include <filesystem>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "analysis/Analysis.h"
#include "analysis/ConversionModule.h"
#include "analysis/HeadlessWindow.h"
#include "analysis/NameSeries.h"
#include "cli/DuplicateCheck.h"
#include "cli/FolderListing.h"
#include "cli/GroupSave.h"
#include "cli/MemoContent.h"
#include "cli/Report.h"
#include "cli/RunNameSeries.h"
#include "settings/MainState.h"
#include "support/NewFiles.h"

namespace scrivette::cli {

// Where a mail comes from.
struct MailInput {
    enum class Kind { File, StandardInput, Message };
    Kind kind = Kind::File;
    std::string_view label;         // the file as given, or "FILE#N" for a mailbox's mail
    std::string_view message = {};  // Kind::Message: the mail (mboxrd quoting taken away)
    // Kind::File: the file's text read ahead (as FileText makes it), or
    // what reading it raised; Kind::Message: the mail's text decoded ahead
    // (as mail::MessageText makes it), or what decoding it raised (null:
    // it is read or decoded at its turn).
    MailAnalysis::TextSource readAhead = {};
};

struct ArchiveOptions {
    bool save = false;
    bool allowDuplicates = false;
    bool keepText = false;  // fill Report::text
    std::filesystem::path module;
    SaveHooks hooks;
    // The saves named after one flush of the disk (1: one at a time).
    std::size_t groupFiles = NewFileGroup::kFiles;
};

class MailArchive {
public:
    MailArchive(const MainState& settings, ArchiveOptions options);
    // Its parts call each other through it: it stays where it was made.
    MailArchive(const MailArchive&) = delete;
    MailArchive& operator=(const MailArchive&) = delete;

    // The last mail of a run is compared with the earlier ones only, so its
    // text is not hashed for later comparisons. The reports ready, in the
    // order of the mails: a save's report waits until its group of files has
    // its names.
    std::vector<Report> Process(const MailInput& input, std::istream& in, bool lastOfRun = false);
    // Names the files of the group waiting; the reports held back for it.
    std::vector<Report> Flush() { return save_.Flush(); }

private:
    bool Taken(const std::string& path);
    bool Archive(const MainState& state, const NameSeries& series, std::string name,
                 MemoContent content, bool lastOfRun, Report& report);
    bool ArchiveInFull(const NameSeries& series, MemoContent content, bool lastOfRun,
                       Report& report);

    MainState state_;  // the settings, as each mail's analysis uses them
    ArchiveOptions options_;
    const ConversionModule module_;  // loaded once for the run, lent to each analysis
    FolderListing listing_;
    RunNameSeries series_;
    DuplicateCheck duplicates_;
    GroupSave save_;
    SeriesPoint chosen_;              // before the name of the mail analysed was chosen
    std::optional<NameSeries> full_;  // the series of the mail analysed had no free name
    HeadlessWindow window_;           // each mail's, kept from mail to mail and reset for the next
};

}  // namespace scrivette::cli
