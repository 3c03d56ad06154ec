#pragma once
// The CP932 tables, generated at build time from the C library's iconv
// (gen_cp932_tables.cpp), and the small lookups the codec and the kanji
// conversion module share.
#include <cstddef>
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

// JIS X 0208 (row - 1) * 94 + (cell - 1) -> CP932 code, 0 where none: as
// ISO-2022-JP carries them (the NEC-selected rows 89-92 in the IBM form) and
// as EUC-JP carries them (rows 85-94 the user-defined area). Cells that JIS
// X 0208 leaves empty hold the JIS X 0213 character where CP932 has it.
extern const std::uint16_t kJisToCp932[94 * 94];
extern const std::uint16_t kEucToCp932[94 * 94];
// JIS X 0213 planes 1 and 2 (row - 1) * 94 + (cell - 1) -> CP932 code, 0
// where none.
extern const std::uint16_t kJis0213Plane1[94 * 94];
extern const std::uint16_t kJis0213Plane2[94 * 94];
// Bytes 0x80..0xFF of windows-1252 and KOI8-R as Unicode, 0 where none.
extern const char16_t kWindows1252[128];
extern const char16_t kKoi8R[128];
// GB2312 (row - 1) * 94 + (cell - 1) -> Unicode, 0 where none.
extern const char16_t kGb2312[94 * 94];
// The best-fit table (bestfit.txt): kBestFitCount characters in ascending
// order; the replacement of the i-th is kBestFitBytes from kBestFitStart[i]
// to kBestFitStart[i + 1] (CP932, possibly empty).
extern const std::size_t kBestFitCount;
extern const char16_t kBestFitFrom[];
extern const std::uint16_t kBestFitStart[];
extern const unsigned char kBestFitBytes[];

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
