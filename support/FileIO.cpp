#include "support/FileIO.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <charconv>
#include <cstdint>
#include <limits>
#include <mutex>
#include <set>
#include <system_error>
#include <utility>
#include <vector>

#include "codec/Cp932.h"
#include "support/Errors.h"
#include "support/HugePages.h"
#include "support/SystemReason.h"
#include "texts/Cp932Texts.h"

namespace scrivette {

namespace {

// ---- Fault plan of the test hook ------------------------------------------

struct FaultPlan {
    std::mutex mutex;
    uint64_t calls = 0;                            // counted calls so far
    std::vector<std::pair<uint64_t, int>> faults;  // absolute call number, errno
};

FaultPlan& Plan() {
    static FaultPlan plan;
    return plan;
}

std::atomic<bool> anyFault{false};

// Counts one call; the errno it is to fail with (0: a short write), or -1.
int NextFault() {
    if (!anyFault.load(std::memory_order_relaxed)) return -1;
    FaultPlan& plan = Plan();
    std::lock_guard lock(plan.mutex);
    ++plan.calls;
    for (auto it = plan.faults.begin(); it != plan.faults.end(); ++it) {
        if (it->first != plan.calls) continue;
        const int err = it->second;
        plan.faults.erase(it);
        if (plan.faults.empty()) anyFault = false;
        return err;
    }
    return -1;
}

// Fails the call with the planned errno; a planned short write is no
// failure here.
bool Injected(int fault) {
    if (fault <= 0) return false;
    errno = fault;
    return true;
}

// The kinds of call a test makes fail every time, as a file system without
// them does; 0 where none.
std::atomic<int> refused[3] = {0, 0, 0};

bool Refused(io_fault::Call call) {
    const int err = refused[static_cast<int>(call)].load(std::memory_order_relaxed);
    if (err == 0) return false;
    errno = err;
    return true;
}

// ---- The thin layer of system calls -----------------------------------------

namespace sys {

int Open(const std::filesystem::path& path, int flags, mode_t mode = 0) {
    if (Injected(NextFault())) return -1;
    if ((flags & O_TMPFILE) == O_TMPFILE && Refused(io_fault::Call::kUnnamedFile)) return -1;
    int fd;
    do fd = ::open(path.c_str(), flags | O_CLOEXEC, mode);
    while (fd < 0 && errno == EINTR);
    return fd;
}

ssize_t Read(int fd, void* buffer, std::size_t size) {
    if (Injected(NextFault())) return -1;
    return ::read(fd, buffer, size);
}

ssize_t Write(int fd, const void* data, std::size_t size) {
    const int fault = NextFault();
    if (Injected(fault)) return -1;
    if (fault == 0 && size > 1) size /= 2;
    return ::write(fd, data, size);
}

int Fstat(int fd, struct stat* st) {
    if (Injected(NextFault())) return -1;
    return ::fstat(fd, st);
}

int Fchmod(int fd, mode_t mode) {
    if (Injected(NextFault())) return -1;
    return ::fchmod(fd, mode);
}

int Fsync(int fd) {
    if (Injected(NextFault())) return -1;
    return ::fsync(fd);
}

// Syncs the whole file system the descriptor's file is on.
int SyncFs(int fd) {
    if (Injected(NextFault())) return -1;
    return ::syncfs(fd);
}

// Waits for the writeback of the file's data and gives its error, without
// the flush of the disk an fsync makes.
int SyncRange(int fd) {
    if (Injected(NextFault())) return -1;
    return ::sync_file_range(
        fd, 0, 0, SYNC_FILE_RANGE_WAIT_BEFORE | SYNC_FILE_RANGE_WRITE | SYNC_FILE_RANGE_WAIT_AFTER);
}

int Link(const std::filesystem::path& from, const std::filesystem::path& to) {
    if (Injected(NextFault()) || Refused(io_fault::Call::kLink)) return -1;
    return ::link(from.c_str(), to.c_str());
}

// Renames, failing with EEXIST where `to` exists.
int RenameNoReplace(const std::filesystem::path& from, const std::filesystem::path& to) {
    if (Injected(NextFault()) || Refused(io_fault::Call::kRenameNoReplace)) return -1;
    return ::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE);
}

ssize_t ReadAt(int fd, void* buffer, std::size_t size, off_t offset) {
    if (Injected(NextFault())) return -1;
    return ::pread(fd, buffer, size, offset);
}

// A close whose error counts: a network or FUSE file system reports a
// failed write there.
int CloseChecked(int fd) {
    if (Injected(NextFault())) {
        const int err = errno;
        ::close(fd);
        errno = err;
        return -1;
    }
    return ::close(fd);
}

// Gives the unnamed file of fd the name `to`.
int LinkDescriptor(int fd, const std::filesystem::path& to) {
    if (Injected(NextFault())) return -1;
    const std::string self = "/proc/self/fd/" + std::to_string(fd);
    return ::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, to.c_str(), AT_SYMLINK_FOLLOW);
}

int Rename(const std::filesystem::path& from, const std::filesystem::path& to) {
    if (Injected(NextFault())) return -1;
    return ::rename(from.c_str(), to.c_str());
}

int Flock(int fd, int operation) {
    if (Injected(NextFault())) return -1;
    int rc;
    do rc = ::flock(fd, operation);
    while (rc < 0 && errno == EINTR);
    return rc;
}

int Mkdir(const std::filesystem::path& path, mode_t mode) {
    if (Injected(NextFault())) return -1;
    return ::mkdir(path.c_str(), mode);
}

// Not counted: cleanup whose failure leaves nothing to do.
void Close(int fd) { ::close(fd); }
void Unlink(const std::filesystem::path& path) { ::unlink(path.c_str()); }

// Not counted: a lock on a temporary that a file system cannot give
// leaves the temporary unproven, and the clean-up then leaves it alone.
// The lock belongs to the open file description, not to the process: it
// holds as long as the descriptor is open, whatever PID namespace or
// machine the other side is in.
bool LockOfd(int fd, short type) {
    struct flock lock {};
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    return ::fcntl(fd, F_OFD_SETLK, &lock) == 0;
}

}  // namespace sys

