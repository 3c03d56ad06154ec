// A run stopped early gives its account: SIGINT and SIGTERM finish the
// group in hand, report every mail saved and exit 130 or 143; a closed
// standard output stops the run with a message and the summary. The
// signals are real, and so is the pipe. Also the progress display, shown
// on a terminal only.
#include <gmock/gmock.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <regex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "CliFixture.h"
#include "cli/Progress.h"

namespace scrivette::cli {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

std::string Plain(int n) { return "Date: 5 Jan 1998\r\nmail " + std::to_string(n) + "\r\n"; }

// A mailbox of mails over the days of 30 years, a few a day, each with a
// body of its own.
std::string Mailbox(int mails) {
    static const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                          "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    std::string box;
    for (int i = 0; i < mails; ++i) {
        box += "From sender@example.com Mon Jan  5 12:00:00 1998\n";
        box += "Date: " + std::to_string(1 + i % 28) + " " + kMonths[i / 28 % 12] + " " +
               std::to_string(1990 + i / 336 % 30) + "\n\nmail " + std::to_string(i) +
               "\nsome text of the mail, a line long enough to show in the report\n\n";
    }
    return box;
}

// The files a folder holds, by name.
std::set<std::string> Names(const std::filesystem::path& folder) {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.insert(entry.path().filename().string());
    return names;
}

// The file names of the paths the JSON reports give as saved.
std::set<std::string> SavedNames(const std::string& json) {
    std::set<std::string> names;
    static const std::regex saved(
        "\"path\":\"[^\"]*/([^\"/]*)\",\"status\":\"[^\"]*\","
        "\"result\":\"saved\"");
    for (auto it = std::sregex_iterator(json.begin(), json.end(), saved);
         it != std::sregex_iterator(); ++it)
        names.insert((*it)[1].str());
    return names;
}

class InterruptTest : public CliTest {
public:
    std::vector<std::string> Inputs(int count) {
        std::filesystem::create_directories(root_ / "in");
        std::vector<std::string> files;
        for (int i = 0; i < count; ++i) {
            const auto file = root_ / "in" / (std::to_string(100 + i) + ".txt");
            test::WriteBytes(file, Plain(i));
            files.push_back(file.string());
        }
        return files;
    }
    void FreshFolder() {
        std::filesystem::remove_all(root_ / "mail");
        std::filesystem::create_directory(root_ / "mail");
    }
    std::string Program() const {
        return CLI_RUNNER "'" + std::string(CLI_PROGRAM) + "' --ini '" + ini_.string() + "' ";
    }
    // Starts the program through the shell; its pid is the program's.
    static pid_t Start(const std::string& command) {
        const pid_t child = ::fork();
        if (child == 0) {
            ::execl("/bin/sh", "sh", "-c", ("exec " + command).c_str(), nullptr);
            ::_exit(127);
        }
        return child;
    }
    static int Wait(pid_t child) {
        int status = 0;
        ::waitpid(child, &status, 0);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
    }
};

// The signal comes while the second group of four is being named: that
// group is finished, the run stops before the next mail, every mail saved
// is reported, and a second run saves the rest as one run would have.
TEST_F(InterruptTest, ASignalFinishesTheGroupInHandAndReportsIt) {
    const std::vector<std::string> files = Inputs(20);
    const struct {
        const char* name;
        int signal;
        int status;
    } cases[] = {{"SIGINT", SIGINT, 130}, {"SIGTERM", SIGTERM, 143}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FreshFolder();
        std::vector<std::string> args = {"--save", "--json"};
        args.insert(args.end(), files.begin(), files.end());
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            int namings = 0;
            const int code = Run(args, "", [&](Options& o) {
                o.groupFiles = 4;
                o.beforeCommit = [&](const std::filesystem::path&, bool naming) {
                    if (naming && ++namings == 6) ::kill(::getpid(), c.signal);
                };
            });
            std::ofstream(root_ / "out") << out_.str();
            std::ofstream(root_ / "err") << err_.str();
            ::_exit(code);
        }
        EXPECT_EQ(Wait(child), c.status);
        const std::string out = ReadFile(root_ / "out");
        EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 8);
        EXPECT_EQ(SavedNames(out), Names(root_ / "mail"));
        EXPECT_EQ(Names(root_ / "mail").size(), 8u);
        EXPECT_THAT(ReadFile(root_ / "err"), HasSubstr("中断: 8 件: 保存 8, 重複 0, 失敗 0\n"));

