#include "cli/MailArchive.h"

#include <exception>
#include <istream>
#include <iterator>

#include "analysis/Texts.h"
#include "cli/Reasons.h"
#include "codec/Cp932.h"
#include "support/Errors.h"

namespace scrivette::cli {

namespace {

std::string ReadAll(std::istream& in) {
    return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace

MailArchive::MailArchive(const MainState& settings, ArchiveOptions options)
    : state_(settings),
      options_(std::move(options)),
      module_(options_.module),
      series_([this](const std::string& path) { return Taken(path); }, true),
      duplicates_(options_.allowDuplicates,
                  [this](const std::string& path) { return save_.PlannedText(path); }),
      save_(series_, duplicates_, listing_, options_.groupFiles, options_.hooks) {
    state_.autoSave = false;  // the save is ours, below
}

// A save of the group, not named yet, or a file on the disk.
bool MailArchive::Taken(const std::string& path) {
    return save_.Planned(path) || listing_.Exists(path);
}

std::vector<Report> MailArchive::Process(const MailInput& input, std::istream& in, bool lastOfRun) {
    // The run's own copy of the settings: an analysis changes only its
    // working lines and the mail-magazine flag, which each mail starts anew.
    MainState& state = state_;
    state.workLines.Clear();
    state.isMailMagazine = false;
    HeadlessWindow& window = window_;
    window.Reset();
    MailAnalysis analysis(state, window, {});  // the run's module is lent: no path to load
    analysis.LendModule(&module_);
    full_.reset();
    analysis.SetNameChoice([this](NameSeries& series) {
        chosen_ = RunNameSeries::PointOf(series_.Of(series));
        try {
            return series_.ChooseName(series);
        } catch (const OverflowError&) {  // still compared with the members
            full_ = NameSeries{series.folder, series.name, series.ext, {}};
            throw;
        }
    });
    Report report;
    report.file = input.label;
    bool held = false;  // the report went with its save into the group
    try {
        switch (input.kind) {
            case MailInput::Kind::File:
                analysis.InputFile(std::filesystem::path(input.label), input.readAhead);
                break;
            case MailInput::Kind::StandardInput:
                analysis.InputText(ReadAll(in));
                break;
            case MailInput::Kind::Message:
                if (input.readAhead)
                    analysis.InputMessageText(input.readAhead);
                else
                    analysis.InputMessage(input.message);
                break;
        }
    } catch (const std::exception& e) {
        report.error = ErrorReason(e);
    }
    if (analysis.LastLoss().known) {
        report.lost = analysis.LastLoss().lost;
        report.approximated = analysis.LastLoss().approximated;
    }
    report.name = cp932::ToUtf8(window.OutputFile());
    report.mailMagazine = state.isMailMagazine;
    if (!window.OutputFile().empty())
        report.path = cp932::ToUtf8(SaveFileName(state, window.OutputFile()));
    report.status = cp932::ToUtf8(window.Status());
    if (options_.keepText) report.text = cp932::ToUtf8(window.MemoText());
    const AnalysisTrace& trace = analysis.Trace();
    if (trace.dateLine) report.dateLine = static_cast<int64_t>(*trace.dateLine) + 1;
    if (trace.ruleRow) report.rule = cp932::ToUtf8(trace.rule);
    if (trace.frame) report.frame = cp932::ToUtf8(*trace.frame);

    if (report.error) {
        report.reason = report.error;
    } else if (analysis.Outcome() == AnalysisOutcome::kSeriesFull && full_) {
        held = ArchiveInFull(*full_, MemoContent(window.Memo()), lastOfRun, report);
    } else if (analysis.Outcome() != AnalysisOutcome::kNamed &&
               analysis.Outcome() != AnalysisOutcome::kNoDateLine) {
        report.reason = OutcomeReason(analysis);
    } else if (!analysis.Series() || window.OutputFile().empty()) {
        report.result = analysis.Series() ? Result::NoName : Result::NoDate;
        report.reason = analysis.Series() ? EmptyNameReason(state) : OutcomeReason(analysis);
        if (options_.save) report.status = cp932::ToUtf8(texts::kNoFileName);
    } else {
        held = Archive(state, *analysis.Series(), window.OutputFile(), MemoContent(window.Memo()),
                       lastOfRun, report);
    }
    if (!options_.save) return {std::move(report)};
    if (!held) save_.Hold(std::move(report));
    return save_.Ready();
}

// The duplicate check and the save, or in a dry run the reservation; true
// when the report was held back with the save. A name another process
// creates meanwhile sends the save on to the next name of the series;
// nothing is ever replaced.
bool MailArchive::Archive(const MainState& state, const NameSeries& series, std::string name,
                          MemoContent content, bool lastOfRun, Report& report) {
    const std::string& folder = SaveFolder(state);
    if (listing_.FolderMissing(folder)) {
        report.status = cp932::ToUtf8(texts::kFailed);
        report.reason = NoFolderReason(folder);
        return false;
    }
    if (options_.save) {
        save_.HoldSave(series, std::move(name), std::move(content), lastOfRun, chosen_,
                       std::move(report));
        return true;
    }
    RunSeries& run = series_.Of(series);
    if (duplicates_.ReportDuplicate(run, series, content, report)) return false;
    RunNameSeries::Reserve(run, RunNameSeries::MemberPath(series, name), content, false, lastOfRun);
    report.result = Result::DryRun;
    return false;
}

// A mail whose series has no free name is still a duplicate of a member
// that holds it; only a new one is refused.
bool MailArchive::ArchiveInFull(const NameSeries& series, MemoContent content, bool lastOfRun,
                                Report& report) {
    if (options_.save) {
        save_.HoldSave(series, {}, std::move(content), lastOfRun, chosen_, std::move(report), true);
        return true;
    }
    duplicates_.ReportFull(series_.Of(series), series, content, report);
    return false;
}

}  // namespace scrivette::cli