// ---- Helpers ------------------------------------------------------------------

std::string DisplayName(const std::filesystem::path& file) {
    return cp932::FromUtf8(file.native());
}

// The messages; "%s" stands for the file's name.
using texts::fileio::kCannotCreate;
using texts::fileio::kCannotCreateFolder;
using texts::fileio::kCannotLock;
using texts::fileio::kCannotOpen;
using texts::fileio::kCannotRead;
using texts::fileio::kCannotWrite;

// The message with the shown name in double quotes in place of "%s" (a '%'
// is never the trail byte of a double-byte character).
std::string WithName(std::string_view message, const std::string& shownName) {
    std::string text(message);
    const std::string quoted = "\"" + shownName + "\"";
    const std::size_t at = text.find("%s");
    if (at == std::string::npos)
        text += " " + quoted;
    else
        text.replace(at, 2, quoted);
    return text;
}

// The message with the file's name, then the system's reason.
[[noreturn]] void Fail(std::string_view what, const std::filesystem::path& file, int err) {
    throw FileError(WithName(what, DisplayName(file)) + ": " + SystemReason(err));
}

// The name as it can be shown: a NUL byte as "\0".
std::string ShownWithNul(const std::filesystem::path& file) {
    std::string shown;
    for (const char c : file.native()) shown += c == '\0' ? std::string("\\0") : std::string(1, c);
    return cp932::FromUtf8(shown);
}

// The system reads a name only up to its first NUL byte.
void RefuseNul(const std::filesystem::path& file) {
    if (file.native().find('\0') == std::string::npos) return;
    throw FileError(WithName(texts::fileio::kNulInName, ShownWithNul(file)));
}

// Closes the descriptor when it goes out of scope.
class Descriptor {
public:
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor() {
        if (fd_ >= 0) sys::Close(fd_);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return fd_; }
    int release() { return std::exchange(fd_, -1); }

private:
    int fd_;
};

