// Many inputs in one run: lists of names, folders and Maildirs; a mailbox
// given as a mail file; the warnings and exits a user reads.
#include <gmock/gmock.h>
#include <sys/wait.h>

#include <regex>
#include <string>
#include <vector>

#include "CliFixture.h"
#include "cli/Escape.h"
#include "cli/Inputs.h"
#include "cli/MailboxHint.h"
#include "codec/Cp932.h"
#include "mail/Message.h"

namespace scrivette::cli {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::HasSubstr;
using ::testing::Not;

std::string Plain(int n) { return "Date: 5 Jan 1998\r\nmail " + std::to_string(n) + "\r\n"; }

// The first field of each output line: the mail as the run names it.
std::vector<std::string> Labels(const std::string& out) {
    std::vector<std::string> labels;
    std::istringstream lines(out);
    for (std::string line; std::getline(lines, line);)
        labels.push_back(line.substr(0, line.find('\t')));
    return labels;
}

class InputsTest : public CliTest {
public:
    std::string Write(const std::string& relative, const std::string& text) {
        const auto file = root_ / "in" / relative;
        std::filesystem::create_directories(file.parent_path());
        test::WriteBytes(file, text);
        return file.string();
    }
    std::string In(const std::string& relative) const { return (root_ / "in" / relative).string(); }
};

TEST(NameListTest, NamesEndAtLineBreaksOrNuls) {
    EXPECT_THAT(ParseNameList("a\nb c\n\nd", false), ElementsAre("a", "b c", "d"));
    EXPECT_THAT(ParseNameList(std::string("a\nb\0c\0\0", 7), true), ElementsAre("a\nb", "c"));
    EXPECT_THAT(ParseNameList("", false), ::testing::IsEmpty());
}

// A list of names, from a file or the standard input, one a line or
// NUL-ended, adds to the files named on the command line.
TEST_F(InputsTest, FilesFromAListAreOneRun) {
    const std::string a = Write("a.txt", Plain(1));
    const std::string b = Write("b\nc.txt", Plain(2));  // a line break in a name needs -0
    const std::string c = Write("c.txt", Plain(3));
    const std::string list = (root_ / "list").string();
    test::WriteBytes(list, a + '\0' + b + '\0');
    const struct {
        const char* name;
        std::vector<std::string> args;
        std::string standardInput;
    } cases[] = {
        {"a NUL-ended list in a file", {"--files-from", list, "-0", c}, ""},
        {"a NUL-ended list on the standard input",
         {"--null", "--files-from", "-", c},
         a + '\0' + b + '\0'},
    };
    for (const auto& c2 : cases) {
        SCOPED_TRACE(c2.name);
        EXPECT_EQ(Run(c2.args, c2.standardInput), kOk);
        EXPECT_THAT(Labels(out_.str()), ElementsAre(c, a, TsvField(b)));
        EXPECT_THAT(out_.str(), HasSubstr("980105B.TXT"));  // one series across the list
    }
    EXPECT_EQ(Run({"--files-from", "-"}, a + "\n" + c + "\n"), kOk);
    EXPECT_THAT(Labels(out_.str()), ElementsAre(a, c));
}

TEST_F(InputsTest, AListThatCannotBeReadIsAnError) {
    EXPECT_EQ(Run({"--files-from", (root_ / "none").string()}), kUsage);
    EXPECT_THAT(err_.str(), HasSubstr("を開けません"));
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"--files-from", "-", "-"}, {"-0", "a"}, {"--files-from"}}) {
        std::string error;
        EXPECT_FALSE(ParseArguments(args, error));
        EXPECT_FALSE(error.empty());
    }
    std::string error;
    EXPECT_TRUE(ParseArguments({"--files-from", "list"}, error)) << error;
}

// A folder is read as every file under it, in the byte order of the names,
// a folder's files at the folder's place among its siblings.
TEST_F(InputsTest, AFolderIsReadRecursivelyInNameOrder) {
    Write("box/b.txt", Plain(2));
    Write("box/a/z.txt", Plain(1));
    Write("box/B.txt", Plain(3));
    Write("box/c/d/e.txt", Plain(4));
    std::filesystem::create_directories(root_ / "in" / "box" / "empty");
    const std::vector<std::string> expected = {In("box/B.txt"), In("box/a/z.txt"), In("box/b.txt"),
                                               In("box/c/d/e.txt")};
    EXPECT_EQ(Run({In("box")}), kOk);
    EXPECT_THAT(Labels(out_.str()), ElementsAreArray(expected));
    EXPECT_EQ(Run({"--save", In("box")}), kOk);
    EXPECT_THAT(Labels(out_.str()), ElementsAreArray(expected));
    EXPECT_EQ(ReadFile(Mail("980105.TXT")), Plain(3));
    EXPECT_EQ(ReadFile(Mail("980105C.TXT")), Plain(4));
}

