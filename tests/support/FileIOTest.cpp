#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "ReadOnlyMount.h"
#include "codec/Cp932.h"
#include "kit/FaultLoop.h"
#include "kit/TempFolder.h"
#include "kit/ThrowMessage.h"
#include "support/Errors.h"
#include "support/FileIO.h"
#include "support/SystemReason.h"

namespace scrivette {
namespace {

// The failures injected into every counted call in turn.
const std::vector<test::FaultKind> kFaults = {test::kNoSpace, test::kIoError,
                                              test::kShortWriteThenNoSpace};

namespace fs = std::filesystem;

// A fresh, empty folder per test.
class FileIOTest : public testing::Test {
protected:
    void TearDown() override {
        io_fault::Reset();
        fs::permissions(dir_, fs::perms::owner_all);  // so that the folder can go
    }

    static void Put(const fs::path& file, const std::string& bytes) {
        std::ofstream(file, std::ios::binary) << bytes;
    }
    std::set<std::string> Entries() const {
        std::set<std::string> names;
        for (const auto& entry : fs::directory_iterator(dir_))
            names.insert(entry.path().filename().string());
        return names;
    }

    test::TempFolder folder_;
    fs::path dir_ = folder_.Path();
};

TEST_F(FileIOTest, ReadsEveryByte) {
    const std::string bytes("a\0b\r\n\x81\xff", 7);
    Put(dir_ / "f", bytes);
    EXPECT_EQ(ReadFileBytes(dir_ / "f"), bytes);
    EXPECT_EQ(ReadFileBytesIfExists(dir_ / "f"), bytes);
    Put(dir_ / "empty", "");
    EXPECT_EQ(ReadFileBytes(dir_ / "empty"), "");
}

TEST_F(FileIOTest, ReadErrorsNameTheFileAndTheReason) {
    EXPECT_EQ(ReadFileBytesIfExists(dir_ / "missing"), std::nullopt);
    // The name appears in CP932.
    const fs::path mail = dir_ / "\xe3\x83\xa1\xe3\x83\xbc\xe3\x83\xab";  // メール
    EXPECT_THROW_MSG(ReadFileBytes(mail), FileError,
                     test::Sjis("ファイル \"") + cp932::FromUtf8(mail.native()) +
                         test::Sjis("\" を開けません: ") + SystemReason(ENOENT));
    Put(dir_ / "f", "text");
    io_fault::FailNthCall(3, EIO);  // open, fstat, read
    EXPECT_THROW(ReadFileBytes(dir_ / "f"), FileError);
    EXPECT_THROW(ReadFileBytes(dir_), FileError);  // a folder
}

// Creation runs on unnamed files, or with a temporary name where the file
// system has none (simulated by refusing the unnamed file), published by a
// link, or where there are no links (FAT through the kernel, NFS) by a
// rename that refuses an existing name, or where there is neither (FAT and
// exFAT through FUSE, many FUSE and SMB mounts) by an exclusive creation of
// the name.
enum class Way { Unnamed, TemporaryName, RenameNoReplace, ExclusiveCreate };

const char* WayName(Way way) {
    switch (way) {
        case Way::Unnamed:
            return "Unnamed";
        case Way::TemporaryName:
            return "TemporaryName";
        case Way::RenameNoReplace:
            return "RenameNoReplace";
        case Way::ExclusiveCreate:
            return "ExclusiveCreate";
    }
    return "?";
}
void PrintTo(Way way, std::ostream* os) { *os << WayName(way); }

class CreateNewFileTest : public FileIOTest, public testing::WithParamInterface<Way> {
protected:
    // Faults planned after this are counted from the creation's first call.
    int ChooseWay() {
        switch (GetParam()) {
            case Way::Unnamed:
                return 0;
            case Way::TemporaryName:
                io_fault::FailNthCall(1, EOPNOTSUPP);
                return 1;
            case Way::RenameNoReplace:
                io_fault::RefuseAlways(io_fault::Call::kUnnamedFile, EOPNOTSUPP);
                io_fault::RefuseAlways(io_fault::Call::kLink, EPERM);
                return 0;
            case Way::ExclusiveCreate:
                io_fault::RefuseAlways(io_fault::Call::kUnnamedFile, EOPNOTSUPP);
                io_fault::RefuseAlways(io_fault::Call::kLink, ENOSYS);
                io_fault::RefuseAlways(io_fault::Call::kRenameNoReplace, EINVAL);
                return 0;
        }
        return 0;
    }
};

TEST_P(CreateNewFileTest, CreatesAndNeverReplaces) {
    const auto file = dir_ / "mail.TXT";
    ChooseWay();
    EXPECT_EQ(CreateNewFile(file, "first\r\n"), CreateResult::Created);
    EXPECT_EQ(ReadFileBytes(file), "first\r\n");
    // The name taken between the caller's existence test and the creation.
    ChooseWay();
    EXPECT_EQ(CreateNewFile(file, "second\r\n"), CreateResult::Exists);
    EXPECT_EQ(ReadFileBytes(file), "first\r\n");
    EXPECT_EQ(Entries(), std::set<std::string>{"mail.TXT"});
}

TEST_P(CreateNewFileTest, EmptyContent) {
    ChooseWay();
    EXPECT_EQ(CreateNewFile(dir_ / "empty", ""), CreateResult::Created);
    EXPECT_EQ(ReadFileBytes(dir_ / "empty"), "");
}

TEST_P(CreateNewFileTest, MissingFolderRaisesNamingTheFile) {
    ChooseWay();
    EXPECT_THROW_MSG_HAS(CreateNewFile(dir_ / "no-folder" / "mail.TXT", "x"), FileError,
                         "mail.TXT");
}

// Every counted call of a creation fails once in turn: each run either
// creates the whole file or raises and leaves the folder empty.
TEST_P(CreateNewFileTest, AnyFailureLeavesNothingBehind) {
    const std::string content(200000, 'x');
    const auto loop = test::RunFaultLoop(
        kFaults, {.minFailures = 3},  // open, write, flush at least
        [&](test::FaultRun& run) {
            SCOPED_TRACE(run.Name());
            run.Arm(ChooseWay());
            bool failed = false;
            try {
                EXPECT_EQ(CreateNewFile(dir_ / "mail.TXT", content), CreateResult::Created);
            } catch (const FileError& e) {
                failed = true;
                EXPECT_NE(std::string(e.what()).find("mail.TXT"), std::string::npos);
            }
            run.Disarm(failed);
            if (failed) {
                EXPECT_EQ(Entries(), std::set<std::string>{});
                return;
            }
            EXPECT_EQ(ReadFileBytes(dir_ / "mail.TXT"), content);
            EXPECT_EQ(Entries(), std::set<std::string>{"mail.TXT"});
            fs::remove(dir_ / "mail.TXT");
        });
    EXPECT_TRUE(loop) << loop.problems;
}

TEST_P(CreateNewFileTest, ShortWritesAreCompleted) {
    const std::string content(1000, 'y');
    for (int n = 1; n <= 8; ++n) {
        const int offset = ChooseWay();
        io_fault::FailNthCall(offset + n, 0);
        ASSERT_EQ(CreateNewFile(dir_ / "mail.TXT", content), CreateResult::Created);
        EXPECT_EQ(ReadFileBytes(dir_ / "mail.TXT"), content);
        fs::remove(dir_ / "mail.TXT");
        io_fault::Reset();
    }
}

INSTANTIATE_TEST_SUITE_P(Ways, CreateNewFileTest,
                         testing::Values(Way::Unnamed, Way::TemporaryName, Way::RenameNoReplace,
                                         Way::ExclusiveCreate),
                         [](const auto& info) { return WayName(info.param); });

// A name another process takes between the failed link and the way after
// it is not replaced by that way either.
TEST_F(FileIOTest, NameTakenBetweenTheWaysIsNeverReplaced) {
    const auto file = dir_ / "mail.TXT";
    for (const bool renames : {true, false}) {
        SCOPED_TRACE(renames ? "rename refusing a name" : "exclusive creation");
        io_fault::RefuseAlways(io_fault::Call::kUnnamedFile, EOPNOTSUPP);
        io_fault::RefuseAlways(io_fault::Call::kLink, EPERM);
        if (!renames) io_fault::RefuseAlways(io_fault::Call::kRenameNoReplace, EINVAL);
        NewFile created(file, "mine");
        created.Sync(file);
        Put(file, "theirs");
        EXPECT_EQ(created.Name(file), CreateResult::Exists);
        EXPECT_EQ(ReadFileBytes(file), "theirs");
        EXPECT_EQ(created.Name(dir_ / "mailA.TXT"), CreateResult::Created);
        EXPECT_EQ(ReadFileBytes(dir_ / "mailA.TXT"), "mine");
        EXPECT_EQ(Entries(), (std::set<std::string>{"mail.TXT", "mailA.TXT"}));
        io_fault::Reset();
        fs::remove(file);
        fs::remove(dir_ / "mailA.TXT");
    }
}

TEST_F(FileIOTest, ReplaceWritesANewFileOrReplacesTheOldOneKeepingItsMode) {
    const auto file = dir_ / "s.INI";
    ReplaceFileAtomically(file, "one");
    EXPECT_EQ(ReadFileBytes(file), "one");
    ::chmod(file.c_str(), 0640);
    ReplaceFileAtomically(file, "two");
    EXPECT_EQ(ReadFileBytes(file), "two");
    struct stat st {};
    ::stat(file.c_str(), &st);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    EXPECT_EQ(Entries(), std::set<std::string>{"s.INI"});
}

// Every counted call fails once in turn: the old file stays whole and no
// temporary is left, or the new content is in place.
TEST_F(FileIOTest, ReplaceUnderFaultsKeepsTheOldFile) {
    const auto file = dir_ / "s.INI";
    const std::string old = "[File]\r\nExtension=.TXT\r\n";
    const std::string next(100000, 'n');
    const auto loop = test::RunFaultLoop(
        kFaults, {.minFailures = 4},  // open, mode, write, flush, rename
        [&](test::FaultRun& run) {
            SCOPED_TRACE(run.Name());
            Put(file, old);
            run.Arm();
            bool failed = false;
            try {
                ReplaceFileAtomically(file, next);
            } catch (const FileError& e) {
                failed = true;
                EXPECT_NE(std::string(e.what()).find("s.INI"), std::string::npos);
            }
            run.Disarm(failed);
            EXPECT_EQ(ReadFileBytes(file), failed ? old : next);
            EXPECT_EQ(Entries(), std::set<std::string>{"s.INI"});
        });
    EXPECT_TRUE(loop) << loop.problems;
}

TEST_F(FileIOTest, ReplaceInAReadOnlyFolderRaises) {
    const auto file = dir_ / "s.INI";
    Put(file, "old");
    if (::geteuid() == 0) {
        // Permissions do not stop root; a read-only file system is simulated.
        io_fault::FailNthCall(1, EROFS);
    } else {
        fs::permissions(dir_, fs::perms::owner_read | fs::perms::owner_exec);
    }
    EXPECT_THROW_MSG_HAS(ReplaceFileAtomically(file, "new"), FileError, "s.INI");
    EXPECT_EQ(ReadFileBytes(file), "old");
    EXPECT_EQ(Entries(), std::set<std::string>{"s.INI"});
}

TEST_F(FileIOTest, ReplaceRefusesAReadOnlyFile) {
    if (::geteuid() == 0) GTEST_SKIP() << "permissions do not stop root";
    const auto file = dir_ / "s.INI";
    Put(file, "old");
    ::chmod(file.c_str(), 0444);
    EXPECT_THROW(ReplaceFileAtomically(file, "new"), FileError);
    EXPECT_EQ(ReadFileBytes(file), "old");
}

// The same refusal where permissions do not stop root: a read-only mount.
TEST_F(FileIOTest, ReplaceOnAReadOnlyMountRaises) {
    const auto file = dir_ / "s.INI";
    Put(file, "old");
    const auto passed = InReadOnlyMount(dir_, [&] {
        try {
            ReplaceFileAtomically(file, "new");
            return false;
        } catch (const FileError& e) {
            return std::string(e.what()).find("s.INI") != std::string::npos;
        }
    });
    if (!passed) GTEST_SKIP() << "no private mount namespace allowed here";
    EXPECT_TRUE(*passed);
    EXPECT_EQ(ReadFileBytes(file), "old");
    EXPECT_EQ(Entries(), std::set<std::string>{"s.INI"});
}

// The lock is on the folder: nothing is created beside the file.
TEST_F(FileIOTest, LockIsExclusiveUntilReleasedAndLeavesNoFile) {
    const auto file = dir_ / "s.INI";
    const auto tryLock = [&](int operation) {
        const int fd = ::open(dir_.c_str(), O_RDONLY | O_DIRECTORY);
        const bool got = ::flock(fd, operation | LOCK_NB) == 0;
        ::close(fd);
        return got;
    };
    {
        FileLock lock(file, LockMode::Exclusive);
        EXPECT_FALSE(tryLock(LOCK_SH));
        EXPECT_FALSE(tryLock(LOCK_EX));
    }
    {
        FileLock lock(file, LockMode::Shared);
        EXPECT_TRUE(tryLock(LOCK_SH));
        EXPECT_FALSE(tryLock(LOCK_EX));
    }
    EXPECT_TRUE(tryLock(LOCK_EX));
    EXPECT_TRUE(Entries().empty());
    EXPECT_THROW(FileLock(dir_ / "no-folder" / "x.INI", LockMode::Exclusive), FileError);
}

// What is not a regular file is refused before a byte is read: the device
// never ends and a FIFO without a writer would wait for ever.
TEST_F(FileIOTest, OnlyRegularFilesAreRead) {
    const auto fifo = dir_ / "fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    for (const fs::path& file : {fs::path("/dev/zero"), fifo, dir_}) {
        SCOPED_TRACE(file.string());
        EXPECT_THROW_MSG_HAS(ReadFileBytes(file), FileError, file.string());
        EXPECT_THROW(ReadFileBytesIfExists(file), FileError);
    }
}

// The reader's size check runs before the memory is spent: a sparse file of
// 3 GB is refused at once.
TEST_F(FileIOTest, SizeCheckComesBeforeTheRead) {
    const auto file = dir_ / "big";
    {
        std::ofstream(file).close();
        fs::resize_file(file, std::uintmax_t{3} << 30);
    }
    std::uintmax_t seen = 0;
    const auto refuse = [&](std::uintmax_t size) {
        seen = size;
        throw RangeError("too big");
    };
    io_fault::FailNthCall(3, EIO);  // open, fstat; a read would fail
    EXPECT_THROW(ReadFileBytes(file, refuse), RangeError);
    EXPECT_TRUE(io_fault::Pending());
    EXPECT_EQ(seen, std::uintmax_t{3} << 30);
    io_fault::Reset();
    Put(file, "small");
    EXPECT_EQ(ReadFileBytes(file, [&](std::uintmax_t size) { seen = size; }), "small");
    EXPECT_EQ(seen, 5u);
}

// A text read with room for CR LF can grow to twice its size and two bytes
// more where it is.
TEST_F(FileIOTest, ReadWithRoomForCrLf) {
    const auto file = dir_ / "mail.TXT";
    for (const std::string& content :
         {std::string(), std::string("a\nb"), std::string(100000, '\n')}) {
        Put(file, content);
        const std::string bytes = ReadFileBytes(file, {}, ReadRoom::ForCrLf);
        EXPECT_EQ(bytes, content);
        EXPECT_GE(bytes.capacity(), 2 * content.size() + 2);
    }
}

// A file of any size is read with one read: the read asks for a byte more
// than the size, so its short count is the end.
TEST_F(FileIOTest, OneReadTakesTheWholeFile) {
    const auto file = dir_ / "mail.TXT";
    for (const std::size_t size :
         {std::size_t{0}, std::size_t{1}, std::size_t{65536}, std::size_t{300000}}) {
        SCOPED_TRACE(size);
        Put(file, std::string(size, 'x'));
        io_fault::FailNthCall(4, EIO);  // open, fstat, read; a second read would fail
        EXPECT_EQ(ReadFileBytes(file), std::string(size, 'x'));
        EXPECT_TRUE(io_fault::Pending());
        io_fault::Reset();
    }
}

// The size is known before any byte is read; a file rewritten after that
// (as cp or a shell's ">" rewrite it in place) is refused, whatever its new
// size, since its bytes may be part old, part new. One left alone is read.
TEST_F(FileIOTest, ReadableFileRefusesAFileChangedSinceItWasOpened) {
    const auto file = dir_ / "mail.TXT";
    const std::string big(200000, 'b');
    struct Case {
        const char* name;
        std::string before, after;
    };
    for (const Case& c : {Case{"grown", "small", big}, Case{"shrunk", big, "ab"},
                          Case{"rewritten with the same bytes", "same", "same"}}) {
        SCOPED_TRACE(c.name);
        Put(file, c.before);
        ReadableFile input(file);
        EXPECT_EQ(input.Size(), c.before.size());
        ::usleep(10000);     // a later change time, also where it counts in coarse steps
        Put(file, c.after);  // the same file, rewritten
        EXPECT_THROW_MSG(input.ReadAll(ReadRoom::ForCrLf), FileError,
                         test::Sjis("ファイル \"") + cp932::FromUtf8(file.native()) +
                             test::Sjis("\" は読み込み中に変更されました。もう一度開いてください"));
    }
    Put(file, big);
    ReadableFile input(file);
    EXPECT_EQ(input.ReadAll(), big);
}

// A pseudo-file of the system has no size, and is read until a read gives
// nothing.
TEST_F(FileIOTest, FileWithoutASizeIsReadToItsEnd) {
    const fs::path status = "/proc/self/status";
    if (!fs::exists(status)) GTEST_SKIP() << "no /proc";
    EXPECT_EQ(ReadableFile(status).Size(), 0u);
    const std::string bytes = ReadFileBytes(status);
    EXPECT_NE(bytes.find("Name:"), std::string::npos);
    EXPECT_EQ(bytes.back(), '\n');
}

// ReadableFile refuses what ReadFileBytes refuses, with the same message,
// before it reads.
TEST_F(FileIOTest, ReadableFileRefusesAsTheReadDoes) {
    for (const fs::path& file : {dir_ / "missing", dir_}) {
        SCOPED_TRACE(file.string());
        std::string expected;
        try {
            ReadFileBytes(file);
        } catch (const FileError& e) {
            expected = e.what();
        }
        ASSERT_FALSE(expected.empty());
        EXPECT_THROW_MSG(const ReadableFile input(file), FileError, expected);
    }
}

// The system would end the name at the NUL and use another file.
TEST_F(FileIOTest, NameWithANulIsRefused) {
    const fs::path file = dir_ / std::string("980105.T\0XT", 11);
    const std::function<void()> operations[] = {
        [&] { CreateNewFile(file, "mail"); },
        [&] { ReplaceFileAtomically(file, "mail"); },
        [&] { ReadFileBytes(file); },
        [&] { PathExists(file); },
        [&] { FileLock(file, LockMode::Exclusive); },
    };
    for (const auto& operation : operations) {
        EXPECT_THROW_MSG_HAS(operation(), FileError, "980105.T\\0XT");
    }
    EXPECT_TRUE(Entries().empty());
}

// A process id that is surely gone: a child that has ended and been reaped.
pid_t DeadPid() {
    const pid_t child = ::fork();
    if (child == 0) ::_exit(0);
    ::waitpid(child, nullptr, 0);
    return child;
}

// Holds an open file description lock on the file, as a live writer holds
// one on its temporary, until the object goes.
class HeldTemporary {
public:
    explicit HeldTemporary(const fs::path& file)
        : fd_(::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666)) {
        struct flock lock {};
        lock.l_type = F_WRLCK;
        lock.l_whence = SEEK_SET;
        locked_ = fd_ >= 0 && ::fcntl(fd_, F_OFD_SETLK, &lock) == 0;
    }
    ~HeldTemporary() { ::close(fd_); }
    HeldTemporary(const HeldTemporary&) = delete;
    HeldTemporary& operator=(const HeldTemporary&) = delete;
    bool Locked() const { return locked_; }

private:
    int fd_;
    bool locked_ = false;
};