// Removes a temporary file unless it was published.
class Temporary {
public:
    explicit Temporary(std::filesystem::path path) : path_(std::move(path)) {}
    ~Temporary() {
        if (!path_.empty()) sys::Unlink(path_);
    }
    Temporary(const Temporary&) = delete;
    Temporary& operator=(const Temporary&) = delete;
    const std::filesystem::path& path() const { return path_; }
    void Keep() { path_.clear(); }

private:
    std::filesystem::path path_;
};

std::filesystem::path FolderOf(const std::filesystem::path& file) {
    const auto folder = file.parent_path();
    return folder.empty() ? std::filesystem::path(".") : folder;
}

// Writes everything, going on after partial writes as a device may make.
void WriteAll(int fd, std::string_view content, const std::filesystem::path& file) {
    while (!content.empty()) {
        const ssize_t written = sys::Write(fd, content.data(), content.size());
        if (written < 0 && errno == EINTR) continue;
        if (written < 0) Fail(kCannotWrite, file, errno);
        if (written == 0) Fail(kCannotWrite, file, EIO);
        content.remove_prefix(static_cast<std::size_t>(written));
    }
}

void Flush(int fd, const std::filesystem::path& file) {
    if (sys::Fsync(fd) < 0) Fail(kCannotWrite, file, errno);
}

constexpr std::string_view kTemporaryPrefix = ".scrivette-";
constexpr std::string_view kTemporarySuffix = ".tmp";

std::string TemporaryName(pid_t pid, unsigned serial) {
    return std::string(kTemporaryPrefix) + std::to_string(pid) + "-" + std::to_string(serial) +
           std::string(kTemporarySuffix);
}

// Reads a decimal run of digits that must fill the text; nullopt otherwise.
bool IsDigits(std::string_view text) {
    if (text.empty() || text.size() > 19) return false;
    uint64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size();
}

// Whether the name has exactly the form TemporaryName writes.
bool IsTemporaryName(std::string_view name) {
    if (!name.starts_with(kTemporaryPrefix) || !name.ends_with(kTemporarySuffix)) return false;
    name.remove_prefix(kTemporaryPrefix.size());
    name.remove_suffix(kTemporarySuffix.size());
    const std::size_t dash = name.find('-');
    if (dash == std::string_view::npos || name[0] == '0') return false;
    return IsDigits(name.substr(0, dash)) && IsDigits(name.substr(dash + 1));
}

bool SameFile(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Whether the descriptor's file still has the name (no one removed or
// replaced it since it was opened).
bool StillNamed(int fd, const std::filesystem::path& path) {
    struct stat opened {};
    struct stat named {};
    return ::fstat(fd, &opened) == 0 && ::lstat(path.c_str(), &named) == 0 &&
           SameFile(opened, named);
}

// Whether the folder is to be cleaned now: once a process, as a batch that
// saves thousands of mails into one folder would otherwise read the whole
// folder at every save.
bool FirstVisit(const std::filesystem::path& folder) {
    static std::mutex mutex;
    static std::set<std::string> cleaned;
    std::lock_guard lock(mutex);
    return cleaned.insert(folder.native()).second;
}

// A process killed while it wrote leaves its named temporary behind; the
// next writer in the folder removes it. A writer holds a lock on its
// temporary as long as it lives, so a temporary that can be locked has no
// writer any more, wherever that writer ran; one that cannot be locked, or
// is on a file system without locks, stays. Nothing here is worth a
// failure.
void RemoveStrayTemporaries(const std::filesystem::path& folder) {
    if (!FirstVisit(folder)) return;
    std::error_code error;
    for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end;
         it.increment(error)) {
        if (!IsTemporaryName(it->path().filename().native())) continue;
        const int fd = ::open(it->path().c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) continue;
        struct stat st {};
        if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && sys::LockOfd(fd, F_RDLCK) &&
            StillNamed(fd, it->path()))
            sys::Unlink(it->path());
        sys::Close(fd);
    }
}

