#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "kit/TempFolder.h"
#include "support/Errors.h"
#include "support/FileIO.h"
#include "support/SystemReason.h"

namespace scrivette {
namespace {

// The failures injected into every counted call in turn.
const struct {
    const char* name;
    int first;
    int second;  // -1: no second fault
} kFaults[] = {
    {"ENOSPC", ENOSPC, -1},
    {"EIO", EIO, -1},
    {"short write, then ENOSPC", 0, ENOSPC},
};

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
    try {
        // メール: the name appears in CP932.
        ReadFileBytes(dir_ / "\xe3\x83\xa1\xe3\x83\xbc\xe3\x83\xab");
        FAIL() << "no error";
    } catch (const FileError& e) {
        const std::string message = e.what();
        EXPECT_NE(message.find("\x83\x81\x81\x5b\x83\x8b"), std::string::npos) << message;
        // ファイル "…" を開けません: そのようなファイルやフォルダはありません
        EXPECT_EQ(message.rfind("\x83t\x83@\x83"
                                "C\x83\x8b \"",
                                0),
                  0u)
            << message;
        EXPECT_NE(message.find("\" \x82\xf0\x8aJ\x82\xaf\x82\xdc\x82\xb9\x82\xf1: " +
                               SystemReason(ENOENT)),
                  std::string::npos)
            << message;
    }
    Put(dir_ / "f", "text");
    io_fault::FailNthCall(3, EIO);  // open, fstat, read
    EXPECT_THROW(ReadFileBytes(dir_ / "f"), FileError);
    EXPECT_THROW(ReadFileBytes(dir_), FileError);  // a folder
}

// Creation runs on unnamed files, or with a temporary name where the file
// system has none (simulated by refusing the unnamed file).
enum class Way { Unnamed, TemporaryName };

class CreateNewFileTest : public FileIOTest, public testing::WithParamInterface<Way> {
protected:
    // Faults planned after this are counted from the creation's first call.
    int ChooseWay() {
        if (GetParam() == Way::Unnamed) return 0;
        io_fault::FailNthCall(1, EOPNOTSUPP);
        return 1;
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
    try {
        CreateNewFile(dir_ / "no-folder" / "mail.TXT", "x");
        FAIL() << "no error";
    } catch (const FileError& e) {
        EXPECT_NE(std::string(e.what()).find("mail.TXT"), std::string::npos) << e.what();
    }
}

// Every counted call of a creation fails once in turn: each run either
// creates the whole file or raises and leaves the folder empty.
TEST_P(CreateNewFileTest, AnyFailureLeavesNothingBehind) {
    const std::string content(200000, 'x');
    for (const auto& fault : kFaults) {
        int failures = 0;
        for (int n = 1;; ++n) {
            SCOPED_TRACE(std::string(fault.name) + " at call " + std::to_string(n));
            ASSERT_LT(n, 100);
            const int offset = ChooseWay();
            io_fault::FailNthCall(offset + n, fault.first);
            if (fault.second >= 0) io_fault::FailNthCall(offset + n + 1, fault.second);
            bool failed = false;
            try {
                EXPECT_EQ(CreateNewFile(dir_ / "mail.TXT", content), CreateResult::Created);
            } catch (const FileError& e) {
                failed = true;
                EXPECT_NE(std::string(e.what()).find("mail.TXT"), std::string::npos);
            }
            const bool pastTheLastCall = io_fault::Pending();
            io_fault::Reset();
            if (failed) {
                ++failures;
                EXPECT_EQ(Entries(), std::set<std::string>{});
                continue;
            }
            EXPECT_EQ(ReadFileBytes(dir_ / "mail.TXT"), content);
            EXPECT_EQ(Entries(), std::set<std::string>{"mail.TXT"});
            fs::remove(dir_ / "mail.TXT");
            if (pastTheLastCall) break;
        }
        EXPECT_GE(failures, 3) << fault.name;  // open, write, flush at least
    }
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

INSTANTIATE_TEST_SUITE_P(Ways, CreateNewFileTest, testing::Values(Way::Unnamed, Way::TemporaryName),
                         [](const auto& info) {
                             return info.param == Way::Unnamed ? "Unnamed" : "TemporaryName";
                         });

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
    for (const auto& fault : kFaults) {
        int failures = 0;
        for (int n = 1;; ++n) {
            SCOPED_TRACE(std::string(fault.name) + " at call " + std::to_string(n));
            ASSERT_LT(n, 100);
            Put(file, old);
            io_fault::FailNthCall(n, fault.first);
            if (fault.second >= 0) io_fault::FailNthCall(n + 1, fault.second);
            bool failed = false;
            try {
                ReplaceFileAtomically(file, next);
            } catch (const FileError& e) {
                failed = true;
                EXPECT_NE(std::string(e.what()).find("s.INI"), std::string::npos);
            }
            const bool pastTheLastCall = io_fault::Pending();
            io_fault::Reset();
            EXPECT_EQ(ReadFileBytes(file), failed ? old : next);
            EXPECT_EQ(Entries(), std::set<std::string>{"s.INI"});
            failures += failed;
            if (!failed && pastTheLastCall) break;
        }
        EXPECT_GE(failures, 4) << fault.name;  // open, mode, write, flush, rename
    }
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
    try {
        ReplaceFileAtomically(file, "new");
        FAIL() << "no error";
    } catch (const FileError& e) {
        EXPECT_NE(std::string(e.what()).find("s.INI"), std::string::npos) << e.what();
    }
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

TEST_F(FileIOTest, LockIsExclusiveUntilReleased) {
    const auto lockFile = dir_ / "s.INI.lock";
    const auto tryLock = [&] {
        const int fd = ::open(lockFile.c_str(), O_RDWR);
        const bool got = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
        ::close(fd);
        return got;
    };
    {
        FileLock lock(lockFile);
        EXPECT_FALSE(tryLock());
    }
    EXPECT_TRUE(tryLock());
    EXPECT_THROW(FileLock(dir_ / "no-folder" / "x.lock"), FileError);
}

TEST_F(FileIOTest, CreatesMissingFoldersWithTheirMode) {
    const auto folder = dir_ / "a" / "b";
    CreateFolders(folder, 0700);
    EXPECT_TRUE(fs::is_directory(folder));
    EXPECT_EQ(fs::status(folder).permissions() & fs::perms::all, fs::perms::owner_all);
    CreateFolders(folder, 0700);  // there already: nothing to do
    Put(dir_ / "file", "");
    try {
        CreateFolders(dir_ / "file" / "c", 0700);
        FAIL() << "no error";
    } catch (const FileError& e) {
        // フォルダ "…/c" を作成できません: パスの途中がフォルダではありません
        EXPECT_NE(std::string(e.what()).find("/c\" \x82\xf0\x8d\xec\x90\xac"), std::string::npos)
            << e.what();
        EXPECT_NE(std::string(e.what()).find(SystemReason(ENOTDIR)), std::string::npos);
    }
}

}  // namespace
}  // namespace scrivette
