#pragma once
// The archiving of one mail after another in one run: the analysis as the
// window does it, then the duplicate check and the save. Names proposed or
// saved earlier in the run count as taken, so a dry run proposes exactly
// the names a save writes.
#include <cstddef>
#include <cstdint>
#include <deque>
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
#include "support/NewFiles.h"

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
    MailAnalysis::TextSource readAhead = {};
};

struct ArchiveOptions {
    bool save = false;
    bool allowDuplicates = false;
    bool keepText = false;  // fill Report::text
    std::filesystem::path module;
    // Tests: runs just before a file is created, as a racing process would.
    std::function<void(const std::filesystem::path&)> beforeCreate;
    // Tests: runs before a saved file is synced (naming false) and before it
    // is named (true).
    std::function<void(const std::filesystem::path&, bool naming)> beforeCommit;
    // The saves named after one flush of the disk (1: one at a time).
    std::size_t groupFiles = NewFileGroup::kFiles;
};

// A mail's text as its save writes it (every memo line and CR LF), taken
// from the lines: its size and hash cost no copy of a mail-sized text, and
// the text itself is joined only when a save or a comparison needs it.
class MemoContent {
public:
    explicit MemoContent(const LineList& lines);
    // A text joined already, with the hash its lines gave if it was taken.
    MemoContent(const std::string& text, std::optional<std::size_t> hash);
    std::size_t Size() const { return size_; }
    // Whether Hash() can be asked: a joined text knows only the hash it
    // was given.
    bool Hashed() const { return lines_ != nullptr || hash_.has_value(); }
    std::size_t Hash() const;
    const std::string& Text() const;
    // The text, moved out of a content joined from lines.
    std::string TakeText() &&;

private:
    const LineList* lines_ = nullptr;
    const std::string* joined_ = nullptr;
    std::size_t size_ = 0;
    mutable std::optional<std::size_t> hash_;
    mutable std::optional<std::string> text_;
};

class Archiver {
public:
    Archiver(const MainState& settings, ArchiveOptions options);

    // The last mail of a run is compared with the earlier ones only, so its
    // text is not hashed for later comparisons. The reports ready, in the
    // order of the mails: a save's report waits until its group of files has
    // its names.
    std::vector<Report> Process(const MailInput& input, std::istream& in, bool lastOfRun = false);
    // Names the files of the group waiting; the reports held back for it.
    std::vector<Report> Flush();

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

    // The series as it was at a point of the run, to go back to when a save
    // of a group failed or found its name taken: the mails after it choose
    // their names again as one save at a time would have. The series' members
    // are only ever added.
    struct SeriesPoint {
        RunSeries* run = nullptr;
        SuffixPlace place = 0;
        bool placeTaken = false;
        std::size_t taken = 0;
    };
    // A mail of the group waiting to be named, or one whose report follows
    // one that waits.
    struct HeldMail {
        Report report;
        bool inSeries = false;  // its outcome depends on the names before it
        NameSeries series;
        std::string status;  // as the analysis left it
        std::string text;
        std::optional<std::size_t> hash;  // not taken for the last mail
        bool lastOfRun = false;
        std::string name;
        std::string path;                 // CP932, that of report.path
        std::optional<std::size_t> file;  // written, in group_
        bool pending = false;             // its file is to get report.path
        SeriesPoint chosen;               // before its name was chosen
        SeriesPoint reserved;             // before its file was reserved
    };
    // Where a save's planning starts: at the choice of the name, at the
    // duplicate check, or after its name was found taken.
    enum class Stage { Choose, Check, Retry };

    // The series member's path for a name of the series.
    static std::string MemberPath(const NameSeries& series, std::string_view name);
    static SeriesPoint PointOf(RunSeries& run);
    static void GoBackTo(const SeriesPoint& point);
    bool ReportDuplicate(RunSeries& run, const NameSeries& series, const MemoContent& content,
                         Report& report);
    void Hold(Report report);
    std::vector<Report> Ready();
    void Plan(HeldMail& mail, Stage stage);
    void PlanSteps(HeldMail& mail, Stage stage);
    void PlanFile(HeldMail& mail, RunSeries& run, const MemoContent& content);
    void Commit();
    bool SyncHeld(std::size_t at);
    void Replan(std::size_t from, bool failed);
    bool Taken(const std::string& path);
    static std::string SavePath(const HeldMail& mail);

    bool OnDisk(const std::string& path);
    void NoteCreated(const std::string& path);
    std::string ChooseName(const NameSeries& series);
    RunSeries& SeriesOf(const NameSeries& series);
    std::optional<std::string> Duplicate(RunSeries& run, const MemoContent& content);
    bool Archive(const MainState& state, const NameSeries& series, std::string name,
                 MemoContent content, bool lastOfRun, Report& report);
    void HoldSave(const NameSeries& series, std::string name, MemoContent content, bool lastOfRun,
                  Report& report);
    static void Reserve(RunSeries& run, std::string path, const MemoContent& content, bool onDisk,
                        bool lastOfRun);
    bool FolderMissing(const std::string& folder);

    MainState state_;  // the settings, as each mail's analysis uses them
    ArchiveOptions options_;
    const ConversionModule module_;  // loaded once for the run, lent to each analysis
    std::unordered_map<std::string, RunSeries> series_;     // by folder, name and extension
    std::unordered_map<std::string, FolderFiles> folders_;  // by CP932 folder, "/" ending
    std::unordered_set<std::string> savedFolders_;          // native, to be synced at the end
    std::unordered_map<std::string, bool> folderMissing_;   // looked at once a run
    NewFileGroup group_;
    std::deque<HeldMail> held_;  // stable: pending_ points into it
    // The saves' paths (CP932) planned in the group, with their texts: they
    // count as taken, and a duplicate check compares with the text.
    std::unordered_map<std::string, const std::string*> pending_;
    SeriesPoint chosen_;  // before the name of the mail analysed was chosen

    // Kept from mail to mail, so that each mail's analysis and lookups make
    // no new strings of their own.
    HeadlessWindow window_;  // each mail's, reset for the next
    std::string seriesKey_;  // the series key looked up last
    std::string folderKey_;  // the folder and the native name tested last
    std::string nameKey_;
};

}  // namespace scrivette::cli