// A new, exclusively created temporary in the folder, locked for as long as
// its descriptor is open; its descriptor. A failure raises the message
// `what` for the file. A temporary that a clean-up removed between its
// creation and its lock is given up for another.
int OpenTemporary(const std::filesystem::path& folder, const std::filesystem::path& file,
                  std::string_view what, std::filesystem::path& temporary) {
    static std::atomic<unsigned> serial{0};
    for (int attempt = 0; attempt < 1000; ++attempt) {
        temporary = folder / TemporaryName(::getpid(), serial++);
        const int fd = sys::Open(temporary, O_WRONLY | O_CREAT | O_EXCL, 0666);
        if (fd < 0 && errno == EEXIST) continue;
        if (fd < 0) Fail(what, file, errno);
        if (!sys::LockOfd(fd, F_WRLCK) || StillNamed(fd, temporary)) return fd;
        sys::Close(fd);
    }
    Fail(what, file, EEXIST);
}

// Whether an unnamed file can be given a name: linkat reaches it through
// /proc.
bool CanNameUnnamedFiles() {
    static const bool can = PathExists("/proc/self/fd");
    return can;
}

bool IsMissing(int err) { return err == ENOENT || err == ENOTDIR; }

// The file systems (by device) found to have neither hard links nor a
// rename that refuses a name: a save there creates its name at once.
struct DirectFileSystems {
    std::mutex mutex;
    std::set<dev_t> devices;
};

DirectFileSystems& Direct() {
    static DirectFileSystems direct;
    return direct;
}

void RememberDirect(int fd) {
    struct stat st {};
    if (::fstat(fd, &st) < 0) return;
    std::lock_guard lock(Direct().mutex);
    Direct().devices.insert(st.st_dev);
}

bool IsDirect(const std::filesystem::path& folder) {
    struct stat st {};
    if (::stat(folder.c_str(), &st) < 0) return false;
    std::lock_guard lock(Direct().mutex);
    return Direct().devices.count(st.st_dev) != 0;
}

}  // namespace

void FailReading(const std::filesystem::path& file, int err) { Fail(kCannotRead, file, err); }

// ---- Public operations --------------------------------------------------------

namespace {

// Opens a regular file for reading and gives its state; -1 when it does not
// exist. O_NONBLOCK lets the open return at once on a FIFO without a
// writer, which is then refused before any byte is read.
int OpenRegularFile(const std::filesystem::path& file, struct stat& st) {
    RefuseNul(file);
    Descriptor fd(sys::Open(file, O_RDONLY | O_NONBLOCK));
    if (fd.get() < 0) {
        if (IsMissing(errno)) return -1;
        Fail(kCannotOpen, file, errno);
    }
    if (sys::Fstat(fd.get(), &st) < 0) Fail(kCannotRead, file, errno);
    if (!S_ISREG(st.st_mode))
        throw FileError(WithName(texts::fileio::kNotRegularFile, DisplayName(file)));
    return fd.release();
}

bool SameTime(const timespec& a, const timespec& b) {
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

// Whether the file is as it was when it was opened: the same file, size,
// change and modification time. A program that rewrites it in place (cp,
// a shell's ">") changes at least its times.
bool Unchanged(int fd, const struct stat& before) {
    struct stat now {};
    if (::fstat(fd, &now) < 0) return false;
    return SameFile(before, now) && now.st_size == before.st_size &&
           SameTime(now.st_ctim, before.st_ctim) && SameTime(now.st_mtim, before.st_mtim);
}

[[noreturn]] void FailChanged(const std::filesystem::path& file) {
    throw FileError(WithName(texts::fileio::kChangedWhileRead, DisplayName(file)));
}

// Reads the rest of the file straight into the string, asking for a byte
// more than its size: a read that comes back short once the size is
// reached was the last one. A file without a size (as the system's own
// pseudo-files have) is read until a read gives nothing. A file that
// changed meanwhile is refused: its bytes may be half old, half new.
std::string ReadOpenFile(int fd, const std::filesystem::path& file, const struct stat& before,
                         ReadRoom room) {
    const auto size = static_cast<std::size_t>(before.st_size);
    std::string bytes;
    bytes.reserve(room == ReadRoom::ForCrLf ? 2 * size + 2 : size + 1);
    // Not the room past the file's bytes: a huge page there would be all
    // resident for the few bytes the line breaks add.
    AdviseHugePages(bytes.data(), size);
    bytes.resize(size + 1);
    std::size_t have = 0;
    for (;;) {
        const ssize_t got = sys::Read(fd, bytes.data() + have, bytes.size() - have);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) Fail(kCannotRead, file, errno);
        have += static_cast<std::size_t>(got);
        if (got == 0 || (have < bytes.size() && size > 0 && have >= size)) break;
        if (have == bytes.size()) bytes.resize(have + 65536);  // it grew since its size was taken
    }
    if (!Unchanged(fd, before) || (size > 0 && have != size)) FailChanged(file);
    bytes.resize(have);
    return bytes;
}

// Reads the whole file; nullopt when it does not exist.
std::optional<std::string> ReadWhole(const std::filesystem::path& file, const SizeCheck& checkSize,
                                     ReadRoom room) {
    struct stat st {};
    const Descriptor fd(OpenRegularFile(file, st));
    if (fd.get() < 0) return std::nullopt;
    if (checkSize) checkSize(static_cast<std::uintmax_t>(st.st_size));
    return ReadOpenFile(fd.get(), file, st, room);
}

}  // namespace

