#pragma once
// New files written one after another and put on the disk together: a
// batch that saves thousands of small files pays one flush of the disk per
// group instead of one per file. Every file keeps what CreateNewFile
// promises: it has no name until its content is on the disk, a name that
// exists is never replaced, and a file dropped or left by a kill before it
// is named leaves nothing behind.
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string_view>
#include <vector>

#include "support/FileIO.h"

namespace scrivette {

class NewFileGroup {
public:
    // A group is named once it holds this many files or bytes; each file
    // holds a descriptor until then, so a quarter of the process's limit is
    // the most it takes.
    static constexpr std::size_t kFiles = 256;
    static constexpr std::size_t kBytes = 4u << 20;

    explicit NewFileGroup(std::size_t files = kFiles);

    // Writes the content as a new file without a name; its place in the
    // group. Raises the FileError CreateNewFile raises for a failed write,
    // naming `file`; nothing is added then.
    std::size_t Add(const std::filesystem::path& file, std::string_view content);
    bool Full() const { return count_ >= limit_ || bytes_ >= kBytes; }

    // Syncs each file system the group's files are on, once (on ext4 an
    // fsync flushes the disk even with nothing left to write). A file whose
    // file system synced is then only asked for its own writeback error; one
    // whose file system did not, or one added later, gets its own fsync, and
    // so does a lone file: a sync of the whole file system would also wait
    // for what other programs have written.
    void Flush();
    // Syncs the file at `at` (once); raises a FileError naming `file`.
    void Sync(std::size_t at, const std::filesystem::path& file);
    bool Synced(std::size_t at) const { return files_.at(at)->synced; }
    // Gives the file at `at` the name, syncing it first if it is not yet, as
    // CreateNewFile does; it may be tried again with another name after
    // Exists. Raises a FileError naming `file`.
    CreateResult Name(std::size_t at, const std::filesystem::path& file);
    // Drops the files not named: they vanish.
    void Clear();

private:
    struct Entry {
        NewFile file;
        bool synced = false;
        bool flushed = false;  // its file system was synced with it
    };
    std::vector<std::optional<Entry>> files_;
    std::size_t limit_;
    std::size_t count_ = 0;
    std::size_t bytes_ = 0;
};

}  // namespace scrivette