// A Maildir's files are messages whatever their names, read in the order
// of delivery (the time their names start with) across new and cur; its
// tmp folder and names starting with a dot are no messages.
TEST_F(InputsTest, AMaildirIsReadAsMessagesInDeliveryOrder) {
    const std::string message = ReadFile(Fixture("message.eml"));
    Write("md/cur/1000000300.M1P2.host:2,S", message);
    Write("md/new/1000000200.M1P2.host", Plain(2));
    Write("md/cur/999999999.M1P2.host:2,", Plain(1));
    Write("md/new/.hidden", Plain(9));
    Write("md/tmp/1000000400.M1P2.host", Plain(9));
    const std::vector<std::string> expected = {In("md/cur/999999999.M1P2.host:2,"),
                                               In("md/new/1000000200.M1P2.host"),
                                               In("md/cur/1000000300.M1P2.host:2,S")};
    EXPECT_EQ(Run({"--json", In("md")}), kOk);
    std::vector<std::string> files;
    const std::regex file("\"file\":(\"[^\"]*\")");
    const std::string out = out_.str();
    for (auto it = std::sregex_iterator(out.begin(), out.end(), file); it != std::sregex_iterator();
         ++it)
        files.push_back((*it)[1].str());
    ASSERT_EQ(files.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(files[i], JsonString(expected[i]));
    // The name's date is the message's Date: header; its header comes from
    // the Subject, which only a build with the message decoder reads.
    const std::string name =
        std::string("\"name\":\"") + (mail::kDecodesMessages ? "ML_" : "") + "980113\"";
    EXPECT_THAT(out, HasSubstr(name));

    // Named on its own, a Maildir file is a message too.
    EXPECT_EQ(Run({"--json", In("md/cur/1000000300.M1P2.host:2,S")}), kOk);
    EXPECT_THAT(out_.str(), HasSubstr(name));
}

TEST(MailboxHintTest, AMailboxOfSeveralMailsIsRecognised) {
    const struct {
        const char* name;
        std::string text;
        bool mailbox;
    } cases[] = {
        {"two mails", "From a@b Mon Jan  5 12:00:00 1998\nDate: x\n\nbody\n\nFrom c@d Tue\nx\n",
         true},
        {"CR LF lines", "From a@b Mon\r\nDate: x\r\n\r\nbody\r\n\r\nFrom c@d Tue\r\n", true},
        {"one mail", "From a@b Mon Jan  5 12:00:00 1998\nDate: x\n\nbody\n", false},
        {"a From line in a body", "Date: 5 Jan 1998\n\nFrom here on\n\nFrom there\n", false},
        {"empty", "", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(LooksLikeMailbox(c.text), c.mailbox);
    }
}

// Given without --mbox, a mailbox is refused with a hint, in a dry run and
// a save, whether or not it was read ahead; with --mbox it is read.
TEST_F(InputsTest, AMailboxWithoutMboxIsRefusedWithAHint) {
    std::string box = "From a@b Mon Jan  5 12:00:00 1998\n" + Plain(1) +
                      "\nFrom c@d Mon Jan  5 13:00:00 1998\n" + Plain(2);
    const std::string small = Write("box", box);
    for (int i = 0; i < 30000; ++i) box += "a line of the second mail\n";
    const std::string big = Write("big", box);  // too big to be read ahead
    for (const std::string& file : {small, big}) {
        for (const bool save : {false, true}) {
            SCOPED_TRACE(file + (save ? ", save" : ", dry run"));
            std::vector<std::string> args = {"--json", file};
            if (save) args.insert(args.begin(), "--save");
            EXPECT_EQ(Run(args), kFailed);
            EXPECT_THAT(out_.str(), HasSubstr("\"result\":\"failed\""));
            EXPECT_THAT(err_.str(), HasSubstr(file + ": ファイル \"" + file +
                                              "\" はメールボックス (mbox) のようです。"
                                              "メールごとに読むには --mbox を付けてください\n"));
        }
    }
    EXPECT_EQ(Run({"--mbox", small}), kOk);
    EXPECT_THAT(Labels(out_.str()), ElementsAre(small + "#1", small + "#2"));
}

// A save folder named without its trailing "/" is warned of once a run.
TEST_F(InputsTest, AFolderWithoutItsSlashIsWarnedOfOnce) {
    const std::string a = Write("a.txt", Plain(1));
    const std::string b = Write("b.txt", Plain(2));
    settings_.mailFolder = root_.string() + "/mail";
    WriteFileSettings(ini_, settings_);
    EXPECT_EQ(Run({a, b}), kOk);
    const std::string warning =
        "scrivette-cli: 保存フォルダ \"" + settings_.mailFolder + "\" の末尾に / がありません。";
    const std::string err = err_.str();
    EXPECT_THAT(err, HasSubstr(warning));
    EXPECT_EQ(err.find(warning), err.rfind(warning));
    settings_.mailFolder += "/";
    WriteFileSettings(ini_, settings_);
    EXPECT_EQ(Run({a, b}), kOk);
    EXPECT_THAT(err_.str(), Not(HasSubstr("末尾に /")));
}

// Help and version written to a full disk exit 1.
TEST_F(InputsTest, HelpAndVersionToAFailingOutputExitOne) {
    for (const char* option : {"--help", "--version"}) {
        SCOPED_TRACE(option);
        const std::string command =
            CLI_RUNNER "'" + std::string(CLI_PROGRAM) + "' " + option + " >/dev/full";
        EXPECT_EQ(WEXITSTATUS(std::system(command.c_str())), kFailed);
    }
}

}  // namespace
}  // namespace scrivette::cli
