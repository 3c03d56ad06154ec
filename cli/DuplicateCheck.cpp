#include "cli/DuplicateCheck.h"

#include <filesystem>
#include <system_error>
#include <utility>

#include "analysis/Texts.h"
#include "codec/Cp932.h"
#include "support/FileNames.h"

namespace scrivette::cli {

DuplicateCheck::DuplicateCheck(bool allowDuplicates, PlannedText planned)
    : allowDuplicates_(allowDuplicates), planned_(std::move(planned)) {}

// A member reserved in this run is compared by size and hash first, and a
// file found by its size, so only a likely duplicate costs a read; a dry
// run's reservations are never read.
std::optional<std::string> DuplicateCheck::Find(RunSeries& run, const MemoContent& content) {
    for (SeriesMember& member : run.taken) {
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
            if (const std::string* planned = planned_(member.path)) {
                if (*planned == content.Text()) return member.path;
                continue;
            }
        }
        if (IdenticalFile({member.path}, content.Text())) return member.path;
    }
    return std::nullopt;
}

bool DuplicateCheck::ReportDuplicate(RunSeries& run, const NameSeries& series,
                                     const MemoContent& content, Report& report) {
    if (allowDuplicates_) return false;
    const auto same = Find(run, content);
    if (!same) return false;
    report.result = Result::Duplicate;
    report.path = cp932::ToUtf8(*same);  // name and path: the file that holds it
    report.name = cp932::ToUtf8(same->substr(
        series.folder.size(), same->size() - series.folder.size() - series.ext.size()));
    report.status = cp932::ToUtf8(std::string(texts::kSameContent) + ExtractFileName(*same));
    return true;
}

void DuplicateCheck::ReportFull(RunSeries& run, const NameSeries& series,
                                const MemoContent& content, Report& report) {
    if (ReportDuplicate(run, series, content, report)) return;
    report.result = Result::SeriesFull;
    report.name.clear();
    report.path.reset();
    report.status = cp932::ToUtf8(texts::kFailed);
    report.reason = cp932::ToUtf8(SeriesFullText(series));
}

}  // namespace scrivette::cli
