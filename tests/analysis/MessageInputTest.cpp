// A mail message through the analysis and the real conversion module: its
// displayed text converted in one step, every loss counted, the date taken
// from its Date field.
#include <gmock/gmock.h>

#include <string>

#include "AnalysisFixture.h"
#include "mail/Message.h"

namespace scrivette::test {
namespace {

using ::testing::Contains;
using ::testing::Not;

struct MessageInputCase {
    const char* name;
    std::string message;
    std::string memoLine;  // a line of the memo (readable; compared as CP932)
    std::int64_t lost;
    std::int64_t approximated;
    const char* outputFile;
};

void PrintTo(const MessageInputCase& c, std::ostream* out) { *out << c.name; }

class MessageInputTest : public AnalysisTest,
                         public ::testing::WithParamInterface<MessageInputCase> {};

TEST_P(MessageInputTest, ConvertsTheShownTextOnce) {
    if (!mail::kDecodesMessages) GTEST_SKIP() << "built without GMime";
    const MessageInputCase& c = GetParam();
    MailAnalysis reading(state, window, kNkf32Module);
    reading.InputMessage(c.message);
    EXPECT_THAT(Memo(), Contains(Sjis(c.memoLine.c_str())));
    EXPECT_EQ(reading.LastLoss().lost, c.lost);
    EXPECT_EQ(reading.LastLoss().approximated, c.approximated);
    EXPECT_EQ(window.OutputFile(), c.outputFile);
}

const std::string kDate = "Date: Mon, 5 Jan 1998 12:34:56 +0900\n";

INSTANTIATE_TEST_SUITE_P(
    Cases, MessageInputTest,
    ::testing::Values(
        // ⅰ is in CP932; 丂 (JIS X 0212) is not, and counts as lost.
        MessageInputCase{
            "EucJpSupplementCounted",
            kDate + "Content-Type: text/plain; charset=euc-jp\n\n\x8f\xf3\xf3 \x8f\xb0\xa1\n",
            "ⅰ 〓", 1, 0, "980105"},
        MessageInputCase{"RawShiftJisSubjectBesideAnEncodedFrom",
                         "From: =?utf-8?B?55Sw5Lit?= <t@example.com>\n" + kDate +
                             "Subject: \x8c\x8f\x96\xbc\n\nbody\n",
                         "From: 田中 <t@example.com>", 0, 0, "980105"},
        MessageInputCase{
            "Windows1252BodyByItsBestFit",
            kDate + "Content-Type: text/plain; charset=windows-1252\n\ncaf\xe9 5\x80\n",
            "cafe 5EUR", 0, 2, "980105"},
        MessageInputCase{"TwoDigitYear", "Date: Mon, 5 Jan 98 12:34:56 +0900\n\nbody\n",
                         "Date: Mon, 5 Jan 1998 12:34:56 +0900", 0, 0, "980105"},
        // A From field that holds a month's letters is no date line.
        MessageInputCase{"FromFieldWithAMonthName",
                         "From: Janet Smith <j@example.com>\nSubject: Decision\n\n"
                         "Date: 1998年1月6日 10:00\n",
                         "From: Janet Smith <j@example.com>", 0, 0, "980106"}),
    [](const auto& info) { return std::string(info.param.name); });

// The fields a mail client does not show are gone, so From: stands within
// the line limit of the classification.
TEST_F(AnalysisTest, TraceFieldsDoNotPushTheSenderPastTheLineLimit) {
    if (!mail::kDecodesMessages) GTEST_SKIP() << "built without GMime";
    state.lineLimit = 3;
    state.findStrings = LineList{"news@example.com"};
    state.fileHeaders = LineList{"ML_"};
    state.magazineFlags = LineList{"true"};
    std::string message;
    for (int i = 0; i < 12; ++i) message += "Received: from relay" + std::to_string(i) + "\n";
    message += "DKIM-Signature: v=1; a=rsa-sha256\nFrom: news@example.com\n" + kDate + "\nbody\n";
    MailAnalysis reading(state, window, kNkf32Module);
    reading.InputMessage(message);
    EXPECT_THAT(Memo(), Not(Contains(::testing::HasSubstr("Received"))));
    EXPECT_EQ(window.OutputFile(), "ML_980105");
    EXPECT_TRUE(state.isMailMagazine);
}

}  // namespace
}  // namespace scrivette::test
