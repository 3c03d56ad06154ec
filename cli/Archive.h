#pragma once
// The archiving of one mail after another in one run: the analysis as the
// window does it, then the duplicate check and the save. Names proposed or
// saved earlier in the run count as taken, so a dry run proposes exactly
// the names a save writes.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "analysis/NameSeries.h"
#include "settings/MainState.h"

namespace scrivette::cli {

// What became of a mail; the names are those of the JSON "result" field.
enum class Result { Saved, Duplicate, Exists, NoName, NoDate, Failed, DryRun };
std::string_view ResultName(Result result);

// One mail's report, every text in UTF-8 but file, which is as given.
struct Report {
    std::string file;
    std::string name;
    bool mailMagazine = false;
    std::optional<std::string> path;
    std::string status;
    std::optional<std::string> error;  // the input could not be read or analysed
    Result result = Result::Failed;
    std::optional<std::string> reason;  // why it was not saved or proposed
    std::string text;
    // Characters the conversion wrote as "〓" and through its best-fit
    // table; unknown without a module that reports them.
    std::optional<int64_t> lost;
    std::optional<int64_t> approximated;
};

// Where a mail comes from.
struct MailInput {
    enum class Kind { File, StandardInput, Message };
    Kind kind = Kind::File;
    std::string label;              // the file as given, or "FILE#N" for a mailbox's mail
    std::string_view message = {};  // Kind::Message: the mail (mboxrd quoting taken away)
};

struct ArchiveOptions {
    bool save = false;
    bool allowDuplicates = false;
    bool keepText = false;  // fill Report::text
    std::filesystem::path module;
    // Tests: runs just before a file is created, as a racing process would.
    std::function<void(const std::filesystem::path&)> beforeCreate;
};

class TArchiver {
public:
    TArchiver(const TMainState& settings, ArchiveOptions options);

    Report Process(const MailInput& input, std::istream& in);

private:
    // What a name reserved in this run holds: a dry run's exists only here.
    struct Reservation {
        std::size_t size;
        std::size_t hash;
        bool onDisk;
    };

    bool Taken(const std::string& path) const;
    std::optional<std::string> Duplicate(const std::vector<std::string>& taken,
                                         std::string_view content) const;
    void Archive(const TMainState& state, NameSeries series, std::string name,
                 const std::string& content, Report& report);
    void Reserve(const std::string& name, const NameSeries& series, std::string_view content,
                 bool onDisk);
    bool FolderMissing(const std::string& folder);

    const TMainState& settings_;
    ArchiveOptions options_;
    std::unordered_map<std::string, Reservation> reserved_;  // CP932 path as the naming tests it
    std::unordered_map<std::string, bool> folderMissing_;    // looked at once a run
};

}  // namespace scrivette::cli
