#pragma once
// The saves of a run, named a group at a time: each mail's file is written
// without a name as the mail comes, the group is put on the disk with one
// flush, then the files get their names in the order of the mails, each
// folder named in is synced, and the reports held back for them go out: a
// mail is reported saved once its name is on the disk. The names are those one save at a
// time gives: a planned name counts as taken for the mails after it, and
// when a file cannot get its planned name (another process took it, or the
// save failed) the mails after it go back to the series as it was before
// them and choose again, keeping the files they have written.
#include <cstddef>
#include <deque>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "analysis/NameSeries.h"
#include "cli/DuplicateCheck.h"
#include "cli/FolderListing.h"
#include "cli/MemoContent.h"
#include "cli/Report.h"
#include "cli/RunNameSeries.h"
#include "support/NewFiles.h"

namespace scrivette::cli {

// Tests: where a racing process or a failing disk acts on a save.
struct SaveHooks {
    // Runs just before a file is created.
    std::function<void(const std::filesystem::path&)> beforeCreate;
    // Runs before a saved file is synced (naming false) and before it is
    // named (true).
    std::function<void(const std::filesystem::path&, bool naming)> beforeCommit;
};

class GroupSave {
public:
    // groupFiles: the saves named after one flush of the disk (1: one at a
    // time).
    GroupSave(RunNameSeries& series, DuplicateCheck& duplicates, FolderListing& listing,
              std::size_t groupFiles, SaveHooks hooks);

    // A report that goes out after those held before it.
    void Hold(Report report);
    // The save of a mail under the name its analysis chose from the series
    // (chosen: the series before that choice); the report waits with it.
    // full: the series had no free name; the mail is only compared with
    // its members, unless the group goes back before it.
    void HoldSave(const NameSeries& series, std::string name, MemoContent content, bool lastOfRun,
                  const SeriesPoint& chosen, Report report, bool full = false);
    // The reports ready, in the order of the mails: none while the group
    // fills.
    std::vector<Report> Ready();
    // Names the files of the group waiting; the reports held back for it.
    std::vector<Report> Flush();

    // Whether a save of the group is planned at the CP932 path, and its
    // text (null when none is): its file has no name yet.
    bool Planned(const std::string& path) const { return pending_.contains(path); }
    const std::string* PlannedText(const std::string& path) const;

private:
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
        bool full = false;                // the series had no free name for it
        std::string path;                 // CP932, that of report.path
        std::optional<std::size_t> file;  // written, in group_
        bool pending = false;             // its file is to get report.path
        SeriesPoint chosen;               // before its name was chosen
        SeriesPoint reserved;             // before its file was reserved
    };
    // Where a save's planning starts: at the choice of the name, at the
    // duplicate check, or after its name was found taken.
    enum class Stage { Choose, Check, Retry };

    static std::string SavePath(const HeldMail& mail);
    void Plan(HeldMail& mail, Stage stage);
    void PlanSteps(HeldMail& mail, Stage stage);
    void PlanFile(HeldMail& mail, RunSeries& run, const MemoContent& content);
    void Commit();
    bool SyncHeld(std::size_t at);
    void Replan(std::size_t from, bool failed);
    bool Taken(const std::string& path) const;

    RunNameSeries& series_;
    DuplicateCheck& duplicates_;
    FolderListing& listing_;
    SaveHooks hooks_;
    NewFileGroup group_;
    std::deque<HeldMail> held_;  // stable: pending_ points into it
    // The saves' paths (CP932) planned in the group, with their texts: they
    // count as taken, and a duplicate check compares with the text.
    std::unordered_map<std::string, const std::string*> pending_;
};

}  // namespace scrivette::cli
