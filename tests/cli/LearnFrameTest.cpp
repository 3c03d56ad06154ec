// scrivette-cli --learn-frame: the proposed row as JSON.
#include <gmock/gmock.h>

#include <sstream>

#include "cli/Cli.h"
#include "cli/LearnFrame.h"
#include "kit/TempFolder.h"

namespace scrivette::cli {
namespace {

using ::testing::HasSubstr;

// Checks the mode that compares two saved pages and prints the header and footer lines they share
// as one JSON row. Each test writes its pages to a temporary folder, runs the command in-process
// on string streams, then checks the exit code and the text. Most go straight to LearnFrameMain;
// the last goes through Main to cover the dispatch.
class LearnFrameTest : public ::testing::Test {
protected:
    int Learn(std::vector<std::string> args) {
        args.insert(args.begin(), "--learn-frame");
        // The streams outlive a call, so they are emptied for a test that calls twice to see only
        // the latest output.
        out_.str("");
        err_.str("");
        return LearnFrameMain(args, out_, err_, MODULE_FILE);
    }
    std::string Page(const char* name, const char* mail) {
        // Two header lines and one footer line surround the mail; only the header needs converting
        // to Shift_JIS, as the rest is ASCII.
        return folder_
            .Write(name, test::Sjis("ポストボックス\r\n受信箱 | 送信箱\r\n") + mail +
                             "\r\n(c) Postbox\r\n")
            .string();
    }
    test::TempFolder folder_;
    std::ostringstream out_, err_;
};

TEST_F(LearnFrameTest, PrintsTheRowOfTwoPastes) {
    const std::string a = Page("a.txt", "Date: Mon, 5 Jan 1998 12:34:56 +0900\r\nhello");
    // The mails differ in their first and last lines, so the common frame stops at 2 and 1 lines.
    // This one is a line longer, so the footer matches only when counted from the end.
    const std::string b = Page("b.txt", "Date: Tue, 6 Jan 1998 01:02:03 +0900\r\nbye\r\nnow");
    EXPECT_EQ(Learn({a, b}), kOk) << err_.str();
    EXPECT_EQ(out_.str(),
              "{\"row\":{\"service_name\":\"ポストボックス\",\"header_lines\":2,"
              "\"footer_lines\":1,\"service_string\":\"ポストボックス\","
              "\"varying_header_lines\":0,\"varying_footer_lines\":0,\"shadowed_by\":null},"
              "\"message\":null}\n");
}

TEST_F(LearnFrameTest, SaysWhenThereIsNoCommonFrame) {
    const std::string a = folder_.Write("a.txt", "one\r\ntwo\r\n").string();
    const std::string b = folder_.Write("b.txt", "three\r\nfour\r\n").string();
    EXPECT_EQ(Learn({a, b}), kFailed);
    EXPECT_THAT(out_.str(), HasSubstr("{\"row\":null,\"message\":\"2つのテキストに共通の"));
}

TEST_F(LearnFrameTest, RefusesAnythingButTwoFiles) {
    EXPECT_EQ(Learn({"only-one"}), kUsage);
    EXPECT_THAT(err_.str(), HasSubstr("two files"));
    // Two arguments pass the count check, so the unreadable file gives kFailed, not kUsage.
    EXPECT_EQ(Learn({(folder_.Path() / "missing").string(), "x"}), kFailed);
    EXPECT_THAT(err_.str(), HasSubstr("missing"));
}

TEST_F(LearnFrameTest, MainRunsItForTheFirstWord) {
    const std::string a = Page("a.txt", "x\r\n1");
    const std::string b = Page("b.txt", "y\r\n2");
    std::istringstream in;
    EXPECT_EQ(Main({"--learn-frame", a, b}, in, out_, err_), kOk) << err_.str();
    EXPECT_THAT(out_.str(), HasSubstr("\"header_lines\":2"));
}

}  // namespace
}  // namespace scrivette::cli
