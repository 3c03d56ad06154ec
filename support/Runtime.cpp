/*
 * Converts integers from and to decimal text, checks calendar days and expands date patterns.
 * FormatDateTime walks its pattern from left to right and hands runs of m and d to the helpers
 * above it, which append to the one output string. It formats the date as given; EncodeDate is the
 * step that refuses an impossible day. No state is kept between calls.
 */
#include "support/Runtime.h"

#include <array>
#include <cctype>
#include <limits>

#include "support/Errors.h"
#include "support/Strings.h"
#include "texts/Cp932Texts.h"

namespace scrivette {

int32_t StrToInt(std::string_view text) {
    // Never returns; the result type lets a caller write "return fail()".
    const auto fail = [&]() -> int32_t {
        throw ConvertError("'" + std::string(text) + "' is not a valid integer value");
    };
    std::size_t i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    // Catches the empty text and a lone sign. A second sign, as in "+-5", fails in the loop as a
    // non-digit.
    if (i == text.size()) return fail();
    int64_t value = 0;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (c < '0' || c > '9') return fail();
        value = value * 10 + (c - '0');
        // Tested after each digit, so value is at most 2147483648 before the next multiplication
        // and 64 bits hold any number of digits. The one above the maximum is let through for
        // "-2147483648"; without a minus sign it fails below.
        if (value > int64_t{std::numeric_limits<int32_t>::max()} + 1) return fail();
    }
    if (negative) value = -value;
    if (value > std::numeric_limits<int32_t>::max()) return fail();
    return static_cast<int32_t>(value);
}

std::string IntToStr(int64_t value) { return std::to_string(value); }

bool IsLeapYear(unsigned year) { return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0); }

namespace {

// The month must be 1 to 12, as it indexes the table unchecked.
unsigned DaysInMonth(unsigned year, unsigned month) {
    static constexpr std::array<unsigned, 12> kDays = {31, 28, 31, 30, 31, 30,
                                                       31, 31, 30, 31, 30, 31};
    return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

// 0 = Sunday; Zeller's congruence on the proleptic Gregorian calendar.
unsigned DayOfWeek(const CalendarDate& d) {
    unsigned y = d.Year, m = d.Month;
    // January and February count as months 13 and 14 of the year before, which puts the leap day
    // at the end of the counted year.
    if (m < 3) {
        m += 12;
        y -= 1;
    }
    const unsigned k = y % 100, j = y / 100;
    // For 2024-01-01, m is 13, k 23 and j 20: 1 + 36 + 23 + 5 + 5 + 100 = 170, and h is 2. The
    // congruence counts from Saturday, so the shift below makes that 1, Monday.
    const unsigned h = (d.Day + 13 * (m + 1) / 5 + k + k / 4 + j / 4 + 5 * j) % 7;
    return (h + 6) % 7;
}

// The width is a minimum: a longer number keeps all its digits.
std::string Digits(unsigned value, int width) {
    std::string s = std::to_string(value);
    if (static_cast<int>(s.size()) < width) s.insert(0, width - s.size(), '0');
    return s;
}

// The Japanese names, CP932.
constexpr std::string_view kMonthSuffix = texts::kMonthMark;
using texts::kDayMark;
using texts::kDayNames;
using texts::kDaySuffix;
using texts::kYearMark;

// Upper and lower case count as one run, so "Yy" is a run of two. The index must lie inside the
// pattern.
std::size_t RunLength(std::string_view p, std::size_t i) {
    const char c = static_cast<char>(std::tolower(static_cast<unsigned char>(p[i])));
    std::size_t n = 1;
    while (i + n < p.size() && std::tolower(static_cast<unsigned char>(p[i + n])) == c) ++n;
    return n;
}

std::string ShortDate(const CalendarDate& d) {
    return Digits(d.Year, 4) + "/" + Digits(d.Month, 2) + "/" + Digits(d.Day, 2);
}

std::string LongDate(const CalendarDate& d) {
    return Digits(d.Year, 4) + std::string(kYearMark) + std::to_string(d.Month) +
           std::string(kMonthSuffix) + std::to_string(d.Day) + std::string(kDayMark);
}

void AppendDay(std::string& out, const CalendarDate& d, std::size_t n) {
    switch (n) {
        case 1:
            out += std::to_string(d.Day);
            break;
        case 2:
            out += Digits(d.Day, 2);
            break;
        case 3:
            out += kDayNames[DayOfWeek(d)];
            break;
        case 4:
            out += std::string(kDayNames[DayOfWeek(d)]) + std::string(kDaySuffix);
            break;
        case 5:
            out += ShortDate(d);
            break;
        default:
            out += LongDate(d);
            break;
    }
}

// Three or more letters give the same text: the unpadded number and the month mark.
void AppendMonth(std::string& out, const CalendarDate& d, std::size_t n) {
    if (n == 1)
        out += std::to_string(d.Month);
    else if (n == 2)
        out += Digits(d.Month, 2);
    else
        out += std::to_string(d.Month) + std::string(kMonthSuffix);
}

}  // namespace

CalendarDate EncodeDate(uint16_t year, uint16_t month, uint16_t day) {
    // The month is tested before DaysInMonth is called, which relies on it.
    if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 ||
        day > DaysInMonth(year, month))
        throw ConvertError("Invalid argument to date encode: " + std::to_string(year) + "-" +
                           std::to_string(month) + "-" + std::to_string(day));
    return CalendarDate{year, month, day};
}

std::string FormatDateTime(std::string_view pattern, const CalendarDate& date) {
    std::string out;
    std::size_t i = 0;
    while (i < pattern.size()) {
        const unsigned char c = static_cast<unsigned char>(pattern[i]);
        if (c == '"' || c == '\'') {
            const std::size_t close = pattern.find(static_cast<char>(c), i + 1);
            // An unclosed quote takes the rest of the pattern as literal text.
            const std::size_t stop = close == std::string_view::npos ? pattern.size() : close;
            out.append(pattern.substr(i + 1, stop - i - 1));
            i = stop == pattern.size() ? stop : stop + 1;
            continue;
        }
        // Must come before the letters are looked at: a trail byte can have the value of one, as
        // 0x6D in 0x83 0x6D is "m".
        if (IsLeadByte(c)) {
            out.append(pattern.substr(i, 2));  // a lead byte at the end stays alone
            i += 2;
            continue;
        }
        const std::size_t n = RunLength(pattern, i);
        switch (std::tolower(c)) {
            case 'y':
                // For 2005, "yy" gives "05" and three or more letters give "2005".
                out += n <= 2 ? Digits(date.Year % 100, 2) : Digits(date.Year, 4);
                break;
            case 'm':
                AppendMonth(out, date, n);
                break;
            case 'd':
                AppendDay(out, date, n);
                break;
            case 'h':
            case 'n':
            case 's':
                out += n == 1 ? "0" : "00";
                break;
            default:
                // Copied from the pattern itself, so the case of the letters stays.
                out.append(pattern.substr(i, n));
                break;
        }
        i += n;
    }
    return out;
}

}  // namespace scrivette