// A writer killed in the middle leaves its named temporary; the next writer
// in the folder removes those no writer holds a lock on, whatever PID their
// name has, and only those of exactly the temporaries' form.
TEST_F(FileIOTest, WritersRemoveOnlyUnlockedStrayTemporaries) {
    const std::function<void(const fs::path&)> writers[] = {
        [](const fs::path& file) { CreateNewFile(file, "new"); },
        [](const fs::path& file) { ReplaceFileAtomically(file, "new"); },
    };
    for (const auto& write : writers) {
        const fs::path folder = dir_ / (&write == writers ? "create" : "replace");
        fs::create_directory(folder);
        const std::string dead = std::to_string(DeadPid());
        const std::string live = std::to_string(::getppid());
        const std::string own = std::to_string(::getpid());
        const std::set<std::string> otherForms = {
            ".scrivette-" + dead + "-0.tmp~", ".scrivette-" + dead + ".tmp",
            "x.scrivette-" + dead + "-0.tmp", ".scrivette-" + dead + "-0.TMP",
            ".scrivette-" + dead + "-x.tmp",  ".scrivette--" + dead + "-0.tmp",
        };
        for (const auto& name : otherForms) Put(folder / name, "keep");
        // Held: a live writer's, whatever its name says of its process.
        const HeldTemporary heldDead(folder / (".scrivette-" + dead + "-3.tmp"));
        const HeldTemporary heldOwn(folder / (".scrivette-" + own + "-9.tmp"));
        ASSERT_TRUE(heldDead.Locked() && heldOwn.Locked());
        // Not held: left by a writer that is gone, also one whose PID is in use.
        for (const std::string& stray : {dead + "-0", dead + "-12", live + "-0", own + "-7"})
            Put(folder / (".scrivette-" + stray + ".tmp"), "stray");
        write(folder / "mail.TXT");
        std::set<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder))
            names.insert(entry.path().filename().string());
        std::set<std::string> expected = otherForms;
        expected.insert(
            {"mail.TXT", ".scrivette-" + dead + "-3.tmp", ".scrivette-" + own + "-9.tmp"});
        EXPECT_EQ(names, expected);
    }
}

