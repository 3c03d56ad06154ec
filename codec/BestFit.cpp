#include "codec/BestFit.h"

#include <algorithm>

#include "codec/Cp932Tables.h"

namespace scrivette::cp932 {

std::optional<std::string_view> BestFit(char32_t c) {
    using namespace tables;
    // The table holds the BMP; the supplementary variation selectors, like
    // those of the BMP in it, only choose a glyph and are dropped.
    if (c >= 0xe0100 && c <= 0xe01ef) return std::string_view();
    if (c > 0xffff) return std::nullopt;
    const char16_t* end = kBestFitFrom + kBestFitCount;
    const char16_t* at = std::lower_bound(kBestFitFrom, end, static_cast<char16_t>(c));
    if (at == end || *at != c) return std::nullopt;
    const auto i = static_cast<std::size_t>(at - kBestFitFrom);
    return std::string_view(reinterpret_cast<const char*>(kBestFitBytes) + kBestFitStart[i],
                            kBestFitStart[i + 1] - kBestFitStart[i]);
}

bool IsCombiningMark(char32_t c) {
    return (c >= 0x300 && c <= 0x36f) || (c >= 0x1ab0 && c <= 0x1aff) ||
           (c >= 0x1dc0 && c <= 0x1dff) || (c >= 0x20d0 && c <= 0x20ff) ||
           (c >= 0xfe20 && c <= 0xfe2f) || c == 0x3099 || c == 0x309a;
}

namespace {

// The voiced form of a kana: the next code point for the rows of か, さ, た
// and は (hiragana and katakana), the few others by name.
char32_t Voiced(char32_t c) {
    for (const char32_t base : {char32_t{0x3040}, char32_t{0x30a0}}) {
        const char32_t k = c - base;
        if (k >= 0x0b && k <= 0x22 && k % 2 == 1) return c + 1;           // か..ち
        if (k >= 0x24 && k <= 0x28 && k % 2 == 0) return c + 1;           // つ, て, と
        if (k >= 0x2f && k <= 0x3b && (k - 0x2f) % 3 == 0) return c + 1;  // は..ほ
    }
    switch (c) {
        case 0x3046:
            return 0x3094;  // う
        case 0x30a6:
            return 0x30f4;  // ウ
        case 0x309d:
            return 0x309e;  // ゝ
        case 0x30fd:
            return 0x30fe;  // ヽ
        case 0x30ef:
            return 0x30f7;  // ワ
        case 0x30f0:
            return 0x30f8;  // ヰ
        case 0x30f1:
            return 0x30f9;  // ヱ
        case 0x30f2:
            return 0x30fa;  // ヲ
        default:
            return 0;
    }
}

char32_t SemiVoiced(char32_t c) {
    for (const char32_t base : {char32_t{0x3040}, char32_t{0x30a0}}) {
        const char32_t k = c - base;
        if (k >= 0x2f && k <= 0x3b && (k - 0x2f) % 3 == 0) return c + 2;  // は..ほ
    }
    return 0;
}

}  // namespace

std::uint16_t Compose(char32_t base, char32_t mark) {
    const char32_t composed = mark == 0x3099 ? Voiced(base) : mark == 0x309a ? SemiVoiced(base) : 0;
    return composed ? tables::CodeOf(composed) : std::uint16_t{0};
}

}  // namespace scrivette::cp932
