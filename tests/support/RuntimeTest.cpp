/*
 * Holds the integer parser, the calendar check and the date formatter to their exact limits. Each
 * test walks a table or list of cases and sets a trace per row, so a failure shows which input
 * broke. The tests share no state and can run in any order.
 */
#include <gtest/gtest.h>

#include "kit/TempFolder.h"
#include "kit/ThrowMessage.h"
#include "support/Errors.h"
#include "support/Runtime.h"

namespace scrivette {
namespace {

TEST(StrToIntTest, AcceptsSignAndDigitsInRange) {
    const std::pair<const char*, int32_t> cases[] = {
        {"0", 0},
        {"42", 42},
        {"-7", -7},
        {"+7", 7},
        {"007", 7},
        {"2147483647", 2147483647},
        {"-2147483648", INT32_MIN},
        {"-0", 0},
    };
    for (const auto& [text, value] : cases) {
        SCOPED_TRACE(test::Quoted(text));
        EXPECT_EQ(StrToInt(text), value);
    }
}

// The message must hold the text between single quotes, so even the empty text has to show as ''.
// Two rows lie just one step past the int32_t limits, and the twenty-digit one is too large for 64
// bits as well.
TEST(StrToIntTest, RefusesEverythingElseNamingTheText) {
    for (const char* text : {"", "-", "+", "abc", " 1", "1 ", "1.0", "0x10", "$10", "2147483648",
                             "-2147483649", "99999999999999999999", "\x82\x4f"}) {
        SCOPED_TRACE(test::Quoted(text));
        EXPECT_THROW_MSG_HAS(StrToInt(text), ConvertError, "'" + std::string(text) + "'");
    }
}

TEST(EncodeDateTest, Boundaries) {
    EXPECT_EQ(EncodeDate(2000, 2, 29), (CalendarDate{2000, 2, 29}));
    EXPECT_EQ(EncodeDate(1996, 2, 29), (CalendarDate{1996, 2, 29}));
    EXPECT_EQ(EncodeDate(1, 1, 1), (CalendarDate{1, 1, 1}));
    EXPECT_EQ(EncodeDate(9999, 12, 31), (CalendarDate{9999, 12, 31}));
    // The year 1900 divides by 100 but not by 400 and so has no 29 February, while 2000 above
    // divides by 400 and has one.
    const CalendarDate refused[] = {{1900, 2, 29}, {1999, 2, 29}, {1998, 2, 31}, {0, 1, 1},
                                    {10000, 1, 1}, {1998, 0, 1},  {1998, 13, 1}, {1998, 1, 0},
                                    {1998, 4, 31}, {1998, 1, 32}};
    for (const auto& d : refused) {
        SCOPED_TRACE(testing::Message() << d.Year << "-" << d.Month << "-" << d.Day);
        EXPECT_THROW(EncodeDate(d.Year, d.Month, d.Day), ConvertError);
    }
}

struct FormatCase {
    const char* pattern;
    CalendarDate date;
    std::string expected;
};

TEST(FormatDateTimeTest, PatternLanguage) {
    // For the year 900, YY keeps the last two digits (00) and yyyy pads to four (0900). Minutes
    // are n because m is the month, and a date without a time gives zeros. Quoted letters are
    // copied without their quotes.
    const FormatCase cases[] = {
        {"YYMMDD", {1998, 1, 5}, "980105"},
        {"YYMMDD", {2003, 12, 24}, "031224"},
        {"YYMMDD", {900, 1, 5}, "000105"},
        {"yyyymmdd", {900, 1, 5}, "09000105"},
        {"yyyy-m-d", {1998, 1, 5}, "1998-1-5"},
        {"YyMmDd", {1998, 1, 5}, "980105"},
        {"hh:nn:ss h n s", {1998, 1, 5}, "00:00:00 0 0 0"},
        {"'yy'\"mm\"dd", {1998, 1, 5}, "yymm05"},
        {"'unclosed", {1998, 1, 5}, "unclosed"},
        {"mmm", {1998, 1, 5}, "1\x8c\x8e"},                    // 1月
        {"ddd", {1998, 1, 5}, "\x8c\x8e"},                     // 月 (a Monday)
        {"dddd", {2026, 12, 20}, "\x93\xfa\x97\x6a\x93\xfa"},  // 日曜日
        {"ddddd", {1998, 1, 5}, "1998/01/05"},
        {"\x8c\x8e"
         "dd",
         {1998, 1, 5},
         "\x8c\x8e"
         "05"},  // a trail byte is no pattern letter
        {"_x-", {1998, 1, 5}, "_x-"},
        {"", {1998, 1, 5}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(test::Quoted(c.pattern));
        EXPECT_EQ(FormatDateTime(c.pattern, c.date), c.expected);
    }
}

}  // namespace
}  // namespace scrivette
