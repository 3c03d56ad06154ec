#pragma once
// What becomes of a character that CP932 lacks, shared by the conversion
// module and the window's paste: the best-fit table (bestfit.txt), the kana
// that a combining (semi-)voiced sound mark composes, and combining marks
// dropped behind their base.
#include <cstdint>
#include <optional>
#include <string_view>

namespace scrivette::cp932 {

// The CP932 bytes that stand for c, possibly none (the character is
// dropped); nullopt when the table has no entry for c.
std::optional<std::string_view> BestFit(char32_t c);

// A combining diacritical mark (U+0300..U+036F, U+1AB0..U+1AFF,
// U+1DC0..U+1DFF, U+20D0..U+20FF, U+FE20..U+FE2F) or the combining kana
// voiced and semi-voiced sound marks U+3099 and U+309A.
bool IsCombiningMark(char32_t c);

// The CP932 code of base followed by mark when they compose to a character
// CP932 has (か + U+3099 -> が), 0 otherwise.
std::uint16_t Compose(char32_t base, char32_t mark);

// How one character was written.
enum class Fit { Exact, Approximated, Lost };

}  // namespace scrivette::cp932
