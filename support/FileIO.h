#pragma once
// The thin I/O layer every file operation of Scrivette goes through, with a
// test hook that makes the n-th system call fail. Every FileError names the
// file (CP932) and gives the system's reason.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

#include "support/MappedFile.h"

namespace scrivette {

// All bytes of the file; raises a FileError naming the file. Only a
// regular file is read: a device, a FIFO or a folder is refused before any
// byte is read (and without waiting for a FIFO's writer).
std::string ReadFileBytes(const std::filesystem::path& file);
// The same, but nullopt when there is no such file.
std::optional<std::string> ReadFileBytesIfExists(const std::filesystem::path& file);
// The same as ReadFileBytes, after checkSize has seen the file's size: a
// reader that cannot take a file that big raises its error there, before
// the memory is spent.
// With ReadRoom::ForCrLf the string also has room for as many bytes again
// and two more, so that every LF of the text can become CR LF in place;
// the room costs address space only until it is written.
using SizeCheck = std::function<void(std::uintmax_t size)>;
enum class ReadRoom { Exact, ForCrLf };
std::string ReadFileBytes(const std::filesystem::path& file, const SizeCheck& checkSize,
                          ReadRoom room = ReadRoom::Exact);

// A text's bytes with a NUL behind them: a string of their own, or a
// file's bytes mapped where they lie (ReadableFile::MapOrRead).
class TextBytes {
public:
    TextBytes() = default;
    TextBytes(std::string text) : text_(std::move(text)) {}  // NOLINT: a string is a text's bytes
    TextBytes(MappedFile mapped, std::filesystem::path file)
        : mapped_(std::move(mapped)), file_(std::move(file)) {}

    std::string_view View() const { return mapped_ ? mapped_->Bytes() : std::string_view(text_); }
    const char* CStr() const { return mapped_ ? mapped_->CStr() : text_.c_str(); }
    // Whether the bytes are a string, which String() then gives to change.
    bool Owned() const { return !mapped_; }
    std::string& String() { return text_; }
    // Raises a FileError when the mapped file was cut shorter meanwhile:
    // what was read of it since then were zeros, not its bytes.
    void CheckFile() const;
    // The bytes go, and their memory or mapping with them.
    void Release();

private:
    std::string text_;
    std::optional<MappedFile> mapped_;
    std::filesystem::path file_;
};

// A regular file opened for reading, its size known before any byte is
// read, so that the reader can refuse it or choose where to read it. The
// constructor raises what ReadFileBytes raises before it reads.
class ReadableFile {
public:
    explicit ReadableFile(const std::filesystem::path& file);
    ~ReadableFile();
    ReadableFile(const ReadableFile&) = delete;
    ReadableFile& operator=(const ReadableFile&) = delete;

    std::uintmax_t Size() const { return size_; }
    // The bytes not read yet: the whole file at the first call. The room is
    // as ReadFileBytes gives it.
    std::string ReadAll(ReadRoom room = ReadRoom::Exact);
    // The whole file: mapped when it is big enough for that to pay and the
    // system maps it, read as ReadAll reads it otherwise.
    TextBytes MapOrRead(ReadRoom room = ReadRoom::Exact);

private:
    std::filesystem::path file_;
    std::uintmax_t size_ = 0;
    int fd_;
};

// The file a chain of symbolic links ends at (the path itself when it is no
// link), so that a writer replaces the target and leaves the link in place.
std::filesystem::path LinkTarget(const std::filesystem::path& file);

bool PathExists(const std::filesystem::path& file);

enum class CreateResult { Created, Exists };
// Creates a new file with the content and never replaces one: a name that
// exists, also one created by another process meanwhile, gives Exists. A
// failing write leaves nothing behind and raises a FileError.
CreateResult CreateNewFile(const std::filesystem::path& file, std::string_view content);

// The three steps of CreateNewFile, for a caller that names many files after
// one flush of the disk: the content is written to a file without a name (or,
// where the file system has none, with a temporary name that the object, or
// a later process after a kill, removes); Sync puts it on the disk; Name
// gives it its name, never replacing one (Exists), and may be tried again
// with another name. Dropped before it is named, it leaves nothing behind.
// Each step raises the FileError CreateNewFile raises there, naming `file`.
class NewFile {
public:
    NewFile(const std::filesystem::path& file, std::string_view content);
    ~NewFile();
    NewFile(NewFile&& other) noexcept;
    NewFile& operator=(NewFile&& other) noexcept;
    NewFile(const NewFile&) = delete;
    NewFile& operator=(const NewFile&) = delete;

    void Sync(const std::filesystem::path& file);
    // The file system the file is on (nullopt when the system cannot tell
    // it), and a sync of that whole file system: false when it failed.
    std::optional<std::uint64_t> FileSystem() const;
    bool SyncFileSystem() const;
    // After a sync of its whole file system: raises what a failed writeback
    // of this file left, as Sync would, without flushing the disk again.
    void CheckSynced(const std::filesystem::path& file);
    CreateResult Name(const std::filesystem::path& file);

private:
    void Drop();
    int fd_ = -1;
    std::filesystem::path temporary_;  // empty: an unnamed file
};

// Replaces the file's whole content: temporary file in the same folder,
// flushed, renamed over the old one, folder synced; the old file's
// permission bits are kept. A symbolic link is written through: its target
// is replaced. On failure the old file is untouched, no temporary is left,
// and a FileError is raised.
void ReplaceFileAtomically(const std::filesystem::path& file, std::string_view content);

// Syncs the folder, so that the names given in it last through a power
// loss; the error of the open or of the sync when one failed.
std::error_code SyncFolder(const std::filesystem::path& folder);

// Creates the folder and its missing parents with the mode (less the
// umask); raises a FileError naming the folder that cannot be made.
void CreateFolders(const std::filesystem::path& folder, unsigned mode);

// Every file operation above refuses a path holding a NUL byte with a
// FileError: the system would stop the name there and use another file.
// The first CreateNewFile or ReplaceFileAtomically of a process in a folder
// removes the temporaries that a process of ours which is gone left there
// (".scrivette-PID-N.tmp" with no process PID); a live process's
// temporaries are left alone.

enum class LockMode { Shared, Exclusive };
// A lock (flock) on the folder that holds the file, held for the object's
// lifetime; the constructor waits until it gets it. Locking the folder,
// which is always there while the file is replaced, leaves no lock file
// behind. Raises a FileError naming the file when the folder cannot be
// opened or locked.
class FileLock {
public:
    FileLock(const std::filesystem::path& file, LockMode mode);
    ~FileLock();
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

private:
    int fd_ = -1;
};

// Test hook: the n-th I/O call from now (1-based) fails with errno err, or,
// when err is 0 and that call is a write, writes only part of its data.
// Several faults may be pending at once. The calls counted are open, read,
// fstat, write, fchmod, fsync, sync_file_range, syncfs, link, linkat,
// rename, flock and mkdir; mapping a file (a failed mapping is read
// instead), closing descriptors, removing temporaries and syncing a folder
// after its rename are not. Reset() clears every fault and
// Pending() tells whether one has not been reached yet.
namespace io_fault {
void FailNthCall(int n, int err);
void Reset();
bool Pending();
}  // namespace io_fault

}  // namespace scrivette
