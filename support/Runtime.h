#pragma once
// The small runtime the analysis and the settings build on: integer texts,
// calendar dates and their formatting. Texts are CP932 byte strings.
#include <cstdint>
#include <string>
#include <string_view>

namespace scrivette {

// Optional sign and ASCII decimal digits within the 32-bit range; anything
// else, the empty text included, raises a ConvertError naming the text.
int32_t StrToInt(std::string_view text);
std::string IntToStr(int64_t value);

// A calendar day (the time of day is always midnight).
struct CalendarDate {
    uint16_t Year = 0;
    uint16_t Month = 0;
    uint16_t Day = 0;
    bool operator==(const CalendarDate&) const = default;
};

bool IsLeapYear(unsigned year);
// Year 1 to 9999, month 1 to 12, day 1 to the month's length; anything else
// raises a ConvertError.
CalendarDate EncodeDate(uint16_t year, uint16_t month, uint16_t day);

// The usual pattern language, case-insensitive: y, yy (two digits), yyy,
// yyyy (four digits); m, mm, mmm, mmmm; d, dd, ddd, dddd, ddddd, dddddd;
// h, hh, n, nn, s, ss (always midnight). Text in single or double quotes
// is copied without its quotes; every other byte is copied, and a
// double-byte character is copied whole. Month and day names are the
// Japanese ones.
std::string FormatDateTime(std::string_view pattern, const CalendarDate& date);

}  // namespace scrivette
