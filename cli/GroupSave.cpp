#include "cli/GroupSave.h"

#include <map>
#include <utility>

#include "analysis/Analysis.h"
#include "analysis/Texts.h"
#include "cli/Reasons.h"
#include "codec/Cp932.h"
#include "support/Errors.h"
#include "support/FileIO.h"
#include "support/FileNames.h"

namespace scrivette::cli {

namespace {

void ReportExists(Report& report, const std::string& path) {
    report.result = Result::Exists;
    report.status = cp932::ToUtf8(texts::kFileExists);
    report.reason = NameTakenReason(path);
}

void ReportFailed(Report& report, std::string reason) {
    report.result = Result::Failed;
    report.status = cp932::ToUtf8(texts::kFailed);
    report.reason = std::move(reason);
}

}  // namespace

GroupSave::GroupSave(RunNameSeries& series, DuplicateCheck& duplicates, FolderListing& listing,
                     std::size_t groupFiles, SaveHooks hooks)
    : series_(series),
      duplicates_(duplicates),
      listing_(listing),
      hooks_(std::move(hooks)),
      group_(groupFiles) {}

// The series' folder is the one the mail's classification chose.
std::string GroupSave::SavePath(const HeldMail& mail) {
    return SaveFileName(mail.series.folder, mail.name, mail.series.ext);
}

void GroupSave::Hold(Report report) { held_.emplace_back().report = std::move(report); }

void GroupSave::HoldSave(const NameSeries& series, std::string name, MemoContent content,
                         bool lastOfRun, const SeriesPoint& chosen, Report report, bool full) {
    HeldMail& mail = held_.emplace_back();
    mail.report = std::move(report);
    mail.inSeries = true;
    mail.series = {series.folder, series.name, series.ext, {}};
    mail.status = mail.report.status;
    if (!lastOfRun) mail.hash = content.Hash();
    mail.text = std::move(content).TakeText();  // no second copy of a big mail
    mail.lastOfRun = lastOfRun;
    mail.name = std::move(name);
    mail.full = full;
    mail.chosen = chosen;
    Plan(mail, Stage::Check);
}

const std::string* GroupSave::PlannedText(const std::string& path) const {
    const auto planned = pending_.find(path);
    return planned == pending_.end() ? nullptr : planned->second;
}

bool GroupSave::Taken(const std::string& path) const {
    return pending_.contains(path) || PathExists(NativePath(path));
}

// The steps of one save at a time from the given stage on, up to the
// creation of the file, which waits for its group. A failure ends the save
// before anything is reserved.
void GroupSave::Plan(HeldMail& mail, Stage stage) {
    try {
        PlanSteps(mail, stage);
    } catch (const OverflowError&) {  // a retry found no free name after the taken one
        RunSeries& run = series_.Of(mail.series);
        duplicates_.ReportFull(run, mail.series, MemoContent(mail.text, mail.hash), mail.report);
    } catch (const std::exception& e) {
        ReportFailed(mail.report, SaveErrorReason(e, mail.series));
    }
}

void GroupSave::PlanSteps(HeldMail& mail, Stage stage) {
    RunSeries& run = series_.Of(mail.series);
    const MemoContent content(mail.text, mail.hash);
    Report& report = mail.report;
    if (stage == Stage::Choose) {
        report.result = Result::Failed;
        report.reason.reset();
        report.status = mail.status;
        mail.chosen = RunNameSeries::PointOf(run);
        try {
            mail.name = series_.ChooseName(mail.series);
            mail.full = false;
            report.name = cp932::ToUtf8(mail.name);
            report.path = cp932::ToUtf8(SavePath(mail));
        } catch (const OverflowError&) {
            mail.full = true;
        }
    }
    if (mail.full) {
        duplicates_.ReportFull(run, mail.series, content, report);
        return;
    }
    if (stage != Stage::Retry) {
        if (duplicates_.ReportDuplicate(run, mail.series, content, report)) return;
    } else {
        const std::string member = RunNameSeries::MemberPath(mail.series, mail.name);
        if (mail.path != member) {  // the name the save writes is not one the series tests
            ReportExists(report, mail.path);
            return;
        }
        listing_.NoteCreated(mail.path);  // by a racing process
        RunNameSeries::NoteTaken(run, member);
        if (duplicates_.ReportDuplicate(run, mail.series, content, report)) return;
        mail.name = series_.ChooseName(mail.series);
    }
    PlanFile(mail, run, content);
}

void GroupSave::PlanFile(HeldMail& mail, RunSeries& run, const MemoContent& content) {
    Report& report = mail.report;
    mail.path = SavePath(mail);
    const std::string member = RunNameSeries::MemberPath(mail.series, mail.name);
    report.name = cp932::ToUtf8(mail.name);
    report.path = cp932::ToUtf8(mail.path);
    // Found now, as the creation would find it; the series never proposes a
    // taken member, and one taken later is found when the file is named.
    if (mail.path != member && Taken(mail.path)) {
        ReportExists(report, mail.path);
        return;
    }
    if (!mail.file) {  // a file planned again keeps the one it has written
        const std::filesystem::path file = NativePath(mail.path);
        if (hooks_.beforeCreate) hooks_.beforeCreate(file);
        mail.file = group_.Add(file, mail.text);
    }
    mail.reserved = RunNameSeries::PointOf(run);
    RunNameSeries::Reserve(run, member, content, true, mail.lastOfRun);
    pending_[mail.path] = &mail.text;
    mail.pending = true;
    report.result = Result::Saved;
    report.status = cp932::ToUtf8(texts::kSaved);
}

std::vector<Report> GroupSave::Ready() {
    if (!pending_.empty() && !group_.Full()) return {};
    return Flush();
}

std::vector<Report> GroupSave::Flush() {
    if (!pending_.empty()) Commit();
    std::vector<Report> reports;
    reports.reserve(held_.size());
    for (HeldMail& mail : held_) reports.push_back(std::move(mail.report));
    held_.clear();
    group_.Clear();
    return reports;
}

// Syncs the files, then names them in the order of their mails, then syncs
// each folder named in, so that a mail reported saved has its name on the
// disk; a folder that cannot be synced fails the group's mails in it.
// Naming a file changes the one written before it on the disk (the
// system's list of unnamed files links them), so a sync between two
// namings would flush the disk again.
void GroupSave::Commit() {
    std::map<std::string, std::vector<std::size_t>> named;  // native folder: its mails
    group_.Flush();
    for (std::size_t i = 0; i < held_.size(); ++i)
        if (held_[i].pending) SyncHeld(i);
    for (std::size_t i = 0; i < held_.size();) {
        HeldMail& mail = held_[i];
        if (!mail.pending || !SyncHeld(i)) {  // a file planned again may not be synced yet
            ++i;
            continue;
        }
        std::filesystem::path file;
        try {
            file = NativePath(mail.path);
            if (hooks_.beforeCommit) hooks_.beforeCommit(file, true);
            if (group_.Name(*mail.file, file) == CreateResult::Exists) {
                Replan(i, false);  // the mail is looked at again
                continue;
            }
        } catch (const std::exception& e) {
            Replan(i, true);
            ReportFailed(mail.report, ErrorReason(e));
            ++i;
            continue;
        }
        pending_.erase(mail.path);
        mail.pending = false;
        listing_.NoteCreated(mail.path);
        named[file.parent_path().native()].push_back(i);
        ++i;
    }
    for (const auto& [folder, mails] : named) {
        const std::error_code error = SyncFolder(folder.empty() ? "." : folder);
        if (!error) continue;
        for (const std::size_t at : mails)
            ReportFailed(held_[at].report, FolderSyncReason(error.value()));
    }
}

// Syncs the file of the mail at `at` unless it is; false when that failed.
bool GroupSave::SyncHeld(std::size_t at) {
    HeldMail& mail = held_[at];
    if (group_.Synced(*mail.file)) return true;
    try {
        if (hooks_.beforeCommit) hooks_.beforeCommit(NativePath(mail.path), false);
        group_.Sync(*mail.file, NativePath(mail.path));
        return true;
    } catch (const std::exception& e) {
        Replan(at, true);
        ReportFailed(mail.report, ErrorReason(e));
        return false;
    }
}

// The mail at `from` did not get its planned name: the series go back to
// where they were before its file was reserved and before the names of the
// mails after it were chosen; it goes on as after a taken name (or ends
// failed), and the mails after it choose again.
void GroupSave::Replan(std::size_t from, bool failed) {
    for (std::size_t i = held_.size(); i-- > from;) {
        HeldMail& mail = held_[i];
        if (!mail.inSeries) continue;
        RunNameSeries::GoBackTo(i == from ? mail.reserved : mail.chosen);
        if (mail.pending) pending_.erase(mail.path);
        mail.pending = false;
    }
    if (!failed) Plan(held_[from], Stage::Retry);
    for (std::size_t i = from + 1; i < held_.size(); ++i)
        if (held_[i].inSeries) Plan(held_[i], Stage::Choose);
}

}  // namespace scrivette::cli