ReadableFile::ReadableFile(const std::filesystem::path& file)
    : file_(file), fd_(OpenRegularFile(file, opened_)) {
    if (fd_ < 0) Fail(kCannotOpen, file, ENOENT);
    size_ = static_cast<std::uintmax_t>(opened_.st_size);
}

ReadableFile::~ReadableFile() { sys::Close(fd_); }

std::string ReadableFile::ReadAll(ReadRoom room) { return ReadOpenFile(fd_, file_, opened_, room); }

TextBytes ReadableFile::MapOrRead(ReadRoom room) {
    // Smaller files come from memory the process has used before; a mapping
    // costs more than the copy there.
    constexpr off_t kMapBytes = 256 * 1024;
    if (opened_.st_size >= kMapBytes &&
        static_cast<std::uintmax_t>(opened_.st_size) <= std::numeric_limits<std::size_t>::max()) {
        if (!Unchanged(fd_, opened_)) FailChanged(file_);
        const int watch = ::fcntl(fd_, F_DUPFD_CLOEXEC, 0);
        if (watch >= 0) {
            if (auto mapped = MappedFile::Map(fd_, static_cast<std::size_t>(opened_.st_size)))
                return TextBytes(std::move(*mapped), file_, FileWatch(watch, opened_));
            sys::Close(watch);
        }
    }
    return ReadAll(room);
}

FileWatch::~FileWatch() {
    if (fd_ >= 0) sys::Close(fd_);
}

FileWatch::FileWatch(FileWatch&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), opened_(other.opened_) {}

FileWatch& FileWatch::operator=(FileWatch&& other) noexcept {
    if (this != &other) {
        if (fd_ >= 0) sys::Close(fd_);
        fd_ = std::exchange(other.fd_, -1);
        opened_ = other.opened_;
    }
    return *this;
}

// A page that could not be read reads as zeros, as one past a cut does: a
// file still of its size that was not changed had a read error there.
void TextBytes::CheckFile() const {
    if (!mapped_) return;
    const bool unchanged = Unchanged(watch_.fd_, watch_.opened_);
    if (mapped_->Cut() && unchanged) Fail(texts::fileio::kCannotRead, file_, EIO);
    struct stat now {};
    if (mapped_->Cut() && ::fstat(watch_.fd_, &now) == 0 &&
        static_cast<std::uintmax_t>(now.st_size) < mapped_->Bytes().size())
        throw FileError(WithName(texts::fileio::kCutWhileRead, DisplayName(file_)));
    if (!unchanged) FailChanged(file_);
}

