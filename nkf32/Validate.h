#pragma once
// What counts as a valid character in each 8-bit coding: shared by the
// detection and by the decoders, so that both judge a text alike.
#include "codec/Cp932Tables.h"

namespace scrivette::nkf {

// A validator steps over one character at p and returns the position behind
// it, or nullptr when the bytes there are no character of its coding.
using Byte = const unsigned char*;

inline Byte StepShiftJis(Byte p, Byte end) {
    const unsigned char b = *p;
    if (b < 0x80) return p + 1;
    if (cp932::tables::IsLead(b))
        return end - p >= 2 && cp932::tables::DecodePair(b, p[1]) ? p + 2 : nullptr;
    return cp932::tables::kDecodeSingle[b - 0x80] ? p + 1 : nullptr;
}

inline bool EucByte(unsigned char b) { return b >= 0xa1 && b <= 0xfe; }

inline Byte StepEucJp(Byte p, Byte end) {
    const unsigned char b = *p;
    if (b < 0x80) return p + 1;
    if (b == 0x8e) return end - p >= 2 && p[1] >= 0xa1 && p[1] <= 0xdf ? p + 2 : nullptr;
    if (b == 0x8f) return end - p >= 3 && EucByte(p[1]) && EucByte(p[2]) ? p + 3 : nullptr;
    // JIS X 0208 leaves rows 9 to 12, 14 and 15 empty (row 13 holds the NEC
    // specials): those leads are far likelier Shift_JIS half-width katakana.
    if (!EucByte(b) || (b >= 0xa9 && b <= 0xaf && b != 0xad)) return nullptr;
    return end - p >= 2 && EucByte(p[1]) ? p + 2 : nullptr;
}

inline Byte StepUtf8(Byte p, Byte end) {
    const unsigned char b = *p;
    if (b < 0x80) return p + 1;
    int more;
    unsigned char lo = 0x80, hi = 0xbf;
    if (b >= 0xc2 && b <= 0xdf) {
        more = 1;
    } else if (b >= 0xe0 && b <= 0xef) {
        more = 2;
        if (b == 0xe0) lo = 0xa0;
        if (b == 0xed) hi = 0x9f;
    } else if (b >= 0xf0 && b <= 0xf4) {
        more = 3;
        if (b == 0xf0) lo = 0x90;
        if (b == 0xf4) hi = 0x8f;
    } else {
        return nullptr;
    }
    if (end - p <= more || p[1] < lo || p[1] > hi) return nullptr;
    for (int i = 2; i <= more; ++i)
        if ((p[i] & 0xc0) != 0x80) return nullptr;
    return p + 1 + more;
}

// Behind the malformed UTF-8 sequence at p: its first byte and the
// continuation bytes its lead byte promises, as far as they go.
inline Byte SkipMalformedUtf8(Byte p, Byte end) {
    const unsigned char b = *p;
    const int more = b >= 0xc2 && b <= 0xdf   ? 1
                     : b >= 0xe0 && b <= 0xef ? 2
                     : b >= 0xf0 && b <= 0xf4 ? 3
                                              : 0;
    Byte q = p + 1;
    for (int i = 0; i < more && q < end && (*q & 0xc0) == 0x80; ++i) ++q;
    return q;
}

}  // namespace scrivette::nkf
