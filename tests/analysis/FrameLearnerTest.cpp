// Learning a web-mail frame from two pastes, each proposal then applied by
// the analysis's own frame removal.
#include <gmock/gmock.h>

#include "AnalysisFixture.h"
#include "analysis/FrameLearner.h"
#include "analysis/Texts.h"

namespace scrivette::test {
namespace {

using Page = std::vector<const char*>;  // UTF-8 lines

// The pages are written in UTF-8 to stay readable here, but the learner and the frame removal work
// on CP932, so each line is converted on its way into the list.
LineList Lines(const Page& page) {
    LineList lines;
    for (const char* line : page) lines.Add(Sjis(line));
    return lines;
}

// A page: its frame around a mail.
Page Framed(const Page& header, const Page& mail, const Page& footer) {
    // The result shares the line pointers of its parts, which works because the lines are string
    // literals. Header, mail A and footer give 3 + 5 + 2 = 10 lines, with the mail at indexes 3 to
    // 7.
    Page page = header;
    page.insert(page.end(), mail.begin(), mail.end());
    page.insert(page.end(), footer.begin(), footer.end());
    return page;
}

// The two mails differ in their first and last lines, so the common lines of two framed pages end
// where the mail begins. They also differ in length, five lines against six, so a footer can be
// found only by counting from the end.
const Page kMailA = {"差出人: shop@example.jp", "日付: 2024年4月1日 10:00", "件名: ご注文", "",
                     "ご注文ありがとうございます。"};
const Page kMailB = {"差出人: friend@example.jp",
                     "日付: 2024年4月2日 21:15",
                     "件名: 週末",
                     "",
                     "週末は晴れるといいね。",
                     "またね"};
// The service string expected from the first line is "ポストボックス  メール": the outer spaces go, the
// double space within stays. The blank third line belongs to the frame and counts as a header
// line.
const Page kHeader = {"  ポストボックス  メール", "受信箱 | 送信箱 | 設定", ""};
const Page kFooter = {"", "(c) Postbox Service"};

struct LearnCase {
    const char* name;
    Page first, second;
    // The begin counts from the top and the end from the bottom, so the two numbers are also the
    // header and footer lines the row should propose, whatever the mail's length.
    int32_t mailBeginA, mailEndFromBackA;  // the mail's lines in the first text
    int32_t mailBeginB, mailEndFromBackB;  // and in the second
    const char* serviceString;             // expected; null: no row
    int32_t varying;                       // frame lines differing only in digits
    std::string_view message;              // expected message, CP932
};

void PrintTo(const LearnCase& c, std::ostream* out) { *out << c.name; }

// Some rows turn on one detail. In SameSenderInBoth the sender's line is equal in both texts, yet
// the header stays at 3 lines and does not grow to 4. In ServiceStringAlsoInTheMail "メール" also
// occurs in a mail, so the next header line is taken. In OnlyDigitsDifferInTheFrame the string
// starts behind the changing number, since "3 件" would not be found in the second text.
std::vector<LearnCase> LearnCases() {
    return {
        {"EqualFrames",
         Framed(kHeader, kMailA, kFooter),
         Framed(kHeader, kMailB, kFooter),
         3,
         2,
         3,
         2,
         "ポストボックス  メール",
         0,
         {}},
        {"ChangingCounterLine",
         Framed({"ポストボックス", "未読 3 件", "受信箱"}, kMailA, {"(c) Postbox"}),
         Framed({"ポストボックス", "未読 12 件", "受信箱"}, kMailB, {"(c) Postbox"}), 3, 1, 3, 1,
         "ポストボックス", 1, texts::learn::kVaryingLines},
        {"LeadingBlankLineOfABrowser",
         Framed({"", "ポストボックス"}, kMailA, {}),
         Framed({"", "ポストボックス"}, kMailB, {}),
         2,
         0,
         2,
         0,
         "ポストボックス",
         0,
         {}},
        {"ServiceStringAlsoInTheMail",
         Framed({"メール", "ポストボックス"}, {"メールの件名", "日付: 2024年4月1日 10:00", "本文"},
                {}),
         Framed({"メール", "ポストボックス"}, kMailB, {}),
         2,
         0,
         2,
         0,
         "ポストボックス",
         0,
         {}},
        {"OnlyDigitsDifferInTheFrame", Framed({"未読 3 件 ポストボックス", "受信箱"}, kMailA, {}),
         Framed({"未読 12 件 ポストボックス", "受信箱"}, kMailB, {}), 2, 0, 2, 0,
         "件 ポストボックス", 1, texts::learn::kVaryingLines},
        {"SameSenderInBoth",
         Framed(kHeader, {"差出人: taro@example.jp", "日付: 2024年4月1日 10:00", "本文"}, kFooter),
         Framed(kHeader, {"差出人: taro@example.jp", "日付: 2024年4月2日 11:00", "別"}, kFooter),
         3,
         2,
         3,
         2,
         "ポストボックス  メール",
         0,
         {}},
        {"DifferentServices", Framed({"ポストボックス", "受信箱"}, kMailA, {"(c) Postbox"}),
         Framed({"ウェブ郵便", "受信トレイ"}, kMailB, {"(c) Web Post"}), 0, 0, 0, 0, nullptr, 0,
         texts::learn::kNoCommonFrame},
        {"OneEmpty",
         Framed(kHeader, kMailA, kFooter),
         {},
         0,
         0,
         0,
         0,
         nullptr,
         0,
         texts::learn::kEmptyText},
        {"SameText", Framed(kHeader, kMailA, kFooter), Framed(kHeader, kMailA, kFooter), 0, 0, 0, 0,
         nullptr, 0, texts::learn::kSameTexts},
        {"FrameOfBlankLinesOnly", Framed({""}, kMailA, {""}), Framed({""}, kMailB, {""}), 0, 0, 0,
         0, nullptr, 0, texts::learn::kNoServiceString},
    };
}

// The parameter comes through WithParamInterface because AnalysisTest already brings the
// GoogleTest base class; TestWithParam would add a second one.
class FrameLearnerTest : public AnalysisTest, public ::testing::WithParamInterface<LearnCase> {
protected:
    // The lines the analysis's frame removal leaves of the text with the row.
    LineList Removed(const LineList& text, const FrameProposal& row) {
        // The table is four parallel lists in which one index makes a row, the line counts held as
        // text. Replacing all four leaves the proposed row alone in the table, so no other row can
        // match before it.
        state.serviceNames = LineList{row.serviceName};
        state.headerLines = LineList{std::to_string(row.headerLines)};
        state.footerLines = LineList{std::to_string(row.footerLines)};
        state.serviceStrings = LineList{row.serviceString};
        // The removal works in place: it reads the text from workLines and leaves the result
        // there, so the text has to be set after the table or before it, but before the call.
        state.workLines = text;
        analysis.RemoveWebMailFrame();
        return state.workLines;
    }
    // Cuts the expected mail out of the page itself; begin and fromBack together must not exceed
    // the page's lines.
    static LineList Mail(const Page& page, int32_t begin, int32_t fromBack) {
        return Lines(Page(page.begin() + begin, page.end() - fromBack));
    }
};

TEST_P(FrameLearnerTest, ProposesTheRowThatRemovesExactlyTheFrame) {
    const LearnCase& c = GetParam();
    const LineList first = Lines(c.first);
    const LineList second = Lines(c.second);
    const FrameLearning learning = LearnFrame(first, second);
    // A refusal has to carry the full message and no row, and the checks further down all need a
    // row, so the test ends here.
    if (!c.serviceString) {
        EXPECT_FALSE(learning.row);
        EXPECT_EQ(learning.message, c.message);
        return;
    }
    // An assertion, because the row is dereferenced next. The message is turned into UTF-8 so that
    // a failure can be read.
    ASSERT_TRUE(learning.row) << cp932::ToUtf8(learning.message);
    const FrameProposal& row = *learning.row;
    EXPECT_EQ(row.serviceString, Sjis(c.serviceString));
    EXPECT_EQ(row.headerLines, c.mailBeginA);
    EXPECT_EQ(row.footerLines, c.mailEndFromBackA);
    EXPECT_EQ(row.varyingHeaderLines + row.varyingFooterLines, c.varying);
    EXPECT_FALSE(row.serviceName.empty());
    // With a row, the message is compared by the first twelve bytes of the expected text, whereas
    // a refusal must match it whole.
    if (c.message.empty())
        EXPECT_EQ(learning.message, "");
    else
        EXPECT_THAT(learning.message, ::testing::StartsWith(std::string(c.message.substr(0, 12))));
    // One row has to fit both texts: the counts checked against the first page must also leave
    // exactly the mail of the second, though that mail may be longer.
    EXPECT_EQ(Removed(first, row), Mail(c.first, c.mailBeginA, c.mailEndFromBackA));
    EXPECT_EQ(Removed(second, row), Mail(c.second, c.mailBeginB, c.mailEndFromBackB));
}

INSTANTIATE_TEST_SUITE_P(Pairs, FrameLearnerTest, ::testing::ValuesIn(LearnCases()),
                         [](const auto& info) { return std::string(info.param.name); });

// A run of digits matches another run of whatever length, in full-width digits too, but it has to
// meet a run: "3" against "x" is a difference, and so is text left over behind it.
TEST(FrameLearnerLines, DigitRunsCountAsOneDigit) {
    EXPECT_TRUE(EqualButDigits("unread 3", "unread 12"));
    EXPECT_TRUE(EqualButDigits(Sjis("未読３件"), Sjis("未読１２件")));
    EXPECT_FALSE(EqualButDigits("unread 3", "unread 3 new"));
    EXPECT_FALSE(EqualButDigits("unread 3", "unread x"));
}

// A date line that changes between the pastes belongs to the mail: the
// frame ends before it, even when nothing but its digits differ.
TEST(FrameLearnerLines, ChangingDateLineEndsTheFrame) {
    // The second lines differ in nothing but digits and would pass as a varying frame line, giving
    // 2 header lines with 1 varying. The expected 1 and 0 show that being a date line comes first.
    const LineList first = Lines({"ポストボックス", "日付: 2024年4月1日 10:00", "本文 A"});
    const LineList second = Lines({"ポストボックス", "日付: 2024年4月2日 11:30", "本文 B"});
    const FrameLearning learning = LearnFrame(first, second);
    ASSERT_TRUE(learning.row);
    EXPECT_EQ(learning.row->headerLines, 1);
    EXPECT_EQ(learning.row->varyingHeaderLines, 0);
}

TEST(FrameLearnerLines, TellsARowOfTheTableThatMatchesFirst) {
    MainState table;
    table.serviceNames = LineList{"old"};
    table.headerLines = LineList{"1"};
    table.footerLines = LineList{"0"};
    // "ポスト" is a part of "ポストボックス", so this row recognises the same pages and would be met before
    // the learned one.
    table.serviceStrings = LineList{Sjis("ポスト")};
    const LineList first = Lines(Framed(kHeader, kMailA, kFooter));
    const LineList second = Lines(Framed(kHeader, kMailB, kFooter));
    const FrameLearning learning = LearnFrame(first, second, &table);
    ASSERT_TRUE(learning.row);
    // The clash does not withhold the proposal: the row is still there, and both its field and the
    // message name the older row.
    EXPECT_EQ(learning.row->shadowedBy, "old");
    EXPECT_THAT(learning.message, ::testing::HasSubstr("\"old\""));
}

TEST(FrameLearnerLines, ARowThatDoesNotRecogniseTheTextKeepsNothing) {
    // Ten lines with 3 of header and 2 of footer keep the range from 3 to 8, the end being one
    // past the last kept line: the five lines of the mail. Without the service string in the text
    // there is no range at all, rather than one that covers the whole text.
    const LineList text = Lines(Framed(kHeader, kMailA, kFooter));
    EXPECT_FALSE(FrameRowKeeps(text, 3, 2, "nowhere"));
    const auto kept = FrameRowKeeps(text, 3, 2, Sjis("受信箱"));
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->begin, 3U);
    EXPECT_EQ(kept->end, text.Count() - 2);
}

}  // namespace
}  // namespace scrivette::test
