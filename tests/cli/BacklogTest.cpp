// A backlog archived in one run: a mailbox of a few thousand mails over
// many name series (one of them filled to its last name), copies of
// earlier mails, a Maildir and a list of files. The dry run proposes what
// the save writes, a second save finds everything stored, and a run
// stopped by SIGINT and run again leaves the same files as one run, every
// mail accounted for once.
#include <gmock/gmock.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "CliFixture.h"

namespace scrivette::cli {
namespace {

using ::testing::HasSubstr;

constexpr int kMails = 3000;
// The first mails of the mailbox share one day: with the copies among them,
// 124 mails, the names a series holds.
constexpr int kFullDayMails = 127;

// Mail i of the mailbox: the first share one day, and fill its series; the
// others spread over the days of a few years; every 40th is a copy of the
// mail 7 before it.
std::string MailboxMail(int i) {
    static const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                          "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    const int n = i % 40 == 39 ? i - 7 : i;
    const std::string date = n < kFullDayMails
                                 ? "1 Feb 1999"
                                 : std::to_string(1 + n % 28) + " " + kMonths[n / 28 % 12] + " " +
                                       std::to_string(2000 + n / 336);
    return "Date: " + date + "\nSubject: mail " + std::to_string(n) + "\n\nbody of mail " +
           std::to_string(n) + "\n";
}

std::string Mailbox() {
    std::string box;
    for (int i = 0; i < kMails; ++i)
        box += "From sender@example.com Mon Feb  1 12:00:00 1999\n" + MailboxMail(i) + "\n";
    return box;
}

using Files = std::map<std::string, std::string>;  // name: content

Files FolderFiles(const std::filesystem::path& folder) {
    Files files;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        files[entry.path().filename().string()] = test::ReadBytes(entry.path());
    return files;
}

// One report: the mail, its result and its path.
struct Line {
    std::string file, result, path;
};
std::vector<Line> Reports(const std::string& json) {
    // The value after a key, up to the next quote (or "null").
    const auto value = [](const std::string& line, const std::string& key) {
        std::size_t at = line.find("\"" + key + "\":");
        if (at == std::string::npos) return std::string();
        at += key.size() + 3;
        if (line.compare(at, 4, "null") == 0) return std::string("null");
        return line.substr(at + 1, line.find('"', at + 1) - at - 1);
    };
    std::vector<Line> lines;
    std::istringstream in(json);
    for (std::string line; std::getline(in, line);)
        if (line.starts_with("{\"file\""))
            lines.push_back({value(line, "file"), value(line, "result"), value(line, "path")});
    return lines;
}

class BacklogTest : public CliTest {
public:
    BacklogTest() {
        for (const char* folder : {"md/cur", "md/new", "md/tmp", "list"})
            std::filesystem::create_directories(root_ / "in" / folder);
        test::WriteBytes(root_ / "in" / "box.mbox", Mailbox());
        // A Maildir: some of its mails are copies of the mailbox's.
        for (int i = 0; i < 30; ++i) {
            const std::string name = std::to_string(1000000000 + i * 10) + ".M" +
                                     std::to_string(i) + ".host" + (i % 2 ? ":2,S" : "");
            test::WriteBytes(root_ / "in" / "md" / (i % 3 ? "cur" : "new") / name,
                             i % 5 ? MailboxMail(5000 + i) : MailboxMail(10 * i));
        }
        // A list of message files, NUL-ended.
        std::string list;
        for (int i = 0; i < 40; ++i) {
            const auto file = root_ / "in" / "list" / ("m" + std::to_string(i) + ".eml");
            test::WriteBytes(file, MailboxMail(i % 4 ? 6000 + i : 3 * i));
            list += file.string() + '\0';
        }
        test::WriteBytes(root_ / "in" / "list.txt", list);
    }

