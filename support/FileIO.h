#pragma once
// The thin I/O layer every file operation of Scrivette goes through, with a
// test hook that makes the n-th system call fail.
#include <filesystem>
#include <string>
#include <string_view>

namespace scrivette {

// All bytes of the file; raises a FileError naming the file.
std::string ReadFileBytes(const std::filesystem::path& file);

bool PathExists(const std::filesystem::path& file);

enum class CreateResult { Created, Exists };
// Creates a new file with the content and never replaces one: a name that
// exists, also one created by another process meanwhile, gives Exists. A
// failing write leaves nothing behind and raises a FileError.
CreateResult CreateNewFile(const std::filesystem::path& file, std::string_view content);

// Replaces the file's whole content: temporary file in the same folder,
// flushed, renamed over the old one, folder synced. Raises a FileError.
void ReplaceFileAtomically(const std::filesystem::path& file, std::string_view content);

// An exclusive lock held on a lock file for the object's lifetime.
class FileLock {
public:
    explicit FileLock(const std::filesystem::path& lockFile);
    ~FileLock();
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

private:
    int fd_ = -1;
};

// Test hook: the n-th I/O call from now (1-based) fails with errno err, or
// writes only part of its data when err is 0. Reset() turns it off.
namespace io_fault {
void FailNthCall(int n, int err);
void Reset();
}  // namespace io_fault

}  // namespace scrivette