void TextBytes::Release() {
    std::string().swap(text_);
    mapped_.reset();
    watch_ = FileWatch();
}

std::optional<std::string> ReadFileBytesIfExists(const std::filesystem::path& file) {
    return ReadWhole(file, {}, ReadRoom::Exact);
}

std::string ReadFileBytes(const std::filesystem::path& file) { return ReadFileBytes(file, {}); }

std::string ReadFileBytes(const std::filesystem::path& file, const SizeCheck& checkSize,
                          ReadRoom room) {
    auto bytes = ReadWhole(file, checkSize, room);
    if (!bytes) Fail(kCannotOpen, file, ENOENT);
    return std::move(*bytes);
}

std::filesystem::path LinkTarget(const std::filesystem::path& file) {
    RefuseNul(file);
    std::filesystem::path target = file;
    std::error_code error;
    // The system's own bound on a chain of links.
    for (int hops = 0; hops < 40 && std::filesystem::is_symlink(target, error); ++hops) {
        const auto next = std::filesystem::read_symlink(target, error);
        if (error) break;
        target = next.is_absolute() ? next : target.parent_path() / next;
    }
    return target;
}

bool PathExists(const std::filesystem::path& file) {
    RefuseNul(file);
    struct stat st {};
    return ::lstat(file.c_str(), &st) == 0;
}

namespace {

// Closes a file created under its name, checking the close; removes the
// file again when the close fails.
CreateResult CloseCreated(int fd, const std::filesystem::path& file) {
    if (sys::CloseChecked(fd) < 0) {
        const int err = errno;
        sys::Unlink(file);
        Fail(kCannotWrite, file, err);
    }
    return CreateResult::Created;
}

// Creates the file under its name, exclusively; write fills it. It is
// flushed and closed, or removed again on any failure.
CreateResult CreateExclusively(const std::filesystem::path& file,
                               const std::function<void(int)>& write) {
    const int fd = sys::Open(file, O_WRONLY | O_CREAT | O_EXCL, 0666);
    if (fd < 0) {
        if (errno == EEXIST) return CreateResult::Exists;
        Fail(kCannotCreate, file, errno);
    }
    try {
        write(fd);
        Flush(fd, file);
    } catch (...) {
        sys::Close(fd);
        sys::Unlink(file);
        throw;
    }
    return CloseCreated(fd, file);
}

// Creates the file under its name, exclusively, with the content.
CreateResult CreateUnderName(const std::filesystem::path& file, std::string_view content) {
    return CreateExclusively(file, [&](int fd) { WriteAll(fd, content, file); });
}

}  // namespace

CreateResult CreateNewFile(const std::filesystem::path& file, std::string_view content) {
    RefuseNul(file);
    if (IsDirect(FolderOf(file))) {
        RemoveStrayTemporaries(FolderOf(file));
        return CreateUnderName(file, content);
    }
    NewFile created(file, content);
    created.Sync(file);
    return created.Name(file);
}

// An unnamed file vanishes with its descriptor: a failure leaves nothing.
// Where the file system has no unnamed files, a locked temporary holds the
// content until Name publishes it.
NewFile::NewFile(const std::filesystem::path& file, std::string_view content) {
    RefuseNul(file);
    const auto folder = FolderOf(file);
    RemoveStrayTemporaries(folder);
    if (IsDirect(folder)) {
        direct_ = true;
        content_ = std::string(content);
        return;
    }
    fd_ = CanNameUnnamedFiles() ? sys::Open(folder, O_TMPFILE | O_WRONLY, 0666) : -1;
    if (fd_ < 0) {
        if (CanNameUnnamedFiles() && errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL)
            Fail(kCannotCreate, file, errno);
        fd_ = OpenTemporary(folder, file, kCannotCreate, temporary_);
    }
    try {
        WriteAll(fd_, content, file);
    } catch (...) {
        Drop();
        throw;
    }
}

NewFile::~NewFile() { Drop(); }

NewFile::NewFile(NewFile&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)),
      temporary_(std::exchange(other.temporary_, {})),
      direct_(std::exchange(other.direct_, false)),
      content_(std::exchange(other.content_, {})) {}