// A process of the smallest PID no process has here, in a PID namespace of
// its own: the writer of another container, or of another machine on a
// shared folder. It creates a temporary (its name holds the PID as the
// writer sees it, which is gone here) and holds it until told to go.
class WriterInOtherPidNamespace {
public:
    explicit WriterInOtherPidNamespace(const fs::path& file) {
        pid_ = 2;
        while (::kill(pid_, 0) == 0 || errno != ESRCH) ++pid_;
        if (::pipe(ready_) < 0 || ::pipe(done_) < 0) return;
        child_ = ::fork();
        if (child_ == 0) RunNamespace(file);
        ::close(ready_[1]);
        ::close(done_[0]);
        char answer = 0;
        started_ = ::read(ready_[0], &answer, 1) == 1 && answer == 'y';
    }
    ~WriterInOtherPidNamespace() {
        ::close(done_[1]);
        ::close(ready_[0]);
        if (child_ > 0) ::waitpid(child_, nullptr, 0);
    }
    WriterInOtherPidNamespace(const WriterInOtherPidNamespace&) = delete;
    WriterInOtherPidNamespace& operator=(const WriterInOtherPidNamespace&) = delete;

    bool Started() const { return started_; }
    pid_t PidInItsNamespace() const { return pid_; }

private:
    // The namespace's first process forks until the next PID there is the
    // one chosen; that process writes.
    [[noreturn]] void RunNamespace(const fs::path& file) {
        ::close(ready_[0]);
        ::close(done_[1]);
        if (::unshare(CLONE_NEWPID) < 0) ::_exit(1);
        const pid_t first = ::fork();
        if (first != 0) {
            ::waitpid(first, nullptr, 0);
            ::_exit(0);
        }
        for (;;) {
            const pid_t next = ::fork();
            if (next < 0) ::_exit(1);
            if (next == 0) break;
            ::waitpid(next, nullptr, 0);
            if (next == pid_) ::_exit(0);
            if (next > pid_) ::_exit(1);
        }
        if (::getpid() != pid_) ::_exit(1);
        io_fault::RefuseAlways(io_fault::Call::kUnnamedFile, EOPNOTSUPP);
        const NewFile held(file, "held");
        ::write(ready_[1], "y", 1);
        char byte = 0;
        (void)!::read(done_[0], &byte, 1);  // until the test closes its end
        ::_exit(0);
    }

