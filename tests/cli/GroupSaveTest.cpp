// Saves named a group at a time: the names, reports and files are those of
// one save at a time, also when another process takes a planned name or a
// save fails in the middle of a group, and nothing is left behind.
#include <gmock/gmock.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <map>
#include <regex>
#include <set>

#include "CliFixture.h"
#include "cli/GroupSave.h"
#include "cli/Reasons.h"
#include "kit/FaultLoop.h"
#include "support/FileIO.h"

namespace scrivette::cli {
namespace {

using ::testing::HasSubstr;

std::string Plain(int n) { return "Date: 5 Jan 1998\r\nmail " + std::to_string(n) + "\r\n"; }
std::string Magazine(int n) {
    return "[ML] issue " + std::to_string(n) + "\r\nDate: 5 Jan 1998\r\n";
}

// What happens to the file planned at a name the first time it gets there.
enum class What {
    Racer,      // another process creates the name just before it is given
    RacerSame,  // the same, with the mail's very content
    Ahead,      // another process creates a name further on, when this one is written
    FailWrite,
    FailSync,
    FailLink,
};

// A path as the reports write it, its "\\" made "\" again.
std::string Unescaped(std::string path) {
    if (const auto at = path.find("\\\\"); at != std::string::npos) path.erase(at, 1);
    return path;
}

struct Event {
    int at;  // the name: its place in the dry run's proposals
    What what;
    int target = 0;  // Ahead: the place of the name created
};

struct Outcome {
    int code;
    std::string out;
    std::string err;
    std::map<std::string, std::string> files;  // relative path: bytes
};

class GroupSaveTest : public CliTest {
public:
    std::vector<std::string> Inputs(const std::vector<std::string>& mails) {
        std::filesystem::create_directories(root_ / "in");
        std::vector<std::string> files;
        for (std::size_t i = 0; i < mails.size(); ++i) {
            const auto file = root_ / "in" / (std::to_string(i) + ".txt");
            test::WriteBytes(file, mails[i]);
            files.push_back(file.string());
        }
        return files;
    }

    void ResetFolders(const std::map<std::string, std::string>& existing) {
        for (const char* folder : {"mail", "mag"}) {
            std::filesystem::remove_all(root_ / folder);
            std::filesystem::create_directory(root_ / folder);
        }
        for (const auto& [file, content] : existing) test::WriteBytes(root_ / file, content);
    }

    std::map<std::string, std::string> Files() const {
        std::map<std::string, std::string> files;
        for (const char* folder : {"mail", "mag"})
            for (const auto& entry : std::filesystem::directory_iterator(root_ / folder))
                files[std::string(folder) + "/" + entry.path().filename().string()] =
                    test::ReadBytes(entry.path());
        return files;
    }

    // The paths the dry run proposes, relative to the root.
    std::vector<std::string> Proposed(const std::vector<std::string>& inputs) {
        EXPECT_EQ(CliTest::Run(inputs), kOk);
        std::vector<std::string> paths;
        std::istringstream lines(out_.str());
        for (std::string line; std::getline(lines, line);) {
            const auto a = line.find('\t');
            const std::string path = Unescaped(line.substr(a + 1, line.find('\t', a + 1) - a - 1));
            paths.push_back(path.substr(root_.string().size() + 1));
        }
        return paths;
    }

