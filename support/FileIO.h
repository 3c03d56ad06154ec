#pragma once
// The thin I/O layer every file operation of Scrivette goes through, with a
// test hook that makes the n-th system call fail. Every FileError names the
// file (CP932) and gives the system's reason.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace scrivette {

// All bytes of the file; raises a FileError naming the file.
std::string ReadFileBytes(const std::filesystem::path& file);
// The same, but nullopt when there is no such file.
std::optional<std::string> ReadFileBytesIfExists(const std::filesystem::path& file);

bool PathExists(const std::filesystem::path& file);

enum class CreateResult { Created, Exists };
// Creates a new file with the content and never replaces one: a name that
// exists, also one created by another process meanwhile, gives Exists. A
// failing write leaves nothing behind and raises a FileError.
CreateResult CreateNewFile(const std::filesystem::path& file, std::string_view content);

// Replaces the file's whole content: temporary file in the same folder,
// flushed, renamed over the old one, folder synced; the old file's
// permission bits are kept. On failure the old file is untouched, no
// temporary is left, and a FileError is raised.
void ReplaceFileAtomically(const std::filesystem::path& file, std::string_view content);

// Creates the folder and its missing parents with the mode (less the
// umask); raises a FileError naming the folder that cannot be made.
void CreateFolders(const std::filesystem::path& folder, unsigned mode);

// An exclusive lock (flock) held on a lock file for the object's lifetime;
// the constructor waits until it gets the lock. Raises a FileError when the
// lock file cannot be opened or created.
class FileLock {
public:
    explicit FileLock(const std::filesystem::path& lockFile);
    ~FileLock();
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

private:
    int fd_ = -1;
};

// Test hook: the n-th I/O call from now (1-based) fails with errno err, or,
// when err is 0 and that call is a write, writes only part of its data.
// Several faults may be pending at once. The calls counted are open, read,
// fstat, write, fchmod, fsync, link, linkat, rename, flock and mkdir; closing
// descriptors, removing temporaries and syncing a folder after its rename
// are not. Reset() clears every fault and Pending() tells whether one has
// not been reached yet.
namespace io_fault {
void FailNthCall(int n, int err);
void Reset();
bool Pending();
}  // namespace io_fault

}  // namespace scrivette
