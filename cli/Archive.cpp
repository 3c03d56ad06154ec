#include "cli/Archive.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <istream>
#include <iterator>

#include "analysis/Analysis.h"
#include "analysis/HeadlessWindow.h"
#include "analysis/Texts.h"
#include "codec/Cp932.h"
#include "support/Errors.h"
#include "support/FileIO.h"
#include "support/FileNames.h"
#include "support/Word.h"

namespace scrivette::cli {

std::string_view ResultName(Result result) {
    switch (result) {
        case Result::Saved:
            return "saved";
        case Result::Duplicate:
            return "duplicate";
        case Result::Exists:
            return "exists";
        case Result::NoName:
            return "no_name";
        case Result::NoDate:
            return "no_date";
        case Result::Failed:
            return "failed";
        case Result::DryRun:
            return "dry_run";
    }
    return "failed";
}

namespace {

std::string ReadAll(std::istream& in) {
    return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace

std::string Archiver::MemberPath(const NameSeries& series, std::string_view name) {
    return series.folder + std::string(name) + series.ext;
}

MemoContent::MemoContent(const LineList& lines) : lines_(&lines) {
    for (std::string_view line : lines) size_ += line.size() + 2;
}

MemoContent::MemoContent(const std::string& text, std::optional<std::size_t> hash)
    : joined_(&text), size_(text.size()), hash_(hash) {}

namespace {

// The line's bytes and size mixed into the running hash, in two lanes of
// eight bytes (the last word may overlap the one before it). Inline and
// word-wise: std::hash costs a call and a setup per line, which for a mail
// of a million short lines was most of the duplicate check.
std::uint64_t MixLine(std::uint64_t hash, std::string_view line) {
    constexpr std::uint64_t kOdd1 = 0x9E3779B97F4A7C15;
    constexpr std::uint64_t kOdd2 = 0xC2B2AE3D27D4EB4F;
    const char* bytes = line.data();
    std::size_t left = line.size();
    std::uint64_t a = (hash ^ left) * kOdd1;
    std::uint64_t b = hash + kOdd2;
    for (; left > 16; bytes += 16, left -= 16) {
        a = (a ^ Load8(bytes)) * kOdd1;
        b = (b ^ Load8(bytes + 8)) * kOdd2;
    }
    if (left >= 8) {
        a = (a ^ Load8(bytes)) * kOdd1;
        b = (b ^ Load8(bytes + left - 8)) * kOdd2;
    } else if (left > 0) {
        std::uint64_t word = 0;
        for (std::size_t i = 0; i < left; ++i)
            word = word << 8 | static_cast<unsigned char>(bytes[i]);
        a = (a ^ word) * kOdd1;
    }
    const std::uint64_t mixed = a ^ (b << 31 | b >> 33);
    return mixed ^ (mixed >> 29);
}

}  // namespace

// The lines' sizes are mixed in with their bytes, so lines that join to
// the same text are the only ones that hash alike by construction.
std::size_t MemoContent::Hash() const {
    if (!hash_) {
        std::uint64_t hash = lines_->Count();
        for (std::string_view line : *lines_) hash = MixLine(hash, line);
        hash_ = static_cast<std::size_t>(hash);
    }
    return *hash_;
}

const std::string& MemoContent::Text() const {
    if (joined_) return *joined_;
    if (!text_) text_ = lines_->Text();
    return *text_;
}

std::string MemoContent::TakeText() && {
    if (joined_) return *joined_;
    Text();
    return std::move(*text_);
}

Archiver::Archiver(const MainState& settings, ArchiveOptions options)
    : state_(settings),
      options_(std::move(options)),
      module_(options_.module),
      group_(options_.groupFiles) {
    state_.autoSave = false;  // the save is ours, below
}

bool Archiver::FolderMissing(const std::string& folder) {
    if (folder.empty()) return false;  // the current folder
    const auto known = folderMissing_.find(folder);
    if (known != folderMissing_.end()) return known->second;
    std::error_code error;
    const bool missing = !std::filesystem::is_directory(NativePath(folder), error);
    folderMissing_.emplace(folder, missing);
    return missing;
}

Archiver::RunSeries& Archiver::SeriesOf(const NameSeries& series) {
    std::string& key = seriesKey_;
    key.assign(series.folder);
    key += '\0';  // no CP932 path holds one
    key += series.name;
    key += '\0';
    key += series.ext;
    const auto known = series_.find(key);
    return known != series_.end() ? known->second : series_[key];
}

namespace {

// A folder is listed once this many of its names have been tested: a run
// of a few mails into a big archive tests them one by one.
constexpr int kListingAfter = 16;

// The CP932 path split into its folder (up to and with the last "/"; no
// CP932 trail byte is a "/") and its name made native, into the strings
// given. An ASCII name is its own native form, and costs no conversion.
void SplitFolderAndNativeName(const std::string& path, std::string& folder, std::string& native) {
    const std::size_t slash = path.rfind('/');
    const std::size_t at = slash == std::string::npos ? 0 : slash + 1;
    folder.assign(path, 0, at);
    const std::string_view name = std::string_view(path).substr(at);
    if (std::all_of(name.begin(), name.end(),
                    [](char c) { return static_cast<unsigned char>(c) < 0x80; }))
        native.assign(name);
    else
        native = NativePath(name).native();
}

// The folder's names FileExists would call taken: not those of folders. A
// dangling link counts as taken too, as it is to the creation.
std::optional<std::unordered_set<std::string>> ListFiles(const std::string& folder) {
    const std::filesystem::path native = folder.empty() ? "." : NativePath(folder);
    std::error_code error;
    std::unordered_set<std::string> names;
    for (std::filesystem::directory_iterator it(native, error), end; !error && it != end;
         it.increment(error))
        if (std::error_code unknown; !it->is_directory(unknown))  // a dangling link is taken
            names.insert(it->path().filename().native());
    if (error) return std::nullopt;
    return names;
}

}  // namespace

bool Archiver::OnDisk(const std::string& path) {
    if (pending_.contains(path)) return true;  // a save of the group, not named yet
    SplitFolderAndNativeName(path, folderKey_, nameKey_);
    auto known = folders_.find(folderKey_);
    if (known == folders_.end()) known = folders_.emplace(folderKey_, FolderFiles{}).first;
    FolderFiles& files = known->second;
    if (!files.listed && ++files.tests > kListingAfter) {
        if (auto names = ListFiles(folderKey_)) {
            files.names = std::move(*names);
            files.listed = true;
        } else {
            files.tests = 0;  // tested one by one for a while more
        }
    }
    return files.listed ? files.names.contains(nameKey_) : FileExists(path);
}

void Archiver::NoteCreated(const std::string& path) {
    std::string folder, name;
    SplitFolderAndNativeName(path, folder, name);
    const auto files = folders_.find(folder);
    if (files != folders_.end() && files->second.listed)
        files->second.names.insert(std::move(name));
}

// The suffix walk resumed where the run's last walk in the series stopped;
// only places not passed yet are tested against the disk.
std::string Archiver::ChooseName(const NameSeries& series) {
    RunSeries& run = SeriesOf(series);
    if (run.placeTaken) {
        run.place = NextSuffixPlace(run.place);
        run.placeTaken = false;
    }
    return FreeOutputName(
        series.folder, series.name, series.ext,
        [this, &run](const std::string& path) {
            if (!OnDisk(path)) return false;
            run.taken.push_back({path, std::nullopt, 0, false, true});
            return true;
        },
        run.place);
}

// A member reserved in this run is compared by size and hash first, and a
// file found by its size, so only a likely duplicate costs a read; a dry
// run's reservations are never read.
std::optional<std::string> Archiver::Duplicate(RunSeries& run, const MemoContent& content) {
    for (Member& member : run.taken) {
        if (!member.size) {
            std::error_code error;
            const auto size = std::filesystem::file_size(NativePath(member.path), error);
            if (error) continue;
            member.size = size;
        }
        if (*member.size != content.Size()) continue;
        if (member.reserved) {
            if (content.Hashed() && member.hash != content.Hash()) continue;
            if (!member.onDisk) return member.path;
            const auto pending = pending_.find(member.path);
            if (pending != pending_.end()) {
                if (*pending->second == content.Text()) return member.path;
                continue;
            }
        }
        if (IdenticalFile({member.path}, content.Text())) return member.path;
    }
    return std::nullopt;
}

void Archiver::Reserve(RunSeries& run, std::string path, const MemoContent& content, bool onDisk,
                       bool lastOfRun) {
    const std::size_t hash = lastOfRun ? 0 : content.Hash();
    run.taken.push_back({std::move(path), content.Size(), hash, true, onDisk});
    run.placeTaken = true;
}

std::vector<Report> Archiver::Process(const MailInput& input, std::istream& in, bool lastOfRun) {
    // The run's own copy of the settings: an analysis changes only its
    // working lines and the mail-magazine flag, which each mail starts anew.
    MainState& state = state_;
    state.workLines.Clear();
    state.isMailMagazine = false;
    HeadlessWindow& window = window_;
    window.Reset();
    MailAnalysis analysis(state, window, {});  // the run's module is lent: no path to load
    analysis.LendModule(&module_);
    analysis.SetNameChoice([this](NameSeries& series) {
        chosen_ = PointOf(SeriesOf(series));
        return ChooseName(series);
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
                analysis.InputMessage(input.message);
                break;
        }
    } catch (const std::exception& e) {
        report.error = cp932::ToUtf8(e.what());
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

    if (report.error) {
        report.reason = report.error;
    } else if (window.Status() == texts::kFailed) {
        report.reason = cp932::ToUtf8(analysis.FailureReason());
    } else if (!analysis.Series() || window.OutputFile().empty()) {
        report.result = analysis.Series() ? Result::NoName : Result::NoDate;
        report.reason = analysis.Series() ? "the proposed name is empty" : "no date line";
        if (options_.save) report.status = cp932::ToUtf8(texts::kNoFileName);
    } else {
        held = Archive(state, *analysis.Series(), window.OutputFile(), MemoContent(window.Memo()),
                       lastOfRun, report);
    }
    if (!options_.save) return {std::move(report)};
    if (!held) Hold(std::move(report));
    return Ready();
}

// The duplicate check and the save, or in a dry run the reservation; true
// when the report was held back with the save. A name another process
// creates meanwhile sends the save on to the next name of the series;
// nothing is ever replaced.
bool Archiver::Archive(const MainState& state, const NameSeries& series, std::string name,
                       MemoContent content, bool lastOfRun, Report& report) {
    const std::string& folder = SaveFolder(state);
    if (FolderMissing(folder)) {
        report.status = cp932::ToUtf8(texts::kFailed);
        report.reason = "folder " + cp932::ToUtf8(folder) + " does not exist";
        return false;
    }
    if (options_.save) {
        HoldSave(series, std::move(name), std::move(content), lastOfRun, report);
        return true;
    }
    RunSeries& run = SeriesOf(series);
    if (ReportDuplicate(run, series, content, report)) return false;
    Reserve(run, MemberPath(series, name), content, false, lastOfRun);
    report.result = Result::DryRun;
    return false;
}

bool Archiver::ReportDuplicate(RunSeries& run, const NameSeries& series, const MemoContent& content,
                               Report& report) {
    if (options_.allowDuplicates) return false;
    const auto same = Duplicate(run, content);
    if (!same) return false;
    report.result = Result::Duplicate;
    report.path = cp932::ToUtf8(*same);  // name and path: the file that holds it
    report.name = cp932::ToUtf8(same->substr(
        series.folder.size(), same->size() - series.folder.size() - series.ext.size()));
    report.status = cp932::ToUtf8(std::string(texts::kSameContent) + ExtractFileName(*same));
    return true;
}

std::vector<std::pair<std::string, std::string>> Archiver::SyncFolders() {
    std::vector<std::pair<std::string, std::string>> failures;
    for (const std::string& folder : savedFolders_) {
        const std::string name = folder.empty() ? "." : folder;
        const int fd = ::open(name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0 || ::fsync(fd) < 0) failures.emplace_back(name, std::strerror(errno));
        if (fd >= 0) ::close(fd);
    }
    savedFolders_.clear();
    return failures;
}

}  // namespace scrivette::cli