NewFile& NewFile::operator=(NewFile&& other) noexcept {
    if (this != &other) {
        Drop();
        fd_ = std::exchange(other.fd_, -1);
        temporary_ = std::exchange(other.temporary_, {});
        direct_ = std::exchange(other.direct_, false);
        content_ = std::exchange(other.content_, {});
    }
    return *this;
}

void NewFile::Drop() {
    if (!temporary_.empty()) sys::Unlink(temporary_);
    temporary_.clear();
    if (fd_ >= 0) sys::Close(fd_);
    fd_ = -1;
    direct_ = false;
    std::string().swap(content_);
}

// Written under its name, the content is flushed there.
void NewFile::Sync(const std::filesystem::path& file) {
    if (!direct_) Flush(fd_, file);
}

std::optional<std::uint64_t> NewFile::FileSystem() const {
    if (direct_) return std::nullopt;
    struct stat st {};
    if (sys::Fstat(fd_, &st) < 0) return std::nullopt;
    return static_cast<std::uint64_t>(st.st_dev);
}

bool NewFile::SyncFileSystem() const { return !direct_ && sys::SyncFs(fd_) == 0; }

// Any error the file's writeback met is the file's own.
void NewFile::CheckSynced(const std::filesystem::path& file) {
    if (!direct_ && sys::SyncRange(fd_) < 0) Fail(kCannotWrite, file, errno);
}

namespace {

// A file system that refuses these has no hard links, or no rename that
// refuses an existing name (FAT, exFAT, many FUSE and SMB mounts).
bool NoLinks(int err) { return err == EPERM || err == EOPNOTSUPP || err == ENOSYS; }
bool NoRenameNoReplace(int err) { return err == EINVAL || err == EOPNOTSUPP || err == ENOSYS; }

// Creates the file under its name, exclusively, and copies the temporary's
// content into it, flushed and closed; removes it again on any failure. The
// temporary is read through a descriptor of its own: some FUSE file
// systems read a file open for writing as zeros until it is closed.
CreateResult CopyToNewName(const std::filesystem::path& temporary,
                           const std::filesystem::path& file) {
    const Descriptor source(sys::Open(temporary, O_RDONLY));
    if (source.get() < 0) Fail(kCannotCreate, file, errno);
    const int from = source.get();
    return CreateExclusively(file, [&](int fd) {
        std::string buffer(std::size_t{1} << 20, '\0');
        for (off_t at = 0;;) {
            const ssize_t got = sys::ReadAt(from, buffer.data(), buffer.size(), at);
            if (got < 0 && errno == EINTR) continue;
            if (got < 0) Fail(kCannotWrite, file, errno);
            if (got == 0) break;
            WriteAll(fd, std::string_view(buffer.data(), static_cast<std::size_t>(got)), file);
            at += got;
        }
    });
}

}  // namespace

// The unnamed file gets its name by linkat; a temporary by link, else by a
// rename that refuses an existing name, else its content goes into the
// name created exclusively. None of them replaces a file.
CreateResult NewFile::Name(const std::filesystem::path& file) {
    RefuseNul(file);
    if (direct_) {
        const CreateResult result = CreateUnderName(file, content_);
        if (result == CreateResult::Created) Drop();
        return result;
    }
    if (temporary_.empty()) {
        if (sys::LinkDescriptor(fd_, file) < 0) {
            if (errno == EEXIST) return CreateResult::Exists;
            Fail(kCannotCreate, file, errno);
        }
        Drop();
        return CreateResult::Created;
    }
    if (sys::Link(temporary_, file) == 0) {
        Drop();  // the file stays under its name; the temporary name goes
        return CreateResult::Created;
    }
    if (errno == EEXIST) return CreateResult::Exists;
    if (!NoLinks(errno)) Fail(kCannotCreate, file, errno);
    if (sys::RenameNoReplace(temporary_, file) == 0) {
        temporary_.clear();  // it is the file now
        Drop();
        return CreateResult::Created;
    }
    if (errno == EEXIST) return CreateResult::Exists;
    if (!NoRenameNoReplace(errno)) Fail(kCannotCreate, file, errno);
    RememberDirect(fd_);
    const CreateResult result = CopyToNewName(temporary_, file);
    if (result == CreateResult::Created) Drop();
    return result;
}

