// scrivette-cli archiving: dry-run names that the save writes, failures
// with their reasons, duplicates in the name series, mail files.
#include <gmock/gmock.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstdio>
#include <regex>
#include <set>

#include "CliFixture.h"
#include "cli/Escape.h"
#include "codec/Cp932.h"
#include "mail/Message.h"
#include "support/FileIO.h"

namespace scrivette::cli {
namespace {

using ::testing::ElementsAreArray;
using ::testing::HasSubstr;

class ArchiveTest : public CliTest {
public:
    // A mail file of the input folder, its text CP932.
    std::string Input(const std::string& name, const std::string& utf8) {
        std::filesystem::create_directories(root_ / "in");
        const auto file = root_ / "in" / name;
        std::ofstream(file, std::ios::binary) << cp932::FromUtf8(utf8);
        return file.string();
    }
    void Existing(const std::string& path, const std::string& content) {
        std::ofstream(path, std::ios::binary) << content;
    }
    // The second field of every output line.
    std::vector<std::string> Paths() const {
        std::vector<std::string> paths;
        std::istringstream lines(out_.str());
        for (std::string line; std::getline(lines, line);) {
            const auto a = line.find('\t');
            paths.push_back(line.substr(a + 1, line.find('\t', a + 1) - a - 1));
        }
        return paths;
    }
};

std::string Magazine(int issue) {
    return "[ML] issue " + std::to_string(issue) + "\r\nDate: 5 Jan 1998\r\n";
}
std::string Plain(int n) { return "Date: 5 Jan 1998\r\nmail " + std::to_string(n) + "\r\n"; }

// The names a dry run proposes are the names the save writes, also when the
// mails of one run collide with each other and with files already there.
TEST_F(ArchiveTest, DryRunProposesTheNamesTheSaveWrites) {
    const struct {
        const char* name;
        std::vector<std::pair<std::string, std::string>> existing;  // mag/ or mail/ file, content
        std::vector<std::string> mails;
        std::vector<std::string> expected;  // the files, relative to the root
    } cases[] = {
        {"four magazines of one day",
         {},
         {Magazine(1), Magazine(2), Magazine(3), Magazine(4)},
         {"mag/ML_980105.TXT", "mag/ML_980105A.TXT", "mag/ML_980105B.TXT", "mag/ML_980105C.TXT"}},
        {"names taken on disk are skipped",
         {{"mag/ML_980105.TXT", "old"}, {"mag/ML_980105B.TXT", "old"}},
         {Magazine(1), Magazine(2), Magazine(3)},
         {"mag/ML_980105A.TXT", "mag/ML_980105C.TXT", "mag/ML_980105D.TXT"}},
        {"each folder has its own series",
         {},
         {Magazine(1), Plain(1), Magazine(2), Plain(2)},
         {"mag/ML_980105.TXT", "mail/980105.TXT", "mag/ML_980105A.TXT", "mail/980105A.TXT"}},
        {"a duplicate within the run takes no name",
         {},
         {Plain(1), Plain(1), Plain(2)},
         {"mail/980105.TXT", "mail/980105.TXT", "mail/980105A.TXT"}},
        {"the last mail is a duplicate of an earlier one",
         {},
         {Plain(1), Plain(2), Plain(1)},
         {"mail/980105.TXT", "mail/980105A.TXT", "mail/980105.TXT"}},
        {"lines of the same size that differ",
         {},
         {"Date: 5 Jan 1998\r\nab\r\ncd\r\n", "Date: 5 Jan 1998\r\nabc\r\nd\r\n",
          "Date: 5 Jan 1998\r\ncd\r\nab\r\n"},
         {"mail/980105.TXT", "mail/980105A.TXT", "mail/980105B.TXT"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all(root_ / "mail");
        std::filesystem::remove_all(root_ / "mag");
        std::filesystem::create_directory(root_ / "mail");
        std::filesystem::create_directory(root_ / "mag");
        for (const auto& [file, content] : c.existing) Existing((root_ / file).string(), content);
        std::vector<std::string> args;
        for (std::size_t i = 0; i < c.mails.size(); ++i)
            args.push_back(Input(std::to_string(i) + ".txt", c.mails[i]));
        std::vector<std::string> expected;
        for (const std::string& file : c.expected) expected.push_back((root_ / file).string());

        EXPECT_EQ(Run(args), kOk);
        const std::vector<std::string> proposed = Paths();
        args.insert(args.begin(), "--save");
        EXPECT_EQ(Run(args), kOk);
        EXPECT_THAT(proposed, ElementsAreArray(expected));
        EXPECT_THAT(Paths(), ElementsAreArray(expected));
        for (const std::string& file : expected) EXPECT_TRUE(std::filesystem::exists(file)) << file;
    }
}

// Every mail that --save does not store fails the run with its reason.
TEST_F(ArchiveTest, EachFailureExitsOneWithItsReason) {
    const struct {
        const char* name;
        std::function<void(ArchiveTest&)> setup;
        std::string mail;  // a fixture, or text for an input file
        const char* result;
        std::string reason;
    } cases[] = {
        {"no date line", {}, "nodate.txt", "no_date", "日付行が見つかりません"},
        {"empty name",
         [](ArchiveTest& t) {
             t.settings_.dateFormat = "''";
             WriteFileSettings(t.ini_, t.settings_);
         },
         "plain.txt", "no_name",
         "ファイルヘッダと日付フォーマット \"''\" から作ったファイル名が空です"},
        {"folder missing", [](ArchiveTest& t) { std::filesystem::remove(t.root_ / "mail"); },
         "plain.txt", "failed", "保存フォルダ \"" + root_.string() + "/mail/\" がありません"},
        {"analysis error",
         {},
         "bad-date.txt",
         "failed",
         "日付行 \"Date: 31 Feb 1998\" の日付が正しくありません"},
        {"unreadable file",
         {},
         "missing.txt",
         "failed",
         "ファイル \"" + Fixture("missing.txt") + "\" を開けません"},
        {"a name the series does not test is taken",
         [](ArchiveTest& t) {
             t.settings_.dateFormat = "YY.MM.DD";  // saved without the extension
             WriteFileSettings(t.ini_, t.settings_);
             t.Existing(t.Mail("98.01.05"), "old");
         },
         "plain.txt", "exists", "ファイル \"" + Mail("98.01.05") + "\" が既に存在しています"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const MainState saved = settings_;
        if (c.setup) c.setup(*this);
        const std::string file = Fixture(c.mail.c_str());
        EXPECT_EQ(Run({"--save", "--json", file}), kFailed);
        EXPECT_THAT(out_.str(), HasSubstr("\"result\":\"" + std::string(c.result) + "\""));
        EXPECT_THAT(err_.str(), HasSubstr("scrivette-cli: " + file + ": " + c.reason));
        EXPECT_THAT(err_.str(), HasSubstr("1 件: 保存 0, 重複 0, 失敗 1"));
        settings_ = saved;
        WriteFileSettings(ini_, settings_);
        std::filesystem::create_directories(root_ / "mail");
    }
}

TEST_F(ArchiveTest, FullDiskFailsWithTheSystemsReason) {
    const int code = Run({"--save", Fixture("plain.txt")}, "", [](Options& o) {
        o.beforeCreate = [](const std::filesystem::path&) {
            io_fault::FailNthCall(2, ENOSPC);  // the write after the creation
        };
    });
    io_fault::Reset();
    EXPECT_EQ(code, kFailed);
    EXPECT_THAT(err_.str(), HasSubstr("scrivette-cli: " + Fixture("plain.txt") + ": "));
    EXPECT_THAT(err_.str(), HasSubstr("ディスクの空き容量が不足しています"));
    EXPECT_TRUE(std::filesystem::is_empty(root_ / "mail"));
}

// Many mails of one day: the run remembers where each series' walk stopped
// and lists the folder once it has tested many of its names. Files there
// before the run are skipped alike in the dry run and the save; files
// another process creates during the save, at the name being created or at
// one further on, are never replaced and send the mail to the next name.
TEST_F(ArchiveTest, ManyMailsOfOneDayKeepTrackOfTheFolder) {
    const std::vector<std::string> existing = {"980105.TXT", "980105C.TXT", "980105[.TXT"};
    for (const std::string& file : existing) Existing(Mail(file.c_str()), "old");
    std::vector<std::string> args;
    args.reserve(40);
    for (int i = 0; i < 40; ++i) args.push_back(Input(std::to_string(i) + ".txt", Plain(i)));

    EXPECT_EQ(Run(args), kOk);
    const std::vector<std::string> proposed = Paths();
    args.insert(args.begin(), "--save");
    EXPECT_EQ(Run(args), kOk);
    EXPECT_THAT(Paths(), ElementsAreArray(proposed));
    EXPECT_EQ(proposed.size(), 40u);
    EXPECT_EQ(std::set<std::string>(proposed.begin(), proposed.end()).size(), 40u);
    for (const std::string& file : existing) {
        EXPECT_EQ(ReadFile(Mail(file.c_str())), "old") << file;
        EXPECT_THAT(proposed, ::testing::Not(::testing::Contains(Mail(file.c_str()))));
    }

    std::filesystem::remove_all(root_ / "mail");
    std::filesystem::create_directory(root_ / "mail");
    int creations = 0;
    EXPECT_EQ(Run(args, "",
                  [&](Options& o) {
                      o.beforeCreate = [&](const std::filesystem::path& file) {
                          if (++creations == 20) Existing(Mail("980105b.TXT"), "ahead");
                          if (creations == 25) Existing(file.string(), "racer");
                      };
                  }),
              kOk);
    const std::vector<std::string> saved = Paths();
    EXPECT_EQ(std::set<std::string>(saved.begin(), saved.end()).size(), 40u);
    EXPECT_EQ(ReadFile(Mail("980105b.TXT")), "ahead");
    EXPECT_THAT(saved, ::testing::Not(::testing::Contains(Mail("980105b.TXT"))));
    const std::string out = out_.str();
    EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 40);
    for (int i = 0; i < 40; ++i) {
        std::string path = saved[static_cast<std::size_t>(i)];
        if (const auto at = path.find("\\\\"); at != std::string::npos)
            path.erase(at, 1);  // the suffix "\\", escaped in the output
        EXPECT_EQ(cp932::ToUtf8(ReadFile(path)), Plain(i)) << i;
    }
}

// Another process creates the proposed name between the test and the
// creation: the save goes on to the next suffix and replaces nothing, or
// finds the mail stored already.
TEST_F(ArchiveTest, RacingCreationTakesTheNextSuffix) {
    for (const bool same : {false, true}) {
        SCOPED_TRACE(same ? "the racer stored the same mail" : "the racer stored another");
        std::filesystem::remove_all(root_ / "mail");
        std::filesystem::create_directory(root_ / "mail");
        bool raced = false;
        const std::string racer = same ? kPlainText : "racer";
        EXPECT_EQ(Run({"--save", "--json", Fixture("plain.txt")}, "",
                      [&](Options& o) {
                          o.beforeCreate = [&](const std::filesystem::path& file) {
                              if (!std::exchange(raced, true)) Existing(file.string(), racer);
                          };
                      }),
                  kOk);
        EXPECT_EQ(ReadFile(Mail("980105.TXT")), racer);
        if (same) {
            EXPECT_THAT(out_.str(), HasSubstr("\"result\":\"duplicate\""));
            EXPECT_FALSE(std::filesystem::exists(Mail("980105A.TXT")));
        } else {
            EXPECT_THAT(out_.str(), HasSubstr("\"name\":\"980105A\""));
            EXPECT_THAT(out_.str(), HasSubstr("\"result\":\"saved\""));
            EXPECT_EQ(ReadFile(Mail("980105A.TXT")), kPlainText);
        }
    }
}

// A mail whose bytes a file of its own series holds is not stored again,
// wherever the member stands in the series.
TEST_F(ArchiveTest, DuplicatesAreFoundInTheNameSeriesOnly) {
    const struct {
        const char* name;
        std::vector<std::pair<const char*, std::string>> existing;
        bool allow;
        const char* result;
        const char* path;  // the duplicate's file, or the file saved
    } cases[] = {
        {"identical to the first of the series",
         {{"980105.TXT", kPlainText}},
         false,
         "duplicate",
         "980105.TXT"},
        {"identical to a suffixed member",
         {{"980105.TXT", "other"}, {"980105A.TXT", kPlainText}},
         false,
         "duplicate",
         "980105A.TXT"},
        {"identical to a member behind a free name",
         {{"980105.TXT", "other"}, {"980105B.TXT", kPlainText}},
         false,
         "duplicate",
         "980105B.TXT"},
        {"identical to a member of another series",
         {{"980105.TXT", "other"}, {"980106.TXT", kPlainText}},
         false,
         "saved",
         "980105A.TXT"},
        {"different", {{"980105.TXT", "other"}}, false, "saved", "980105A.TXT"},
        {"identical, duplicates allowed",
         {{"980105.TXT", kPlainText}},
         true,
         "saved",
         "980105A.TXT"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all(root_ / "mail");
        std::filesystem::create_directory(root_ / "mail");
        for (const auto& [file, content] : c.existing) Existing(Mail(file), content);
        std::vector<std::string> args = {"--save", "--json", Fixture("plain.txt")};
        if (c.allow) args.insert(args.begin(), "--allow-duplicates");
        EXPECT_EQ(Run(args), kOk);
        EXPECT_THAT(out_.str(), HasSubstr("\"path\":\"" + Mail(c.path) + "\""));
        EXPECT_THAT(out_.str(), HasSubstr("\"result\":\"" + std::string(c.result) + "\""));
        EXPECT_EQ(ReadFile(Mail(c.path)), kPlainText);
        if (std::string(c.result) == "duplicate") {
            EXPECT_THAT(out_.str(), HasSubstr("\"status\":\"同じ内容: " + std::string(c.path)));
            const std::string name = std::string(c.path).substr(0, std::string(c.path).size() - 4);
            EXPECT_THAT(out_.str(), HasSubstr("\"name\":\"" + name + "\""));
            EXPECT_EQ(std::distance(std::filesystem::directory_iterator(root_ / "mail"),
                                    std::filesystem::directory_iterator()),
                      static_cast<long>(c.existing.size()));
        }
    }
}

TEST_F(ArchiveTest, SummaryJsonIsTheLastObject) {
    EXPECT_EQ(Run({"--save", "--json", "--summary-json", Fixture("plain.txt"), Fixture("plain.txt"),
                   Fixture("nodate.txt")}),
              kFailed);
    const std::string out = out_.str();
    EXPECT_THAT(out.substr(out.rfind('{', out.rfind("\"summary\""))),
                "{\"summary\":{\"files\":3,\"saved\":1,\"duplicate\":1,\"exists\":0,\"no_name\":0,"
                "\"no_date\":1,\"series_full\":0,\"failed\":0,\"dry_run\":0}}\n");
    EXPECT_EQ(err_.str().substr(err_.str().rfind('\n', err_.str().size() - 2) + 1),
              "3 件: 保存 1, 重複 1, 失敗 1\n");
}

TEST_F(ArchiveTest, MissingSettingsFileIsAUsageError) {
    std::istringstream in;
    std::ostringstream out, err;
    EXPECT_EQ(Main({"--ini", (root_ / "typo.INI").string(), Fixture("plain.txt")}, in, out, err),
              kUsage);
    EXPECT_THAT(err.str(), HasSubstr("typo.INI: 設定ファイルがありません"));
    EXPECT_TRUE(std::filesystem::is_empty(root_ / "mail"));
}

// A mailbox of three mails (base64 UTF-8, quoted-printable ISO-2022-JP,
// multipart) and an .eml file, through the real conversion module.
TEST_F(ArchiveTest, MailboxAndMessageFilesAreDecoded) {
    if (!mail::kDecodesMessages) GTEST_SKIP() << "built without GMime";
    const auto module = [](Options& o) { o.module = MODULE_FILE; };
    EXPECT_EQ(Run({"--mbox", "--json", Fixture("three.mbox")}, "", module), kOk);
    const std::string out = out_.str();
    const std::string mbox = Fixture("three.mbox");
    // The Date: header names each mail, not the Received: line nor the
    // Japanese date in the subject above it.
    EXPECT_THAT(out, HasSubstr("\"file\":\"" + mbox + "#1\",\"name\":\"980110\""));
    EXPECT_THAT(out, HasSubstr("\"file\":\"" + mbox + "#2\",\"name\":\"980111\""));
    EXPECT_THAT(out, HasSubstr("\"file\":\"" + mbox + "#3\",\"name\":\"980112\""));
    EXPECT_THAT(out, HasSubstr("Subject: 1999年1月2日: お知らせ\\r\\n"));
    EXPECT_THAT(out, HasSubstr("From: 送信者 <sender@example.com>\\r\\n"));
    EXPECT_THAT(out, HasSubstr("\\r\\nこんにちは。\\r\\n今週のお知らせです。\\r\\n"));
    EXPECT_THAT(out, HasSubstr("Subject: 会議\\r\\n"));
    // A ">From " line of an mboxo or mboxrd mail stays as written (no
    // ">>From " line shows that an mboxrd writer quoted it).
    EXPECT_THAT(out, HasSubstr("会議は来週です。\\r\\n場所: 本社\\r\\n>From here on"));
    EXPECT_THAT(out, HasSubstr("\\r\\nプレーンテキストの部分\\r\\n"));
    EXPECT_THAT(out, ::testing::Not(HasSubstr("html part")));

    EXPECT_EQ(Run({"--save", "--print", Fixture("message.eml")}, "", module), kOk);
    EXPECT_THAT(out_.str(), HasSubstr(Mag("ML_980113.TXT") + "\t保存完了\n"));
    EXPECT_THAT(ReadFile(Mag("ML_980113.TXT")),
                HasSubstr(cp932::FromUtf8("Subject: [ML] 週刊ニュース\r\n")));
    EXPECT_THAT(ReadFile(Mag("ML_980113.TXT")), HasSubstr(cp932::FromUtf8("\r\n本文です。\r\n")));
}

// A message is named from its Date: header, looked for in its header block
// only: a Received: line above the header does not win, nor does a line of
// the body that reads like one.
TEST_F(ArchiveTest, MessagesAreNamedFromTheDateHeaderOfTheirHeaderBlock) {
    if (!mail::kDecodesMessages) GTEST_SKIP() << "built without GMime";
    const struct {
        const char* name;
        std::string file;
        const char* proposed;
    } cases[] = {
        {"the Date: header below a Received: line",
         Input("received.eml",
               "Received: by mail.example.com; Fri, 9 Jan 1998 23:00:00 +0900\r\n"
               "Date: Sat, 10 Jan 1998 09:00:00 +0900\r\n\r\nbody\r\n"),
         "980110"},
        // No Date field: the message shows when it arrived (its Received
        // field's time), not a date line of its body.
        {"a Date: line in the body is no header", Fixture("body-date.eml"), "980105"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Run({"--json", c.file}), kOk);
        EXPECT_THAT(out_.str(), HasSubstr("\"name\":\"" + std::string(c.proposed) + "\""));
    }
}

// Enough messages for the run's decoding workers: a Maildir's, a big
// mailbox's and the messages of a dry run come decoded ahead, each report
// in its place with the mail's own name and text.
TEST_F(ArchiveTest, MessagesDecodedByWorkersKeepTheirPlaces) {
    if (!mail::kDecodesMessages) GTEST_SKIP() << "a build without GMime decodes no message";
    const auto module = [](Options& o) { o.module = MODULE_FILE; };
    // Mail n is dated its own day, so that its name tells which it is.
    const auto day = [](int n) {
        char name[16];
        std::snprintf(name, sizeof name, "98%02d%02d", 1 + n / 28, 1 + n % 28);
        return std::string(name);
    };
    const auto message = [](int n) {
        static const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                              "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
        return "From: a" + std::to_string(n) + "@example.com\nSubject: =?utf-8?B?5Lu25ZCN?=\n" +
               "Date: " + std::to_string(1 + n % 28) + " " + kMonths[n / 28] +
               " 98 10:00:00 +0900\nContent-Type: text/plain; charset=utf-8\n\n本文 " +
               std::to_string(n) + "\n";
    };
    // The name and the body's number of each report, in order.
    const auto reports = [this] {
        std::vector<std::string> found;
        std::istringstream lines(out_.str());
        for (std::string line; std::getline(lines, line);) {
            const std::size_t name = line.find("\"name\":\"");
            const std::size_t body = line.find("本文 ");
            if (name == std::string::npos || body == std::string::npos) continue;
            const std::size_t nameStart = name + 8;
            const std::size_t number = body + std::string_view("本文 ").size();
            found.push_back(
                line.substr(nameStart, line.find('"', nameStart) - nameStart) + " " +
                line.substr(number, line.find_first_not_of("0123456789", number) - number));
        }
        return found;
    };
    std::vector<std::string> files;
    std::vector<std::string> expected;
    for (int n = 0; n < 70; ++n) {
        files.push_back(Input("m" + std::to_string(n) + ".eml", message(n)));
        expected.push_back(day(n) + " " + std::to_string(n));
    }
    const auto maildir = root_ / "in" / "Maildir";
    for (const char* sub : {"cur", "new", "tmp"})
        std::filesystem::create_directories(maildir / sub);
    for (int n = 70; n < 150; ++n) {
        test::WriteBytes(maildir / "cur" / (std::to_string(1000 + n) + ".x:2,S"),
                         cp932::FromUtf8(message(n)));
        expected.push_back(day(n) + " " + std::to_string(n));
    }
    files.push_back(maildir.string());
    EXPECT_EQ(Run(
                  [&] {
                      std::vector<std::string> args = files;
                      args.insert(args.begin(), "--json");
                      return args;
                  }(),
                  "", module),
              kOk);
    EXPECT_EQ(reports(), expected);

    std::string box;
    expected.clear();
    for (int n = 0; n < 300; ++n) {
        box += "From a@example.com Mon Jan  5 00:00:00 1998\n" + message(n);
        if (n == 150) box += std::string(1 << 20, 'x') + "\n";  // a mailbox for the workers
        expected.push_back(day(n) + " " + std::to_string(n));
    }
    EXPECT_EQ(Run({"--json", "--mbox", Input("box.mbox", box)}, "", module), kOk);
    EXPECT_EQ(reports(), expected);
    EXPECT_EQ(Run({"--json", "--mbox", "-"}, box, module), kOk);  // read a mail at a time
    EXPECT_EQ(reports(), expected);
}

// A dry run reads the next files while a mail is analysed; a save reads
// each at its turn. Both report every file in order with the same name,
// text and error, whatever the file is: a mail, a missing file, a folder,
// standard input, a mail message, or a file too big to be read ahead.
TEST_F(ArchiveTest, ReadingAheadKeepsEachReportInItsPlace) {
    const auto module = [](Options& o) { o.module = MODULE_FILE; };
    std::vector<std::string> files;
    std::vector<std::string> labels;  // of the reports, where they are not the files given
    for (int i = 0; i < 60; ++i) {
        if (i % 10 == 3) {
            files.push_back(root_.string() + "/in/missing" + std::to_string(i) + ".txt");
        } else if (i % 10 == 7) {  // a folder: the file in it
            files.push_back(root_.string() + "/in/folder" + std::to_string(i));
            std::filesystem::create_directories(files.back());
            labels.push_back(files.back() + "/mail.txt");
            test::WriteBytes(labels.back(), Plain(i));
            continue;
        } else if (i == 20) {
            files.emplace_back("-");
        } else if (i == 30) {
            files.push_back(Fixture("message.eml"));
        } else if (i == 40) {
            std::string big = i % 2 ? Magazine(i) : Plain(i);
            for (int line = 0; line < 40000; ++line) big += "ある行です\n";
            files.push_back(Input("big.txt", big));
        } else {
            files.push_back(Input(std::to_string(i) + ".txt", i % 4 ? Plain(i) : Magazine(i)));
        }
        labels.push_back(files.back());
    }
    std::vector<std::string> args = files;
    args.insert(args.begin(), "--json");
    const std::string standardInput = cp932::FromUtf8(Plain(20));
    // The JSON lines without the two fields a dry run and a save fill apart.
    const auto reports = [this] {
        static const std::regex outcome(R"("status":"[^"]*","result":"[^"]*",)");
        return std::regex_replace(out_.str(), outcome, "");
    };
    const auto errors = [this] {
        return err_.str().substr(0, err_.str().rfind('\n', err_.str().size() - 2));
    };

    EXPECT_EQ(Run(args, standardInput, module), kFailed);
    const std::string dryRun = reports();
    const std::string dryErrors = errors();
    args.insert(args.begin(), "--save");
    EXPECT_EQ(Run(args, standardInput, module), kFailed);
    EXPECT_EQ(reports(), dryRun);
    EXPECT_EQ(errors(), dryErrors);

    std::istringstream lines(dryRun);
    std::size_t i = 0;
    for (std::string line; std::getline(lines, line); ++i) {
        ASSERT_LT(i, labels.size());
        EXPECT_THAT(line, HasSubstr("{\"file\":" + JsonString(labels[i]) + ","));
    }
    EXPECT_EQ(i, labels.size());
    EXPECT_THAT(dryErrors, HasSubstr("missing53.txt\" を開けません"));
    EXPECT_THAT(dryRun, HasSubstr("\"name\":\"ML_980113\""));  // the message's Date: header
    EXPECT_THAT(dryRun, HasSubstr("ある行です\\r\\nある行です"));
}

TEST_F(ArchiveTest, FileNamesThatAreNotUtf8StayValidJson) {
    const std::string odd = root_.string() + "/b\xe9\x1b.txt";
    std::filesystem::copy_file(Fixture("plain.txt"), odd);
    EXPECT_EQ(Run({"--json", odd}), kOk);
    EXPECT_THAT(out_.str(), HasSubstr("\"file\":\"" + root_.string() + "/b\\udce9\\u001b.txt\""));
    EXPECT_EQ(Run({odd}), kOk);
    EXPECT_THAT(out_.str(), HasSubstr(root_.string() + "/b\\udce9\\x1b.txt\t"));
}

TEST_F(ArchiveTest, PrintShowsControlCharacters) {
    EXPECT_EQ(Run({"--print", "-"}, "Date: 5 Jan 1998\n\x1b[31mred\tcell\x7f\n"), kOk);
    EXPECT_EQ(out_.str(), "-\t" + Mail("980105.TXT") +
                              "\t\nDate: 5 Jan 1998\r\n\xe2\x90\x9b[31mred\tcell\xe2\x90\xa1\r\n");
}

TEST(CliVersionTest, VersionComesFromTheProject) {
    std::istringstream in;
    std::ostringstream out, err;
    EXPECT_EQ(Main({"--version"}, in, out, err), kOk);
    EXPECT_EQ(out.str(), "scrivette-cli " + std::string(PROJECT_VERSION) + "\n");
}

// Standard output that cannot be written fails the run, which stops there.
TEST_F(ArchiveTest, FailingStandardOutputIsAnError) {
    const std::string command = CLI_RUNNER "'" + std::string(CLI_PROGRAM) + "' --ini '" +
                                ini_.string() + "' '" + Fixture("plain.txt") + "' >/dev/full 2>'" +
                                (root_ / "err").string() + "'";
    EXPECT_EQ(WEXITSTATUS(std::system(command.c_str())), kFailed);
    EXPECT_THAT(
        ReadFile(root_ / "err"),
        HasSubstr("scrivette-cli: 標準出力に書き込めません: ディスクの空き容量が不足しています"));
}

}  // namespace
}  // namespace scrivette::cli
