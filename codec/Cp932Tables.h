#pragma once
// The CP932 tables, generated at build time from the C library's iconv
// (gen_cp932_tables.cpp), and the small lookups the codec and the kanji
// conversion module share.
#include <cstdint>

namespace scrivette::cp932::tables {

// Bytes 0x80..0xFF that are characters on their own (half-width katakana);
// 0 where the byte is a lead byte or no character.
extern const char16_t kDecodeSingle[128];
// Double-byte characters, indexed by (lead - 0x80) * 256 + trail; 0 where
// the pair is no character.
extern const char16_t kDecodeDouble[128 * 256];
// Unicode (BMP) -> CP932: a byte 0x80..0xFF or a double-byte code lead << 8 |
// trail, in the form Windows writes; 0 where CP932 has no form. Characters
// below 0x80 are not in it: they are their own byte.
extern const std::uint16_t kEncode[0x10000];
// JIS X 0212 (row - 1) * 94 + (cell - 1) -> CP932 code, 0 where none.
extern const std::uint16_t kJis0212[94 * 94];

constexpr bool IsLead(unsigned char b) {
    return (b >= 0x81 && b <= 0x9f) || (b >= 0xe0 && b <= 0xfc);
}

inline char16_t DecodePair(unsigned char lead, unsigned char trail) {
    return lead >= 0x80 ? kDecodeDouble[(lead - 0x80) * 256 + trail] : char16_t{0};
}

// The CP932 code of a character at or above 0x80, 0 when there is none.
inline std::uint16_t CodeOf(char32_t c) { return c < 0x10000 ? kEncode[c] : std::uint16_t{0}; }

// Appends a code from kEncode / kJis0212 (one byte when below 0x100) at out;
// returns the position behind it.
inline char* PutCode(char* out, std::uint16_t code) {
    if (code >= 0x100) *out++ = static_cast<char>(code >> 8);
    *out++ = static_cast<char>(code & 0xff);
    return out;
}

}  // namespace scrivette::cp932::tables