namespace {

bool NoPermissionBits(int err) { return err == ENOSYS || err == EOPNOTSUPP || err == EPERM; }

}  // namespace

void ReplaceFileAtomically(const std::filesystem::path& link, std::string_view content) {
    const std::filesystem::path file = LinkTarget(link);
    RemoveStrayTemporaries(FolderOf(file));
    struct stat old {};
    const bool replacing = ::stat(file.c_str(), &old) == 0;
    // A file its owner made read-only is not to be replaced behind its back.
    if (replacing && ::access(file.c_str(), W_OK) < 0) Fail(kCannotWrite, file, errno);
    const auto folder = FolderOf(file);
    std::filesystem::path path;
    Descriptor fd(OpenTemporary(folder, file, kCannotWrite, path));
    Temporary temporary(path);
    // A file system without permission bits (FAT through FUSE) refuses to
    // set them; there is nothing to keep then.
    if (replacing && sys::Fchmod(fd.get(), old.st_mode & 07777) < 0 && !NoPermissionBits(errno))
        Fail(kCannotWrite, file, errno);
    WriteAll(fd.get(), content, file);
    Flush(fd.get(), file);
    if (sys::Rename(temporary.path(), file) < 0) Fail(kCannotWrite, file, errno);
    temporary.Keep();
    // The new file is complete and in place; syncing the folder only makes
    // the new name survive a power loss, so it is no fault point and its
    // failure is not reported.
    Descriptor dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.get() >= 0) ::fsync(dir.get());
}

std::error_code SyncFolder(const std::filesystem::path& folder) {
    if (folder.native().find('\0') != std::string::npos)  // the system would stop there
        return std::make_error_code(std::errc::invalid_argument);
    const Descriptor fd(sys::Open(folder, O_RDONLY | O_DIRECTORY));
    if (fd.get() < 0 || sys::Fsync(fd.get()) < 0) return {errno, std::generic_category()};
    return {};
}

void CreateFolders(const std::filesystem::path& folder, unsigned mode) {
    if (folder.empty() || PathExists(folder)) return;
    CreateFolders(folder.parent_path(), mode);
    if (sys::Mkdir(folder, static_cast<mode_t>(mode)) < 0 && errno != EEXIST)
        Fail(kCannotCreateFolder, folder, errno);
}

FileLock::FileLock(const std::filesystem::path& file, LockMode mode) {
    RefuseNul(file);
    fd_ = sys::Open(FolderOf(file), O_RDONLY | O_DIRECTORY);
    if (fd_ < 0) Fail(kCannotLock, file, errno);
    if (sys::Flock(fd_, mode == LockMode::Shared ? LOCK_SH : LOCK_EX) < 0) {
        const int err = errno;
        sys::Close(fd_);
        Fail(kCannotLock, file, err);
    }
}

FileLock::~FileLock() { sys::Close(fd_); }

namespace io_fault {

void FailNthCall(int n, int err) {
    FaultPlan& plan = Plan();
    std::lock_guard lock(plan.mutex);
    if (!anyFault) plan.calls = 0;
    plan.faults.emplace_back(plan.calls + static_cast<uint64_t>(n < 1 ? 1 : n), err);
    anyFault = true;
}

void RefuseAlways(Call call, int err) { refused[static_cast<int>(call)] = err; }

void Reset() {
    {
        std::lock_guard lock(Direct().mutex);
        Direct().devices.clear();
    }
    for (auto& err : refused) err = 0;
    FaultPlan& plan = Plan();
    std::lock_guard lock(plan.mutex);
    plan.faults.clear();
    plan.calls = 0;
    anyFault = false;
}

bool Pending() { return anyFault; }

}  // namespace io_fault

}  // namespace scrivette