    // A save of the inputs in groups of groupFiles, every file written with
    // a temporary name when temporaryNames, with the events.
    Outcome Save(const std::vector<std::string>& inputs, std::size_t groupFiles,
                 bool temporaryNames, const std::vector<Event>& events,
                 const std::vector<std::string>& proposed, const std::vector<std::string>& mails) {
        std::set<std::pair<std::string, int>> seen;  // a path and a step met already
        auto eventsAt = [&](const std::filesystem::path& file, int step) {
            std::vector<Event> due;
            const std::string path = file.string().substr(root_.string().size() + 1);
            if (!seen.insert({path, step}).second) return due;
            for (const Event& e : events)
                if (proposed[static_cast<std::size_t>(e.at)] == path) due.push_back(e);
            return due;
        };
        auto adjust = [&](Options& o) {
            o.groupFiles = groupFiles;
            o.beforeCreate = [&](const std::filesystem::path& file) {
                const int offset = temporaryNames ? 2 : 1;  // the open of the file written
                if (temporaryNames) io_fault::FailNthCall(1, EOPNOTSUPP);
                for (const Event& e : eventsAt(file, 0)) {
                    if (e.what == What::FailWrite) io_fault::FailNthCall(offset + 1, ENOSPC);
                    if (e.what == What::Ahead)
                        test::WriteBytes(root_ / proposed[static_cast<std::size_t>(e.target)],
                                         "ahead");
                }
            };
            o.beforeCommit = [&](const std::filesystem::path& file, bool naming) {
                for (const Event& e : eventsAt(file, naming ? 2 : 1)) {
                    if (!naming && e.what == What::FailSync) io_fault::FailNthCall(1, EIO);
                    if (naming && e.what == What::FailLink) io_fault::FailNthCall(1, EIO);
                    if (naming && e.what == What::Racer) test::WriteBytes(file, "racer");
                    if (naming && e.what == What::RacerSame)
                        test::WriteBytes(file, mails[static_cast<std::size_t>(e.at)]);
                }
            };
        };
        std::vector<std::string> args = {"--save", "--json"};
        args.insert(args.end(), inputs.begin(), inputs.end());
        const int code = CliTest::Run(args, "", adjust);
        io_fault::Reset();
        return {code, out_.str(), err_.str(), Files()};
    }
};

// Every file in the folders is one there before, one another process made,
// or one a report says was saved, with the mail's bytes.
void ExpectOnlyReportedFiles(const Outcome& run, const std::filesystem::path& root,
                             const std::map<std::string, std::string>& existing) {
    std::set<std::string> saved;
    const std::regex report("\"path\":\"([^\"]*)\",\"status\":\"[^\"]*\",\"result\":\"saved\"");
    for (std::sregex_iterator it(run.out.begin(), run.out.end(), report), end; it != end; ++it)
        saved.insert(Unescaped((*it)[1].str()).substr(root.string().size() + 1));
    for (const auto& [file, content] : run.files) {
        SCOPED_TRACE(file);
        EXPECT_EQ(file.find(".scrivette-"), std::string::npos);
        const bool before = existing.contains(file);
        EXPECT_TRUE(saved.contains(file) || before || content == "racer" || content == "ahead" ||
                    content.starts_with("Date:"));
    }
    for (const std::string& file : saved) EXPECT_TRUE(run.files.contains(file)) << file;
}

TEST_F(GroupSaveTest, NamesReportsAndFilesAreThoseOfOneSaveAtATime) {
    std::vector<std::string> many;
    many.reserve(40);
    for (int i = 0; i < 40; ++i) many.push_back(Plain(i));
    const struct {
        const char* name;
        std::map<std::string, std::string> existing;
        std::vector<std::string> mails;
        std::vector<Event> events;
    } cases[] = {
        {"collisions inside a group and with files there",
         {{"mail/980105A.TXT", "old"}, {"mag/ML_980105.TXT", "old"}},
         {Plain(1), Magazine(1), Plain(2), Magazine(2), Plain(3), Magazine(3), Plain(4)},
         {}},
        {"duplicates of files not named yet",
         {{"mail/980105.TXT", Plain(9)}},
         {Plain(1), Plain(2), Plain(1), Plain(3), Plain(2), Plain(9), Plain(3)},
         {}},
        {"another process takes a planned name",
         {},
         {Plain(0), Plain(1), Plain(2), Plain(3), Plain(4), Plain(5)},
         {{2, What::Racer}}},
        {"another process stores the same mail at its planned name",
         {},
         {Plain(0), Plain(1), Plain(2), Plain(3), Plain(2), Plain(4)},
         {{2, What::RacerSame}}},
        {"the last mail is a duplicate of one sent on to another name",
         {},
         {Plain(0), Plain(1), Plain(0)},
         {{0, What::Racer}}},
        {"another process takes the first and the last name",
         {},
         {Plain(0), Plain(1), Plain(2), Plain(3)},
         {{0, What::Racer}, {3, What::Racer}}},
        {"a name further on is taken behind the run's listing of the folder",
         {},
         many,
         {{19, What::Ahead, 30}}},
        {"a failed write in the middle",
         {},
         {Plain(0), Plain(1), Plain(2), Plain(3), Plain(1), Plain(2)},
         {{1, What::FailWrite}}},
        {"a failed sync in the middle",
         {},
         {Plain(0), Plain(1), Plain(2), Plain(3), Plain(1), Plain(2)},
         {{1, What::FailSync}}},
        {"a failed naming in the middle",
         {},
         {Plain(0), Plain(1), Plain(2), Plain(3), Plain(1), Plain(2)},
         {{1, What::FailLink}}},
        {"a taken name, then a failure at a name chosen again",
         {},
         {Plain(0), Plain(1), Plain(2), Plain(3), Plain(4), Plain(5), Plain(6)},
         {{2, What::Racer}, {5, What::FailLink}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ResetFolders(c.existing);
        const std::vector<std::string> inputs = Inputs(c.mails);
        const std::vector<std::string> proposed = Proposed(inputs);
        for (const bool temporaryNames : {false, true}) {
            SCOPED_TRACE(temporaryNames ? "temporary names" : "unnamed files");
            ResetFolders(c.existing);
            const Outcome single = Save(inputs, 1, temporaryNames, c.events, proposed, c.mails);
            ExpectOnlyReportedFiles(single, root_, c.existing);
            for (const std::size_t group : {3u, 256u}) {
                SCOPED_TRACE("groups of " + std::to_string(group));
                ResetFolders(c.existing);
                const Outcome grouped =
                    Save(inputs, group, temporaryNames, c.events, proposed, c.mails);
                EXPECT_EQ(grouped.code, single.code);
                EXPECT_EQ(grouped.out, single.out);
                EXPECT_EQ(grouped.err, single.err);
                EXPECT_EQ(grouped.files, single.files);
            }
        }
        std::filesystem::remove_all(root_ / "in");
    }
}

// The events reach the saves as planned: a sample of the reports.
TEST_F(GroupSaveTest, EventsShowInTheReports) {
    const std::vector<std::string> mails = {Plain(0), Plain(1), Plain(2), Plain(3)};
    const std::vector<std::string> inputs = Inputs(mails);
    const std::vector<std::string> proposed = Proposed(inputs);
    const struct {
        What what;
        const char* report;  // of the second mail
    } cases[] = {
        {What::Racer, "\"name\":\"980105B\""},
        {What::FailWrite, "ディスクの空き容量が不足しています"},
        {What::FailSync, "\"result\":\"failed\""},
        {What::FailLink, "\"result\":\"failed\""},
    };
    for (const auto& c : cases) {
        ResetFolders({});
        const Outcome run = Save(inputs, 256, false, {{1, c.what}}, proposed, mails);
        std::istringstream lines(run.out);
        std::string first, second;
        std::getline(lines, first);
        std::getline(lines, second);
        EXPECT_THAT(second, HasSubstr(c.report));
        EXPECT_THAT(second, HasSubstr("\"file\":\"" + inputs[1] + "\""));
        ExpectOnlyReportedFiles(run, root_, {});
    }
}

// A run killed while its group is being named leaves the files named
// before, whole, and nothing else once the next save has been in the folder.
// Each way has a folder of its own: a process cleans a folder once.
TEST_F(GroupSaveTest, AKilledRunLeavesOnlyWholeNamedFiles) {
    std::vector<std::string> mails;
    mails.reserve(8);
    for (int i = 0; i < 8; ++i) mails.push_back(Plain(i));
    std::vector<std::string> args = {"--save"};
    for (const std::string& input : Inputs(mails)) args.push_back(input);
    for (const bool temporaryNames : {false, true}) {
        SCOPED_TRACE(temporaryNames ? "temporary names" : "unnamed files");
        const auto folder = root_ / (temporaryNames ? "temporary" : "unnamed");
        std::filesystem::create_directory(folder);
        settings_.mailFolder = folder.string() + "/";
        WriteFileSettings(ini_, settings_);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            int namings = 0;
            Run(args, "", [&](Options& o) {
                o.beforeCreate = [&](const std::filesystem::path&) {
                    if (temporaryNames) io_fault::FailNthCall(1, EOPNOTSUPP);
                };
                o.beforeCommit = [&](const std::filesystem::path&, bool naming) {
                    if (naming && ++namings == 4) ::raise(SIGKILL);
                };
            });
            ::_exit(0);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status));
        auto files = [&](bool temporaries) {
            std::map<std::string, std::string> found;
            for (const auto& entry : std::filesystem::directory_iterator(folder)) {
                const std::string name = entry.path().filename().string();
                if (name.starts_with(".scrivette-") == temporaries)
                    found[name] = test::ReadBytes(entry.path());
            }
            return found;
        };
        std::map<std::string, std::string> expected = {
            {"980105.TXT", Plain(0)}, {"980105A.TXT", Plain(1)}, {"980105B.TXT", Plain(2)}};
        EXPECT_EQ(files(false), expected);
        EXPECT_EQ(files(true).size(), temporaryNames ? 5u : 0u);  // those not named yet
        // The next save in the folder removes the dead run's temporaries.
        test::WriteBytes(root_ / "next.txt", Plain(99));
        EXPECT_EQ(Run({"--save", (root_ / "next.txt").string()}), kOk);
        expected["980105C.TXT"] = Plain(99);
        EXPECT_EQ(files(false), expected);
        EXPECT_TRUE(files(true).empty());
    }
}

// The names a save gave last through a power loss once their folder is
// synced, which the group's last calls do: a failure there fails the
// group's mails, each named with the system's reason, and none is counted
// saved.
TEST_F(GroupSaveTest, AFolderThatCannotBeSyncedFailsItsGroupsMails) {
    const std::vector<std::string> mails = {Plain(0), Plain(1)};
    std::vector<std::string> args = {"--save", "--json"};
    for (const std::string& input : Inputs(mails)) args.push_back(input);
    std::vector<Outcome> runs;  // one for each call a fault reached, in order
    const test::FaultLoopResult loop =
        test::RunFaultLoop({test::kIoError}, [&](test::FaultRun& run) {
            ResetFolders({});
            run.Arm();
            const int code = CliTest::Run(args);
            if (run.Disarm(code != kOk)) runs.push_back({code, out_.str(), err_.str(), Files()});
        });
    EXPECT_TRUE(loop) << loop.problems;
    ASSERT_GE(runs.size(), 2u);
    const std::map<std::string, std::string> saved = {{"mail/980105.TXT", Plain(0)},
                                                      {"mail/980105A.TXT", Plain(1)}};
    for (const std::size_t fromEnd : {1u, 2u}) {  // the folder's sync, then its open
        SCOPED_TRACE("a fault at the call " + std::to_string(fromEnd) + " from the end");
        const Outcome& run = runs[runs.size() - fromEnd];
        EXPECT_EQ(run.code, kFailed);
        for (std::size_t i = 2; i < args.size(); ++i)
            EXPECT_THAT(run.err, HasSubstr("scrivette-cli: " + args[i] + ": " +
                                           FolderSyncReason(EIO) + "\n"));
        EXPECT_THAT(run.err, HasSubstr("保存 0,"));
        EXPECT_EQ(run.files, saved);
        EXPECT_THAT(run.out, ::testing::Not(HasSubstr("\"result\":\"saved\"")));
    }
}

// The parts of a run's save, put together as the archive does.
class GroupSaveParts : public CliTest {
public:
    // Holds the save of a mail under the name the series gives it.
    void HoldSave(const LineList& lines, const char* file) {
        const SeriesPoint chosen = RunNameSeries::PointOf(series_.Of(nameSeries_));
        std::string name = series_.ChooseName(nameSeries_);
        Report report;
        report.file = file;
        save_.HoldSave(nameSeries_, std::move(name), MemoContent(lines), false, chosen,
                       std::move(report));
    }

