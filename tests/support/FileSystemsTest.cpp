// Saving and reading on the file systems users have, mounted for the test:
// a save never replaces a file and leaves nothing but its file on each,
// whatever the file system lacks (unnamed files, hard links, a rename that
// refuses a name), and read errors of a failing device end the read with a
// message naming the file.
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "TestMounts.h"
#include "codec/Cp932.h"
#include "kit/FaultLoop.h"
#include "kit/TempFolder.h"
#include "kit/ThrowMessage.h"
#include "support/Errors.h"
#include "support/FileIO.h"
#include "support/NewFiles.h"
#include "support/SystemReason.h"

namespace scrivette {
namespace {

namespace fs = std::filesystem;

std::set<std::string> Entries(const fs::path& folder) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.insert(entry.path().filename().string());
    return names;
}

class FileSystemsTest : public testing::TestWithParam<const test::MountKind*> {
protected:
    void SetUp() override {
        std::string why;
        auto mount = test::TestMount::Make(*GetParam(), work_.Path(), why);
        if (!mount) GTEST_SKIP() << why;
        mount_.emplace(std::move(*mount));
        dir_ = mount_->Path() / "mail";
        fs::create_directory(dir_);
    }
    void TearDown() override { io_fault::Reset(); }

    test::TempFolder work_;
    std::optional<test::TestMount> mount_;
    fs::path dir_;
};

TEST_P(FileSystemsTest, SavesNeverReplaceAndLeaveOnlyTheirFiles) {
    const std::string mail = test::CrLfText({"From: a", "2024/04/01", "text"});
    EXPECT_EQ(CreateNewFile(dir_ / "240401.TXT", mail), CreateResult::Created);
    EXPECT_EQ(CreateNewFile(dir_ / "240401.TXT", "other"), CreateResult::Exists);
    EXPECT_EQ(ReadFileBytes(dir_ / "240401.TXT"), mail);

    NewFileGroup group;
    const std::vector<std::string> names = {"240402.TXT", "240403.TXT", "240401.TXT"};
    std::vector<std::size_t> at;
    at.reserve(names.size());
    for (const auto& name : names) at.push_back(group.Add(dir_ / name, name));
    group.Flush();
    EXPECT_EQ(group.Name(at[0], dir_ / names[0]), CreateResult::Created);
    EXPECT_EQ(group.Name(at[1], dir_ / names[1]), CreateResult::Created);
    EXPECT_EQ(group.Name(at[2], dir_ / names[2]), CreateResult::Exists);
    EXPECT_EQ(group.Name(at[2], dir_ / "240401A.TXT"), CreateResult::Created);
    group.Clear();
    EXPECT_EQ(ReadFileBytes(dir_ / "240401A.TXT"), "240401.TXT");

    ReplaceFileAtomically(dir_ / "scrivette.INI", "[File]\r\n");
    ReplaceFileAtomically(dir_ / "scrivette.INI", "[Format]\r\n");
    EXPECT_EQ(ReadFileBytes(dir_ / "scrivette.INI"), "[Format]\r\n");
    EXPECT_EQ(Entries(dir_), (std::set<std::string>{"240401.TXT", "240402.TXT", "240403.TXT",
                                                    "240401A.TXT", "scrivette.INI"}));
}

// A folder of hundreds of mails, saved one at a time and as a batch, holds
// exactly them afterwards.
TEST_P(FileSystemsTest, ManySavesInOneFolder) {
    std::set<std::string> expected;
    for (int i = 0; i < 200; ++i) {
        const std::string name = "M" + std::to_string(i) + ".TXT";
        ASSERT_EQ(CreateNewFile(dir_ / name, name), CreateResult::Created) << name;
        expected.insert(name);
    }
    NewFileGroup group;
    std::vector<std::size_t> at;
    at.reserve(100);
    for (int i = 0; i < 100; ++i) at.push_back(group.Add(dir_ / "x", std::to_string(i)));
    group.Flush();
    for (int i = 0; i < 100; ++i) {
        const std::string name = "G" + std::to_string(i) + ".TXT";
        ASSERT_EQ(group.Name(at[static_cast<std::size_t>(i)], dir_ / name), CreateResult::Created);
        expected.insert(name);
    }
    EXPECT_EQ(Entries(dir_), expected);
    EXPECT_EQ(ReadFileBytes(dir_ / "M150.TXT"), "M150.TXT");
    EXPECT_EQ(ReadFileBytes(dir_ / "G42.TXT"), "42");
}

// Every counted call of a save fails once in turn: each run saves the whole
// mail or raises naming it, and leaves nothing behind.
TEST_P(FileSystemsTest, FailedSaveLeavesNothing) {
    const std::string content(100000, 'x');
    const auto loop = test::RunFaultLoop(
        {test::kNoSpace, test::kIoError, test::kShortWriteThenNoSpace}, {.minFailures = 3},
        [&](test::FaultRun& run) {
            SCOPED_TRACE(run.Name());
            run.Arm();
            bool failed = false;
            try {
                EXPECT_EQ(CreateNewFile(dir_ / "mail.TXT", content), CreateResult::Created);
            } catch (const FileError& e) {
                failed = true;
                EXPECT_NE(std::string(e.what()).find("mail.TXT"), std::string::npos);
            }
            run.Disarm(failed);
            if (failed) {
                EXPECT_EQ(Entries(dir_), std::set<std::string>{});
                return;
            }
            EXPECT_EQ(ReadFileBytes(dir_ / "mail.TXT"), content);
            EXPECT_EQ(Entries(dir_), std::set<std::string>{"mail.TXT"});
            fs::remove(dir_ / "mail.TXT");
        });
    EXPECT_TRUE(loop) << loop.problems;
}

INSTANTIATE_TEST_SUITE_P(Mounted, FileSystemsTest,
                         testing::Values(&test::kFat, &test::kExfat, &test::kNoLinks, &test::kTmpfs,
                                         &test::kExt4),
                         [](const auto& info) { return std::string(info.param->name); });

// A device that fails its reads: the read ends with the read error and the
// file's name, mapped (a big file) or read (a small one), and never hangs.
TEST(FailingDeviceTest, ReadErrorsEndTheReadNamingTheFile) {
    test::TempFolder work;
    std::string why;
    const auto mount = test::TestMount::Make(test::kNoLinks, work.Path(), why);
    if (!mount) GTEST_SKIP() << why;
    for (const char* name : {"bad.txt", "bad-small.txt"}) {
        SCOPED_TRACE(name);
        const fs::path file = mount->Path() / name;
        const std::string expected = test::Sjis("ファイル \"") + cp932::FromUtf8(file.native()) +
                                     test::Sjis("\" を読み込めません: ") + SystemReason(EIO);
        EXPECT_THROW_MSG(
            {
                ReadableFile input(file);
                const TextBytes text = input.MapOrRead(ReadRoom::ForCrLf);
                const std::string seen(text.View());  // touches every page
                text.CheckFile();
            },
            FileError, expected);
    }
}

}  // namespace
}  // namespace scrivette
