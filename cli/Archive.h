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
#include <unordered_set>
#include <utility>
#include <vector>

#include "analysis/Analysis.h"
#include "analysis/ConversionModule.h"
#include "analysis/HeadlessWindow.h"
#include "analysis/NameSeries.h"
#include "settings/MainState.h"
#include "support/LineList.h"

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
    std::string_view label;         // the file as given, or "FILE#N" for a mailbox's mail
    std::string_view message = {};  // Kind::Message: the mail (mboxrd quoting taken away)
    // Kind::File: the file's text read ahead (as FileText makes it),
    // or what reading it raised (null: it is read at its turn).
    TMailAnalysis::TextSource readAhead = {};
};

struct ArchiveOptions {
    bool save = false;
    bool allowDuplicates = false;
    bool keepText = false;  // fill Report::text
    std::filesystem::path module;
    // Tests: runs just before a file is created, as a racing process would.
    std::function<void(const std::filesystem::path&)> beforeCreate;
};

// A mail's text as its save writes it (every memo line and CR LF), taken
// from the lines: its size and hash cost no copy of a mail-sized text, and
// the text itself is joined only when a save or a comparison needs it.
class MemoContent {
public:
    explicit MemoContent(const LineList& lines);
    std::size_t Size() const { return size_; }
    std::size_t Hash() const;
    const std::string& Text() const;

private:
    const LineList& lines_;
    std::size_t size_ = 0;
    mutable std::optional<std::size_t> hash_;
    mutable std::optional<std::string> text_;
};

class TArchiver {
public:
    TArchiver(const TMainState& settings, ArchiveOptions options);

    // The last mail of a run is compared with the earlier ones only, so its
    // text is not hashed for later comparisons.
    Report Process(const MailInput& input, std::istream& in, bool lastOfRun = false);

    // Makes the names of the run's saves durable: each folder a mail was
    // saved to is synced once (the data of each file is synced before it
    // gets its name). The folders that could not be synced, with why.
    std::vector<std::pair<std::string, std::string>> SyncFolders();

private:
    // A member of a name series known to be taken in this run: found on the
    // disk, or reserved by this run (by a dry run's proposal or a save).
    struct Member {
        std::string path;                 // CP932, as the naming tests it
        std::optional<std::size_t> size;  // unknown for a file found until it is compared
        std::size_t hash = 0;             // reserved members only
        bool reserved = false;
        bool onDisk = true;
    };
    // What the run knows of a series: the first place whose name it has not
    // seen taken, and the members before it. A file another process creates
    // later at a place passed already does not matter (the run never
    // proposes it again); one created at a place ahead is found by the walk
    // or, after the walk, by the creation that never replaces a file.
    struct RunSeries {
        SuffixPlace place = 0;
        bool placeTaken = false;  // the name at place was taken since the walk
        std::vector<Member> taken;
    };

    // What the run knows of a folder's files: tested one by one at first,
    // listed once it has been tested often, then kept up to date by the
    // run's own saves. Names are the native (UTF-8) file names.
    struct FolderFiles {
        int tests = 0;
        bool listed = false;
        std::unordered_set<std::string> names;
    };

    bool OnDisk(const std::string& path);
    void NoteCreated(const std::string& path);
    std::string ChooseName(const NameSeries& series);
    RunSeries& SeriesOf(const NameSeries& series);
    static std::optional<std::string> Duplicate(RunSeries& run, const MemoContent& content);
    void Archive(const TMainState& state, const NameSeries& series, std::string name,
                 const MemoContent& content, bool lastOfRun, Report& report);
    static void Reserve(RunSeries& run, std::string path, const MemoContent& content, bool onDisk,
                        bool lastOfRun);
    bool FolderMissing(const std::string& folder);

    TMainState state_;  // the settings, as each mail's analysis uses them
    ArchiveOptions options_;
    const ConversionModule module_;  // loaded once for the run, lent to each analysis
    std::unordered_map<std::string, RunSeries> series_;     // by folder, name and extension
    std::unordered_map<std::string, FolderFiles> folders_;  // by CP932 folder, "/" ending
    std::unordered_set<std::string> savedFolders_;          // native, to be synced at the end
    std::unordered_map<std::string, bool> folderMissing_;   // looked at once a run

    // Kept from mail to mail, so that each mail's analysis and lookups make
    // no new strings of their own.
    HeadlessWindow window_;  // each mail's, reset for the next
    std::string seriesKey_;  // the series key looked up last
    std::string folderKey_;  // the folder and the native name tested last
    std::string nameKey_;
};

}  // namespace scrivette::cli
