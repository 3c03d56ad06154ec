#include "analysis/DateLine.h"

#include <algorithm>
#include <array>
#include <bit>
#include <string>

#include "analysis/Texts.h"
#include "support/Checked.h"
#include "support/Strings.h"

namespace scrivette {

namespace {

constexpr std::array<std::string_view, 12> kMonths = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                      "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// The 1-based position of the pattern's first occurrence, 0 when absent.
int64_t Pos(std::string_view pattern, std::string_view text) {
    const auto at = text.find(pattern);
    return at == std::string_view::npos ? 0 : static_cast<int64_t>(at) + 1;
}

// The substring from the 1-based start with the given length: empty for a
// length of 0 or less or a start past the end, cut at the end.
std::string_view Copy(std::string_view text, int64_t start, int64_t length) {
    if (length <= 0 || start < 1 || start > static_cast<int64_t>(text.size())) return {};
    return text.substr(static_cast<std::size_t>(start - 1), static_cast<std::size_t>(length));
}

uint16_t DatePart(std::string_view text) { return CheckedNarrow<uint16_t>(StrToInt(text)); }

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The month m whose abbreviation the three bytes are, or 0.
int MonthOfAbbreviation(std::string_view three) {
    for (std::size_t m = 0; m < kMonths.size(); ++m)
        if (three == kMonths[m]) return static_cast<int>(m) + 1;
    return 0;
}

bool MayStartMonth(char c) {
    switch (c) {
        case 'J':
        case 'F':
        case 'M':
        case 'A':
        case 'S':
        case 'O':
        case 'N':
        case 'D':
            return true;
        default:
            return false;
    }
}

}  // namespace

DateLineStyle DateLineKind(std::string_view line) {
    if (!Contains(line, ":")) return DateLineStyle::kNone;
    if (Contains(line, texts::kYearMark)) return DateLineStyle::kJapanese;
    return MonthOfText(line) != 0 ? DateLineStyle::kEnglish : DateLineStyle::kNone;
}

// One pass over the text that notes every month found; the first of the
// year among them wins.
int MonthOfText(std::string_view text) {
    unsigned found = 0;
    for (std::size_t i = 0; i + 3 <= text.size(); ++i)
        if (MayStartMonth(text[i]))
            if (const int m = MonthOfAbbreviation(text.substr(i, 3)); m != 0) found |= 1u << m;
    return found == 0 ? 0 : std::countr_zero(found);
}

namespace {

// Whether ReadField would give the text's fields as its parts between
// spaces: it has no quote, and no lead byte that could take a space with it.
bool SplitsAtSpaces(std::string_view fields) {
    for (const char c : fields)
        if (c == '"' || static_cast<unsigned char>(c) >= 0x80) return false;
    return true;
}

}  // namespace

CalendarDate ParseMailDate(DateLineStyle kind, std::string_view line) {
    std::string_view fields = WithoutBlanks(line);
    // A tab separates the tokens as a space does: a browser copies a table's
    // label and value cells with one between them ("Date:<tab>1 Apr 2024").
    // No CP932 character holds the byte, so each one can become a space.
    std::string spaced;
    if (fields.find('\t') != std::string_view::npos) {
        spaced.assign(fields);
        std::replace(spaced.begin(), spaced.end(), '\t', ' ');
        fields = spaced;
    }
    uint16_t year = 0, month = 0, day = 0;
    auto take = [&](std::string_view token) {
        if (kind == DateLineStyle::kJapanese) {
            if (Contains(token, texts::kYearMark)) ParseJapaneseDate(token, year, month, day);
        } else if (IsYearToken(token)) {
            year = DatePart(token);
        } else if (const int m = MonthOfText(token); m != 0) {
            month = static_cast<uint16_t>(m);
        } else if (IsDayToken(token)) {
            day = DatePart(token);
        }
    };
    std::size_t pos = 0;
    if (SplitsAtSpaces(fields)) {  // the usual English date line: its parts, not copies
        for (; pos < fields.size(); ++pos) {
            const std::size_t end = std::min(fields.find(' ', pos), fields.size());
            take(fields.substr(pos, end - pos));
            pos = end;
        }
    } else {
        for (std::string token; ReadField(fields, ' ', '"', pos, token);) take(token);
    }
    return EncodeDate(year, month, day);
}

void ParseJapaneseDate(std::string_view token, uint16_t& year, uint16_t& month, uint16_t& day) {
    const int64_t pY = Pos(texts::kYearMark, token);
    const int64_t pM = Pos(texts::kMonthMark, token);
    const int64_t pD = Pos(texts::kDayMark, token);
    constexpr int64_t mark = 2;  // the byte length of a marker
    year = DatePart(Copy(token, 1, pY - 1));
    month = DatePart(Copy(token, pY + mark, pM - pY - mark));
    day = DatePart(Copy(token, pM + mark, pD - pM - mark));
}

bool IsYearToken(std::string_view token) {
    if (token.size() != 4) return false;
    for (char c : token)
        if (!IsDigit(c)) return false;
    return true;
}

bool IsDayToken(std::string_view token) {
    switch (token.size()) {
        case 1:
            return token[0] >= '1' && token[0] <= '9';
        case 2:
            return token[0] >= '0' && token[0] <= '3' && IsDigit(token[1]);
        default:
            return false;
    }
}

}  // namespace scrivette
