#include "support/NewFiles.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <set>
#include <utility>

namespace scrivette {

std::size_t NewFileGroup::Add(const std::filesystem::path& file, std::string_view content) {
    files_.emplace_back(Entry{NewFile(file, content)});
    ++count_;
    bytes_ += content.size();
    return files_.size() - 1;
}

// A failed sync of the file system is not reported here: the sync of each
// file that follows reports it for that file.
void NewFileGroup::Flush() {
    if (std::getenv("SCRIVETTE_NO_SYNCFS")) return;  // measurement only
    std::set<dev_t> synced;
    for (const auto& entry : files_) {
        if (!entry || entry->synced) continue;
        struct stat st {};
        const int fd = entry->file.Descriptor();
        if (::fstat(fd, &st) == 0 && synced.insert(st.st_dev).second) ::syncfs(fd);
    }
}

CreateResult NewFileGroup::Name(std::size_t at, const std::filesystem::path& file) {
    Entry& entry = *files_.at(at);
    if (!entry.synced) {
        entry.file.Sync(file);
        entry.synced = true;
    }
    const CreateResult result = entry.file.Name(file);
    if (result == CreateResult::Created) files_[at].reset();
    return result;
}

void NewFileGroup::Clear() {
    files_.clear();
    count_ = 0;
    bytes_ = 0;
}

}  // namespace scrivette
