#pragma once
// The thin I/O layer every file operation of Scrivette goes through, with a
// test hook that makes the n-th system call fail. Every FileError names the
// file (CP932) and gives the system's reason.
#include <sys/stat.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

#include "support/MappedFile.h"

namespace scrivette {

// Raises the FileError of a file that cannot be read on (its name, then
// the system's reason), for a reader of its own, such as a stream's.
[[noreturn]] void FailReading(const std::filesystem::path& file, int err);

// All bytes of the file; raises a FileError naming the file. Only a
// regular file is read: a device, a FIFO or a folder is refused before any
// byte is read (and without waiting for a FIFO's writer). A file that
// changed while it was read (another size, change or modification time
// than at its opening) is refused, as its bytes may be part old, part new.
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

// An open file and its state at its opening, to tell later whether it
// changed since.
class FileWatch {
public:
    FileWatch() = default;
    FileWatch(int fd, const struct stat& opened) : fd_(fd), opened_(opened) {}
    ~FileWatch();
    FileWatch(FileWatch&& other) noexcept;
    FileWatch& operator=(FileWatch&& other) noexcept;
    FileWatch(const FileWatch&) = delete;
    FileWatch& operator=(const FileWatch&) = delete;

private:
    friend class TextBytes;
    int fd_ = -1;
    struct stat opened_ {};
};

// A text's bytes with a NUL behind them: a string of their own, or a
// file's bytes mapped where they lie (ReadableFile::MapOrRead).
class TextBytes {
public:
    TextBytes() = default;
    TextBytes(std::string text) : text_(std::move(text)) {}  // NOLINT: a string is a text's bytes
    TextBytes(MappedFile mapped, std::filesystem::path file, FileWatch watch)
        : mapped_(std::move(mapped)), file_(std::move(file)), watch_(std::move(watch)) {}

    std::string_view View() const { return mapped_ ? mapped_->Bytes() : std::string_view(text_); }
    const char* CStr() const { return mapped_ ? mapped_->CStr() : text_.c_str(); }
    // Whether the bytes are a string, which String() then gives to change.
    bool Owned() const { return !mapped_; }
    std::string& String() { return text_; }
    // Raises a FileError when the mapped file changed since it was opened,
    // or was cut shorter, or a page of it could not be read (what was read
    // of it then were zeros, not its bytes).
    void CheckFile() const;
    // The bytes go, and their memory or mapping with them.
    void Release();

private:
    std::string text_;
    std::optional<MappedFile> mapped_;
    std::filesystem::path file_;
    FileWatch watch_;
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
    struct stat opened_ {};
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
//
// How the name is given, by what the file system has:
// - unnamed files (ext4, tmpfs, xfs, btrfs): linkat of the unnamed file; a
//   crash leaves nothing but whole, named files;
// - no unnamed files, hard links: link of the temporary; a crash can leave
//   the locked temporary, which a later writer removes;
// - no hard links, a rename that refuses a name (vfat, NFS): that rename;
//   as before;
// - neither (FAT and exFAT through FUSE, many FUSE and SMB mounts): the
//   name is created exclusively and the content copied into it, flushed;
//   any failure seen removes it again. A crash during that copy can leave
//   the name with a part of the mail, never another file replaced. Once a
//   file system was found to be so, the process writes the content there
//   under its name at once, without a temporary.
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
    // A file system known to have neither links nor a rename that refuses
    // a name: no file exists before Name, which writes this content.
    bool direct_ = false;
    std::string content_;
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
// (".scrivette-PID-N.tmp"). A writer holds an open file description lock
// on its temporary while it lives, so only a temporary that can be locked
// is removed: the PID in the name tells nothing in another PID namespace or
// on another machine sharing the folder.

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
// pread, fstat, write, fchmod, fsync, sync_file_range, syncfs, link,
// linkat, rename, renameat2, flock, mkdir and the close of a file created
// under its name; mapping a file (a failed mapping is read instead),
// locking temporaries, other closes, removing temporaries and syncing a
// folder after its rename are not. RefuseAlways makes every call of a kind
// fail with err, as a file system without it does, until Reset(). Reset()
// clears every fault and Pending() tells whether one has not been reached
// yet.
namespace io_fault {
enum class Call { kUnnamedFile, kLink, kRenameNoReplace };
void FailNthCall(int n, int err);
void RefuseAlways(Call call, int err);
void Reset();
bool Pending();
}  // namespace io_fault

}  // namespace scrivette
