// A group of new files: none has a name before it is named, a name that
// exists is never replaced, and a failure anywhere leaves only whole named
// files behind.
#include <gtest/gtest.h>

#include <cerrno>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "kit/FaultLoop.h"
#include "kit/TempFolder.h"
#include "support/Errors.h"
#include "support/NewFiles.h"

namespace scrivette {
namespace {

namespace fs = std::filesystem;

enum class Way { Unnamed, TemporaryName };

const char* WayName(Way way) { return way == Way::Unnamed ? "Unnamed" : "TemporaryName"; }
void PrintTo(Way way, std::ostream* os) { *os << WayName(way); }

class NewFilesFixture : public testing::Test {
protected:
    void TearDown() override { io_fault::Reset(); }

    // Adds a file as the way writes it (a refused unnamed file: a temporary
    // name).
    std::size_t Add(NewFileGroup& group, const std::string& name, const std::string& content) {
        if (way_ == Way::TemporaryName) io_fault::FailNthCall(1, EOPNOTSUPP);
        return group.Add(dir_ / name, content);
    }
    // The names of the folder, temporaries shown as such.
    std::set<std::string> Entries() const {
        std::set<std::string> names;
        for (const auto& entry : fs::directory_iterator(dir_)) {
            const std::string name = entry.path().filename().string();
            names.insert(name.starts_with(".scrivette-") ? "(temporary)" : name);
        }
        return names;
    }

    Way way_ = Way::Unnamed;
    test::TempFolder folder_;
    fs::path dir_ = folder_.Path();
};

class NewFilesTest : public NewFilesFixture, public testing::WithParamInterface<Way> {
protected:
    NewFilesTest() { way_ = GetParam(); }
};

TEST_P(NewFilesTest, FilesHaveNoNameUntilNamedAndNeverReplaceOne) {
    test::WriteBytes(dir_ / "taken", "old");
    NewFileGroup group;
    const std::size_t a = Add(group, "a", "first");
    const std::size_t b = Add(group, "taken", "second");
    Add(group, "c", "third");  // never named
    const std::set<std::string> before = way_ == Way::Unnamed
                                             ? std::set<std::string>{"taken"}
                                             : std::set<std::string>{"taken", "(temporary)"};
    EXPECT_EQ(Entries(), before);
    group.Flush();
    EXPECT_EQ(group.Name(a, dir_ / "a"), CreateResult::Created);
    EXPECT_EQ(group.Name(b, dir_ / "taken"), CreateResult::Exists);
    EXPECT_EQ(test::ReadBytes(dir_ / "taken"), "old");
    EXPECT_EQ(group.Name(b, dir_ / "b"), CreateResult::Created);  // another name
    group.Clear();
    EXPECT_EQ(Entries(), (std::set<std::string>{"a", "b", "taken"}));
    EXPECT_EQ(test::ReadBytes(dir_ / "a"), "first");
    EXPECT_EQ(test::ReadBytes(dir_ / "b"), "second");
}

// Every counted call of a group of three fails once in turn: each file is
// named whole or not at all, the failure names its file, and nothing else
// is left. (The temporary names are simulated by a fault of their own; the
// one-file creation covers their cleanup under every fault.)
TEST_F(NewFilesFixture, AnyFailureLeavesOnlyWholeNamedFiles) {
    const std::string content(100000, 'x');
    const std::string names[] = {"m0", "m1", "m2"};
    const auto loop = test::RunFaultLoop(
        {test::kNoSpace, test::kIoError, test::kShortWrite}, {.maxCalls = 40},
        [&](test::FaultRun& run) {
            SCOPED_TRACE(run.Name());
            NewFileGroup group;
            std::set<std::string> named;
            bool failed = false;
            run.Arm();
            std::vector<std::optional<std::size_t>> files;
            for (const std::string& name : names) {
                try {
                    files.emplace_back(Add(group, name, content));
                } catch (const FileError& e) {
                    failed = true;
                    files.emplace_back(std::nullopt);
                    EXPECT_NE(std::string(e.what()).find(name), std::string::npos);
                }
            }
            group.Flush();
            for (std::size_t i = 0; i < files.size(); ++i) {
                if (!files[i]) continue;
                try {
                    if (group.Name(*files[i], dir_ / names[i]) == CreateResult::Created)
                        named.insert(names[i]);
                } catch (const FileError& e) {
                    failed = true;
                    EXPECT_NE(std::string(e.what()).find(names[i]), std::string::npos);
                }
            }
            group.Clear();
            run.Disarm(failed);
            EXPECT_EQ(Entries(), named);
            for (const std::string& name : named) {
                EXPECT_EQ(test::ReadBytes(dir_ / name), content) << name;
                fs::remove(dir_ / name);
            }
        });
    EXPECT_TRUE(loop) << loop.problems;
}

// A group's files are synced with their file system, then each is asked
// for its own writeback error; a lone file gets an fsync. Either way a
// failure there leaves the file unnamed.
TEST_P(NewFilesTest, AFileWhoseSyncFailsIsNotNamed) {
    for (const std::size_t files : {1u, 2u}) {
        for (const bool fault : {false, true}) {
            SCOPED_TRACE(std::to_string(files) + (fault ? " files, a failed sync" : " files"));
            NewFileGroup group;
            const std::size_t at = Add(group, "mail", "text");
            if (files == 2) Add(group, "other", "text");
            group.Flush();
            if (fault) io_fault::FailNthCall(1, EIO);
            bool named = false;
            try {
                group.Sync(at, dir_ / "mail");
                named = group.Name(at, dir_ / "mail") == CreateResult::Created;
            } catch (const FileError& e) {
                EXPECT_NE(std::string(e.what()).find("mail"), std::string::npos);
            }
            group.Clear();
            io_fault::Reset();
            EXPECT_EQ(named, !fault);
            EXPECT_EQ(Entries(), named ? std::set<std::string>{"mail"} : std::set<std::string>{});
            fs::remove(dir_ / "mail");
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Ways, NewFilesTest, testing::Values(Way::Unnamed, Way::TemporaryName),
                         [](const auto& info) { return WayName(info.param); });

}  // namespace
}  // namespace scrivette
