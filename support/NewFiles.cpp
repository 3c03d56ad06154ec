#include "support/NewFiles.h"

#include <sys/resource.h>

#include <cstdint>
#include <map>
#include <optional>
#include <utility>

namespace scrivette {

NewFileGroup::NewFileGroup(std::size_t files) : limit_(files < 1 ? 1 : files) {
    rlimit open{};
    if (::getrlimit(RLIMIT_NOFILE, &open) == 0 && open.rlim_cur / 4 < limit_)
        limit_ = open.rlim_cur < 8 ? 1 : static_cast<std::size_t>(open.rlim_cur / 4);
}

std::size_t NewFileGroup::Add(const std::filesystem::path& file, std::string_view content) {
    files_.emplace_back(Entry{NewFile(file, content)});
    ++count_;
    bytes_ += content.size();
    return files_.size() - 1;
}

// A failed sync of a file system is not reported here: each of its files
// then gets an fsync, which reports it for that file. The file system is
// synced through its first file, the one opened first: syncfs reports the
// writeback errors met since its descriptor was opened.
void NewFileGroup::Flush() {
    std::size_t unsynced = 0;
    for (const auto& entry : files_) unsynced += entry && !entry->synced ? 1 : 0;
    if (unsynced < 2) return;
    std::map<std::uint64_t, bool> synced;  // by file system
    for (auto& entry : files_) {
        if (!entry || entry->synced) continue;
        const std::optional<std::uint64_t> fileSystem = entry->file.FileSystem();
        if (!fileSystem) continue;
        const auto [known, first] = synced.try_emplace(*fileSystem, false);
        if (first) known->second = entry->file.SyncFileSystem();
        entry->flushed = known->second;
    }
}

void NewFileGroup::Sync(std::size_t at, const std::filesystem::path& file) {
    Entry& entry = *files_.at(at);
    if (entry.synced) return;
    if (entry.flushed)
        entry.file.CheckSynced(file);
    else
        entry.file.Sync(file);
    entry.synced = true;
}

CreateResult NewFileGroup::Name(std::size_t at, const std::filesystem::path& file) {
    Sync(at, file);
    const CreateResult result = files_[at]->file.Name(file);
    if (result == CreateResult::Created) files_[at].reset();
    return result;
}

void NewFileGroup::Clear() {
    files_.clear();
    count_ = 0;
    bytes_ = 0;
}

}  // namespace scrivette