    const std::string folder_ = root_.string() + "/mail/";
    const NameSeries nameSeries_{folder_, "980105", ".TXT", {}};
    FolderListing listing_;
    RunNameSeries series_{
        [this](const std::string& path) { return save_.Planned(path) || listing_.Exists(path); }};
    DuplicateCheck duplicates_{false,
                               [this](const std::string& path) { return save_.PlannedText(path); }};
    GroupSave save_{series_, duplicates_, listing_, NewFileGroup::kFiles, {}};
};

// A save planned counts as taken, and a mail of its text as its
// duplicate, until its file gets its name.
TEST_F(GroupSaveParts, ASavePlannedIsTakenUntilItsFileIsNamed) {
    const LineList first = {"Date: 5 Jan 1998", "first"};
    HoldSave(first, "first.txt");
    const std::string path = folder_ + "980105.TXT";
    EXPECT_TRUE(save_.Planned(path));
    ASSERT_NE(save_.PlannedText(path), nullptr);
    EXPECT_EQ(*save_.PlannedText(path), first.Text());
    EXPECT_FALSE(std::filesystem::exists(path));
    HoldSave({"Date: 5 Jan 1998", "second"}, "second.txt");
    HoldSave(first, "again.txt");
    EXPECT_TRUE(save_.Ready().empty());

    const std::vector<Report> reports = save_.Flush();
    ASSERT_EQ(reports.size(), 3u);
    EXPECT_EQ(reports[0].result, Result::Saved);
    EXPECT_EQ(reports[1].path, folder_ + "980105A.TXT");
    EXPECT_EQ(reports[2].result, Result::Duplicate);
    EXPECT_EQ(reports[2].path, path);
    EXPECT_FALSE(save_.Planned(path));
    EXPECT_EQ(save_.PlannedText(path), nullptr);
    EXPECT_EQ(ReadFile(path), first.Text());
}

// The folder is synced once per group, after the namings: a failure of its
// open or its sync, the group's last calls, fails each mail of the group
// with the system's reason; a fault before them fails no mail that way.
TEST_F(GroupSaveParts, AFolderThatCannotBeSyncedFailsTheGroupsMails) {
    std::vector<std::vector<Report>> runs;  // one for each call a fault reached
    int mail = 0;
    const test::FaultLoopResult loop =
        test::RunFaultLoop({test::kIoError}, [&](test::FaultRun& run) {
            HoldSave({"Date: 5 Jan 1998", std::to_string(++mail)}, "a.txt");
            HoldSave({"Date: 5 Jan 1998", std::to_string(++mail)}, "b.txt");
            run.Arm();
            std::vector<Report> reports = save_.Flush();
            const bool failed = std::any_of(reports.begin(), reports.end(), [](const Report& r) {
                return r.result != Result::Saved;
            });
            if (run.Disarm(failed)) runs.push_back(std::move(reports));
        });
    EXPECT_TRUE(loop) << loop.problems;
    ASSERT_GE(runs.size(), 3u);
    for (std::size_t i = 0; i < runs.size(); ++i) {
        SCOPED_TRACE("a fault at call " + std::to_string(i + 1));
        const bool folderSync = i + 2 >= runs.size();  // its open, then its sync
        for (const Report& report : runs[i]) {
            EXPECT_EQ(report.reason == FolderSyncReason(EIO), folderSync);
            if (folderSync) {
                EXPECT_EQ(report.result, Result::Failed);
            }
        }
    }
}

}  // namespace
}  // namespace scrivette::cli