    std::vector<std::string> Args(bool save) const {
        std::vector<std::string> args = {"--json",
                                         "--summary-json",
                                         "--mbox",
                                         "-0",
                                         "--files-from",
                                         (root_ / "in" / "list.txt").string(),
                                         (root_ / "in" / "box.mbox").string(),
                                         (root_ / "in" / "md").string()};
        if (save) args.insert(args.begin(), "--save");
        return args;
    }
    // The folder the run saves into, made if missing.
    std::filesystem::path Folder(const char* name) {
        auto folder = root_ / name;
        std::filesystem::create_directories(folder);
        settings_.mailFolder = folder.string() + "/";
        WriteFileSettings(ini_, settings_);
        return folder;
    }
};

TEST_F(BacklogTest, OneRunOrAnInterruptedOneLeaveTheSameFiles) {
    const std::size_t inputs = kMails + 30 + 40;

    // A dry run, then the save: the same names, mail by mail.
    const auto once = Folder("once");
    EXPECT_EQ(Run(Args(false)), kOk) << err_.str().substr(0, 2000);
    const std::vector<Line> proposed = Reports(out_.str());
    EXPECT_TRUE(std::filesystem::is_empty(once));
    EXPECT_EQ(Run(Args(true)), kOk) << err_.str().substr(0, 2000);
    const std::vector<Line> saved = Reports(out_.str());
    ASSERT_EQ(saved.size(), inputs);
    ASSERT_EQ(proposed.size(), inputs);
    for (std::size_t i = 0; i < inputs; ++i) {
        SCOPED_TRACE(saved[i].file);
        EXPECT_EQ(proposed[i].file, saved[i].file);
        EXPECT_EQ(proposed[i].path, saved[i].path);
        EXPECT_EQ(proposed[i].result, saved[i].result == "saved" ? "dry_run" : saved[i].result);
    }
    const Files expected = FolderFiles(once);
    std::size_t copies = 0;
    for (const Line& line : saved) copies += line.result == "duplicate";
    EXPECT_GT(copies, 70u);
    EXPECT_EQ(expected.size() + copies, inputs);
    EXPECT_TRUE(expected.contains("990201.TXT"));
    EXPECT_TRUE(expected.contains("990201\uff9f.TXT"));  // its series' last name, CP932 0xDF
    EXPECT_THAT(out_.str(), HasSubstr("\"series_full\":0,\"failed\":0"));

    // Saved again: everything is stored already, the full series included.
    EXPECT_EQ(Run(Args(true)), kOk);
    EXPECT_THAT(out_.str(), HasSubstr("\"saved\":0,\"duplicate\":" + std::to_string(inputs)));
    EXPECT_EQ(FolderFiles(once), expected);

    // SIGINT while the second group is named; then run again.
    const auto stopped = Folder("stopped");
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        int namings = 0;
        const int code = Run(Args(true), "", [&](Options& o) {
            o.beforeCommit = [&](const std::filesystem::path&, bool naming) {
                if (naming && ++namings == 300) ::kill(::getpid(), SIGINT);
            };
        });
        std::ofstream(root_ / "out") << out_.str();
        std::ofstream(root_ / "err") << err_.str();
        ::_exit(code);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 130);
    EXPECT_THAT(ReadFile(root_ / "err"), HasSubstr("中断: "));
    const std::vector<Line> first = Reports(ReadFile(root_ / "out"));
    ASSERT_LT(first.size(), inputs);
    std::set<std::string> firstSaved;
    for (std::size_t i = 0; i < first.size(); ++i) {
        EXPECT_EQ(first[i].file, saved[i].file);  // the mails done, in order
        if (first[i].result == "saved") firstSaved.insert(first[i].path);
    }
    EXPECT_EQ(firstSaved.size(), FolderFiles(stopped).size());

    EXPECT_EQ(Run(Args(true)), kOk);
    const std::vector<Line> second = Reports(out_.str());
    ASSERT_EQ(second.size(), inputs);
    std::size_t savedOnce = 0;
    for (std::size_t i = 0; i < inputs; ++i) {
        SCOPED_TRACE(second[i].file);
        const bool before = i < first.size() && first[i].result == "saved";
        const bool now = second[i].result == "saved";
        EXPECT_FALSE(before && now);
        EXPECT_EQ(before || now, saved[i].result == "saved");
        savedOnce += before || now;
        if (before) {
            EXPECT_EQ(second[i].result, "duplicate");
        }
    }
    EXPECT_EQ(savedOnce, expected.size());
    EXPECT_EQ(FolderFiles(stopped), expected);
}

}  // namespace
}  // namespace scrivette::cli
