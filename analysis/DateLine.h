#pragma once
// Recognising and parsing the date line of a mail. Texts are CP932 bytes.
#include <cstdint>
#include <string_view>

#include "support/Runtime.h"

namespace scrivette {

enum class DateLineStyle : uint8_t {
    kNone,      // not a date line
    kJapanese,  // ":" and "年"
    kEnglish,   // ":" and a month abbreviation anywhere
};
DateLineStyle DateLineKind(std::string_view line);
// The month of the first abbreviation "Jan" … "Dec" found in the text, in
// that order; 0 when none occurs.
int MonthOfText(std::string_view text);
// The date of a Japanese or English date line. A part that no token
// supplies stays 0, so EncodeDate refuses it with a ConvertError.
CalendarDate ParseMailDate(DateLineStyle kind, std::string_view line);
// Year, month and day of a token "1998年1月5日…", each stored as soon as it
// is converted; raises a ConvertError or a RangeError (0 to 65535).
void ParseJapaneseDate(std::string_view token, uint16_t& year, uint16_t& month, uint16_t& day);
bool IsYearToken(std::string_view token);
bool IsDayToken(std::string_view token);

}  // namespace scrivette