        args.insert(args.begin(), "--summary-json");
        EXPECT_EQ(Run(args), kOk);
        EXPECT_THAT(out_.str(), HasSubstr("\"saved\":12,\"duplicate\":8,"));
        EXPECT_EQ(Names(root_ / "mail").size(), 20u);
        for (int i = 0; i < 20; ++i) {
            std::string name = "980105";
            if (i > 0) name += static_cast<char>('A' + i - 1);
            EXPECT_EQ(ReadFile(root_ / "mail" / (name + ".TXT")), Plain(i)) << name;
        }
    }
}

// The program itself, a signal sent from outside while it saves a mailbox:
// it exits 143, and the files on the disk are those it reports saved.
TEST_F(InterruptTest, TheProgramStoppedFromOutsideReportsEveryFileItSaved) {
    test::WriteBytes(root_ / "box.mbox", Mailbox(40000));
    const pid_t child =
        Start(Program() + "--save --json --mbox '" + (root_ / "box.mbox").string() + "' >'" +
              (root_ / "out").string() + "' 2>'" + (root_ / "err").string() + "'");
    ASSERT_GT(child, 0);
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (std::filesystem::is_empty(root_ / "mail") && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ::kill(child, SIGTERM);
    const int status = Wait(child);
    if (status == kOk) GTEST_SKIP() << "the run ended before the signal came";
    EXPECT_EQ(status, 143);
    const std::set<std::string> saved = SavedNames(ReadFile(root_ / "out"));
    EXPECT_FALSE(saved.empty());
    EXPECT_EQ(saved, Names(root_ / "mail"));
    const std::string err = ReadFile(root_ / "err");
    EXPECT_THAT(err, HasSubstr("中断: " + std::to_string(saved.size()) + " 件: 保存 " +
                               std::to_string(saved.size()) + ","));
}

// A reader that stops reading: the run stops, says why in Japanese with
// the summary, and exits 1; the mails saved are those the summary counts.
TEST_F(InterruptTest, AClosedPipeStopsTheRunWithAMessage) {
    test::WriteBytes(root_ / "box.mbox", Mailbox(3000));
    const std::string command = "bash -c \"" + Program() + "--save --json --mbox '" +
                                (root_ / "box.mbox").string() + "' 2>'" + (root_ / "err").string() +
                                "' | head -c 100 >/dev/null; echo \\${PIPESTATUS[0]} >'" +
                                (root_ / "status").string() + "'\"";
    ASSERT_EQ(std::system(command.c_str()), 0);
    EXPECT_EQ(ReadFile(root_ / "status"), "1\n");
    const std::string err = ReadFile(root_ / "err");
    EXPECT_THAT(err,
                HasSubstr("scrivette-cli: 標準出力に書き込めません: 出力先が閉じられました\n"));
    const std::size_t files = Names(root_ / "mail").size();
    EXPECT_LT(files, 3000u);
    EXPECT_THAT(err, HasSubstr("中断: "));
    EXPECT_THAT(err, HasSubstr(" 件: 保存 " + std::to_string(files) + ","));
}

TEST(ProgressTest, TheLineTellsMailsRateAndTimeLeft) {
    const struct {
        const char* name;
        std::size_t mails, inputsDone, inputs;
        std::uint64_t read, size;
        double seconds;
        const char* line;
    } cases[] = {
        {"files", 250, 250, 1000, 0, 0, 2.0, "250/1000 件, 125 件/秒, 残り 0:06"},
        {"all done", 10, 10, 10, 0, 0, 1.0, "10/10 件, 10 件/秒, 残り 0:00"},
        {"a mailbox, its count unknown", 300, 0, 1, 1 << 20, 4 << 20, 1.0,
         "1.0/4.0 MB, 300 件, 300 件/秒, 残り 0:03"},
        {"a mailbox among other inputs", 300, 1, 3, 1 << 20, 4 << 20, 1.0,
         "1.0/4.0 MB, 300 件, 300 件/秒"},
        {"hours left", 1, 1, 10000, 0, 0, 1.0, "1/10000 件, 1 件/秒, 残り 2:46:39"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Progress::Line(c.mails, c.inputsDone, c.inputs, c.read, c.size, c.seconds),
                  c.line);
    }
}

// Drawn at most every tenth of a second, cleared once, never when hidden.
TEST(ProgressTest, RedrawsAtMostTenTimesASecondAndClears) {
    using namespace std::chrono_literals;
    Progress::Clock::time_point now{};
    std::ostringstream terminal;
    Progress progress(terminal, true, [&] { return now; });
    for (int i = 1; i <= 100; ++i) {
        now += 5ms;  // half a second in all
        progress.Update(static_cast<std::size_t>(i), static_cast<std::size_t>(i), 100);
    }
    const std::string drawn = terminal.str();
    EXPECT_EQ(std::count(drawn.begin(), drawn.end(), '\r'), 5);
    EXPECT_THAT(drawn, HasSubstr("\r100/100 件, 200 件/秒, 残り 0:00\x1b[K"));
    progress.Clear();
    progress.Clear();
    EXPECT_EQ(terminal.str(), drawn + "\r\x1b[K");

    std::ostringstream hidden;
    Progress none(hidden, false, [&] { return now += 1s; });
    none.Update(1, 1, 2);
    none.Clear();
    EXPECT_EQ(hidden.str(), "");
}

// On a terminal the program shows its progress and clears it before the
// summary; with --quiet, or with standard error not a terminal, it does not.
TEST_F(InterruptTest, TheProgressShowsOnATerminalOnly) {
    test::WriteBytes(root_ / "box.mbox", Mailbox(20000));
    const struct {
        const char* name;
        const char* option;
        bool terminal;
        bool shown;
    } cases[] = {{"terminal", "", true, true},
                 {"terminal, quiet", "--quiet ", true, false},
                 {"a file", "", false, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        int master = -1, slave = -1;
        if (c.terminal) {
            ASSERT_EQ(::openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
        }
        const std::string err =
            c.terminal ? "/dev/fd/" + std::to_string(slave) : (root_ / "err").string();
        const pid_t child = Start(Program() + c.option + "--mbox '" +
                                  (root_ / "box.mbox").string() + "' >/dev/null 2>'" + err + "'");
        std::string text;
        if (c.terminal) {
            ::close(slave);
            char buffer[4096];
            for (;;) {
                const ssize_t n = ::read(master, buffer, sizeof buffer);
                if (n <= 0) break;  // EIO once the program has closed the terminal
                text.append(buffer, static_cast<std::size_t>(n));
            }
            ::close(master);
        }
        EXPECT_EQ(Wait(child), kOk);
        if (!c.terminal) text = ReadFile(err);
        EXPECT_THAT(text, HasSubstr("20000 件: 保存予定"));
        if (c.shown) {
            EXPECT_THAT(text, HasSubstr(" 件/秒"));
            EXPECT_THAT(text, HasSubstr("\r\x1b[K20000 件"));  // cleared before the summary
        } else {
            EXPECT_THAT(text, Not(HasSubstr("\x1b[K")));  // a terminal ends lines in "\r\n"
            EXPECT_THAT(text, Not(HasSubstr(" 件/秒")));
        }
    }
}

}  // namespace
}  // namespace scrivette::cli
