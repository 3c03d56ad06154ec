// Recognising and parsing date lines, alone and within the analysis.
#include <gmock/gmock.h>

#include <optional>

#include "AnalysisFixture.h"
#include "analysis/DateLine.h"
#include "analysis/Texts.h"
#include "support/Errors.h"

namespace scrivette {

// A failing row shows the date and the style it holds, not their bytes.
void PrintTo(const CalendarDate& date, std::ostream* os) {
    *os << date.Year << '-' << date.Month << '-' << date.Day;
}
// GoogleTest finds this overload through the namespace of its argument, so it has to stay in
// scrivette and not move into the unnamed namespace of the tests below.
void PrintTo(DateLineStyle style, std::ostream* os) {
    // A named style returns from its case, so a value outside the three falls through to the line
    // below the switch and shows as its number.
    switch (style) {
        case DateLineStyle::kNone:
            *os << "kNone";
            return;
        case DateLineStyle::kJapanese:
            *os << "kJapanese";
            return;
        case DateLineStyle::kEnglish:
            *os << "kEnglish";
            return;
    }
    *os << "DateLineStyle(" << static_cast<int>(style) << ")";
}

}  // namespace scrivette

namespace scrivette::test {
namespace {

// The rows fix the rule: a line needs a half-width colon, and then "年" makes it Japanese or the
// letters of a month name in exact case make it English. The letters may stand inside a word, so
// "Subject: Decision" counts through its "Dec". A kind other than kNone therefore does not promise
// that the line holds a date that parses.
TEST(DateLineKindTest, Kinds) {
    const struct {
        std::string line;
        DateLineStyle kind;
    } cases[] = {
        {"Date: Mon, 5 Jan 1998 12:34:56 +0900", DateLineStyle::kEnglish},
        {Sjis("日付： 1998年1月5日(月) 12:34"), DateLineStyle::kJapanese},
        {Sjis("日付：1998年1月5日(月)"), DateLineStyle::kNone},  // the full-width colon is no colon
        {Sjis("1998年1月5日"), DateLineStyle::kNone},
        {Sjis("Date: Dec 1998年"), DateLineStyle::kJapanese},  // "年" wins
        {"Subject: Decision", DateLineStyle::kEnglish},
        {"From: Janet Smith", DateLineStyle::kEnglish},
        {"Date: 5 JAN 1998", DateLineStyle::kNone},
        {"Jan 5 1998", DateLineStyle::kNone},
        {"", DateLineStyle::kNone},
    };
    for (const auto& c : cases) {
        // The rows have no name column, so the trace identifies a failing one by its text.
        SCOPED_TRACE(Quoted(c.line));
        EXPECT_EQ(DateLineKind(c.line), c.kind);
    }
}

// Table order means the order of the months and not the place in the text: "Dec Jan" gives 1
// because January is tried before December. 0 stands for no month. The search goes byte by byte,
// so the "J" behind the lead byte \x83 still begins a match, and the false start in "MaMar" does
// not hide the "Mar" behind it.
TEST(MonthOfTextTest, FirstInTableOrderAndCaseSensitive) {
    const struct {
        const char* text;
        int month;
    } cases[] = {{"Jan", 1}, {"Janet", 1},   {"Decision", 12}, {"JAN", 0},
                 {"jan", 0}, {"Dec Jan", 1}, {"xMayx", 5},     {"", 0},
                 {"Ju", 0},  {"xxJun", 6},   {"MaMar", 3},     {"\x83Jan", 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(Quoted(c.text));
        EXPECT_EQ(MonthOfText(c.text), c.month);
    }
}

// A year token is exactly four digits, so a time zone offset without its sign, "0900", passes as
// one. A day token is one digit from 1 to 9, or two digits of which the first is 0 to 3. "00" and
// "39" pass too: the token check looks at the form, and whether the day exists is a matter for the
// parsing.
TEST(TokenTest, YearAndDayTokens) {
    const struct {
        const char* token;
        bool year, day;
    } cases[] = {{"1998", true, false},   {"0900", true, false},  {"199", false, false},
                 {"19980", false, false}, {"19a8", false, false}, {"0", false, false},
                 {"1", false, true},      {"9", false, true},     {"00", false, true},
                 {"05", false, true},     {"39", false, true},    {"40", false, false},
                 {"98", false, false},    {"05,", false, false},  {"", false, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(Quoted(c.token));
        EXPECT_EQ(IsYearToken(c.token), c.year);
        EXPECT_EQ(IsDayToken(c.token), c.day);
    }
}

// The error a row expects: Convert for ConvertError, Range for RangeError. They are kept apart
// because a year such as 70000 is a proper number and yet beyond the 65535 that a uint16_t part
// can hold.
enum class Fails { No, Convert, Range };

// Rows that parse leave out the last member and get Fails::No; failing rows pass {} as the date,
// which is then not compared. The name also becomes part of the test's name, so it must be unique
// and made of letters and digits.
struct ParseCase {
    const char* name;
    std::string line;
    CalendarDate date;  // when it does not fail
    Fails fails = Fails::No;
};

// Without this overload GoogleTest would describe a failing parameter by the raw bytes of the
// struct.
void PrintTo(const ParseCase& c, std::ostream* out) { *out << c.name; }

class ParseMailDateTest : public ::testing::TestWithParam<ParseCase> {};

TEST_P(ParseMailDateTest, Parse) {
    const ParseCase& c = GetParam();
    const DateLineStyle kind = DateLineKind(c.line);
    // Failing rows must be recognised as date lines too; otherwise their exception would say
    // nothing about parsing a line that the analysis really hands on.
    ASSERT_NE(kind, DateLineStyle::kNone);
    switch (c.fails) {
        case Fails::No:
            EXPECT_EQ(ParseMailDate(kind, c.line), c.date);
            break;
        case Fails::Convert:
            EXPECT_THROW(ParseMailDate(kind, c.line), ConvertError);
            break;
        case Fails::Range:
            EXPECT_THROW(ParseMailDate(kind, c.line), RangeError);
            break;
    }
}

// In an English line a later fitting token replaces an earlier one: with "1998 12:34:56 0900" the
// year ends as 900, while "+0900" has five characters and is passed over. In a Japanese line the
// last token with a date decides, and a label stuck to it, as in "日付：1998年1月5日(月)", spoils the
// year. Tokens split at spaces and tabs, except within quotes and right behind a lead byte: "\x83
// 1998" stays one token, so that row has no year and fails.
INSTANTIATE_TEST_SUITE_P(
    Analysis, ParseMailDateTest,
    ::testing::Values(
        ParseCase{"English", "Date: Mon, 5 Jan 1998 12:34:56 +0900", {1998, 1, 5}},
        ParseCase{"EnglishWithZone", "Date: Thu, 24 Dec 1998 10:00:00 +0900 (JST)", {1998, 12, 24}},
        ParseCase{"DayWithLeadingZero", "Date: 05 Jan 1998", {1998, 1, 5}},
        ParseCase{"UnsignedOffsetIsTheYear", "Date: Mon, 5 Jan 1998 12:34:56 0900", {900, 1, 5}},
        ParseCase{"ThirtyFirstFebruary", "Date: 31 Feb 1998", {}, Fails::Convert},
        ParseCase{"LeapDay", "Date: 29 Feb 2000", {2000, 2, 29}},
        ParseCase{"LeapDayOfCentury", "Date: 29 Feb 1900", {}, Fails::Convert},
        ParseCase{"Japanese", Sjis("日付： 1998年1月5日(月) 12:34"), {1998, 1, 5}},
        ParseCase{"JapaneseAfterEnglishLabel", Sjis("Date: 1998年1月5日"), {1998, 1, 5}},
        ParseCase{"JapaneseSent", Sjis("送信日時: 1998年12月24日 10:00"), {1998, 12, 24}},
        ParseCase{
            "LastJapaneseTokenDecides", Sjis("Date: 1997年2月3日 1998年1月5日"), {1998, 1, 5}},
        ParseCase{
            "LabelAndDateInOneToken", Sjis("日付：1998年1月5日(月) 12:34"), {}, Fails::Convert},
        ParseCase{"EraYear", Sjis("日付: 平成10年1月5日"), {}, Fails::Convert},
        ParseCase{"FullWidthDigits", Sjis("Date: １９９８年１月５日 10:00"), {}, Fails::Convert},
        ParseCase{"YearWithoutMonth", Sjis("Subject: 2000年問題"), {}, Fails::Convert},
        ParseCase{"JapaneseOutOfRange", Sjis("Date: 70000年1月5日"), {}, Fails::Range},
        ParseCase{"MonthOnly", "From: Janet Smith", {}, Fails::Convert},
        // A browser copies a table's label and value cells with a tab between them.
        ParseCase{"TabSeparatesAsASpaceDoes", "Date:\t5 Jan 1998", {1998, 1, 5}},
        ParseCase{"JapaneseValueCell", Sjis("日付:\t2024年4月1日 10:00"), {2024, 4, 1}},
        ParseCase{"EnglishValueCell", "Date:\t1 Apr 2024 10:00:00 +0900", {2024, 4, 1}},
        ParseCase{"FullWidthColonLabelCell", Sjis("日付：\t2024年4月1日 10:00"), {2024, 4, 1}},
        ParseCase{"SentValueCell", Sjis("送信日時:\t2024年12月24日(火) 10:00"), {2024, 12, 24}},
        ParseCase{"SeveralTabs", Sjis("日付:\t\t2024年4月1日\t10:00\t"), {2024, 4, 1}},
        ParseCase{"TabsAndSpacesMixed", "Date: \t Mon,\t1 Apr\t\t2024 10:00:00", {2024, 4, 1}},
        ParseCase{"TabBeforeTheLastJapaneseToken",
                  Sjis("日付:\t2023年1月1日\t2024年4月1日"),
                  {2024, 4, 1}},
        ParseCase{"DayWithComma", "Sent: Monday, January 05, 1998 10:00 AM", {}, Fails::Convert},
        ParseCase{"TwoDigitYear", "Date: 5 Jan 98", {}, Fails::Convert},
        ParseCase{"QuotedRunIsOneToken", "Date: \"5 Jan\" 1998 Jan 7", {1998, 1, 7}},
        ParseCase{"DoubledSpacesMakeEmptyTokens", "Date:  5  Jan  1998 ", {1998, 1, 5}},
        ParseCase{"LeadByteTakesTheSpaceBehindIt", "Date: 5 Jan \x83 1998", {}, Fails::Convert},
        ParseCase{"LeadByteAtTheEnd", "Date: 5 Jan 1998 \x83", {1998, 1, 5}}),
    [](const auto& info) { return info.param.name; });

// The parts go out through the references one by one: 1998 and 1 are stored before "x" fails as a
// day, which keeps its 0. After an exception the three values may thus be a mixture and are not to
// be used as a date.
TEST(ParseJapaneseDateTest, PartsStoredBeforeTheFailureStay) {
    uint16_t year = 0, month = 0, day = 0;
    EXPECT_THROW(ParseJapaneseDate(Sjis("1998年1月x日"), year, month, day), ConvertError);
    EXPECT_EQ(year, 1998);
    EXPECT_EQ(month, 1);
    EXPECT_EQ(day, 0);
}

// "月" stands twice here, after the month and as the weekday in "(月)". Taking the last one would
// make "1月5日(" the month's text.
TEST(ParseJapaneseDateTest, FirstMonthMarkerIsTheMonth) {
    uint16_t year = 0, month = 0, day = 0;
    ParseJapaneseDate(Sjis("1998年1月5日(月)"), year, month, day);
    // The inner parentheses keep the preprocessor from splitting the macro's arguments at the
    // commas within the braces.
    EXPECT_EQ((CalendarDate{year, month, day}), (CalendarDate{1998, 1, 5}));
}

// Within the analysis: the first date line decides, and a bad one fails it.
TEST_F(AnalysisTest, FirstDateLineIsTheOneUsed) {
    // A first date line that fails is not passed over for a good one behind it: "2000年問題" and
    // "Janet" each fail the analysis although "Date: 5 Jan 1998" follows. A text without a date
    // line is no failure; it just proposes an empty name, which is why the last row holds "" and
    // not nullopt. The name is the date as two digits each of year, month and day, so 5 January
    // 1998 gives 980105.
    const struct {
        const char* name;
        LineList text;
        std::optional<std::string> proposed;  // nullopt: the analysis fails
    } cases[] = {
        {"plain", {"Subject: hello", "Date: Mon, 5 Jan 1998 12:34:56 +0900"}, "980105"},
        {"only the first qualifies", {"Date: 5 Jan 1998", "Date: 6 Jan 1999"}, "980105"},
        {"31 Feb", {"Date: 31 Feb 1998"}, std::nullopt},
        {"2000 problem first", {Sjis("Subject: 2000年問題"), "Date: 5 Jan 1998"}, std::nullopt},
        {"Janet first", {"From: Janet Smith", "Date: 5 Jan 1998"}, std::nullopt},
        {"tab", {"Date:\t5 Jan 1998"}, "980105"},
        // The header block of a web-mail page's table as a browser copies it.
        {"header cells",
         {Sjis("差出人:\t山田 太郎 <taro@example.jp>"), Sjis("件名:\t4月の打ち合わせ"),
          Sjis("日付:\t2024年4月1日 10:00")},
         "240401"},
        {"header cells with full-width colons",
         {Sjis("差出人：\t山田 太郎 <taro@example.jp>"), Sjis("日付：\t2024年4月1日 10:00")},
         "240401"},
        {"English header cells",
         {"From:\tTaro Yamada <taro@example.jp>", "Date:\t1 Apr 2024 10:00:00 +0900"},
         "240401"},
        {"no colon anywhere", {"Mon 5 Jan 1998"}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The rows share one window, so the name is cleared first; otherwise the "980105" of an
        // earlier row could be taken for the result of "31 Feb".
        window.SetOutputFile("");
        Analyze(c.text);
        // The output name is empty both after a failure and without a date line, so the status is
        // what tells the two apart.
        EXPECT_EQ(window.Status(), c.proposed ? "" : std::string(texts::kFailed));
        EXPECT_EQ(window.OutputFile(), c.proposed.value_or(""));
    }
}

}  // namespace
}  // namespace scrivette::test