    pid_t pid_ = 0;
    pid_t child_ = -1;
    int ready_[2] = {-1, -1};
    int done_[2] = {-1, -1};
    bool started_ = false;
};

// A live writer's temporary is kept, whatever its name says of a PID.
TEST_F(FileIOTest, TemporaryOfAWriterInAnotherPidNamespaceIsKept) {
    if (::geteuid() != 0) GTEST_SKIP() << "a PID namespace needs root here";
    const WriterInOtherPidNamespace writer(dir_ / "mail.TXT");
    if (!writer.Started()) GTEST_SKIP() << "no PID namespace allowed here";
    const std::set<std::string> held = Entries();
    ASSERT_EQ(held.size(), 1u);
    const std::string name = *held.begin();
    EXPECT_EQ(name.rfind(".scrivette-" + std::to_string(writer.PidInItsNamespace()) + "-", 0), 0u)
        << name;
    ASSERT_NE(::kill(writer.PidInItsNamespace(), 0), 0);  // that PID is gone here
    EXPECT_EQ(CreateNewFile(dir_ / "other.TXT", "x"), CreateResult::Created);
    ReplaceFileAtomically(dir_ / "settings.INI", "x");
    EXPECT_EQ(Entries(), (std::set<std::string>{name, "other.TXT", "settings.INI"}));
}

TEST_F(FileIOTest, CreatesMissingFoldersWithTheirMode) {
    const auto folder = dir_ / "a" / "b";
    CreateFolders(folder, 0700);
    EXPECT_TRUE(fs::is_directory(folder));
    EXPECT_EQ(fs::status(folder).permissions() & fs::perms::all, fs::perms::owner_all);
    CreateFolders(folder, 0700);  // there already: nothing to do
    Put(dir_ / "file", "");
    const fs::path below = dir_ / "file" / "c";
    EXPECT_THROW_MSG(CreateFolders(below, 0700), FileError,
                     test::Sjis("フォルダ \"") + cp932::FromUtf8(below.native()) +
                         test::Sjis("\" を作成できません: ") + SystemReason(ENOTDIR));
}

}  // namespace
}  // namespace scrivette
