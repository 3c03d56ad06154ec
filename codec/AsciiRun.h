#pragma once
// The end of a run of ASCII bytes, read eight bytes at a time: mails are
// mostly ASCII, and the converters copy such runs whole.
#include <cstdint>
#include <cstring>

namespace scrivette {

inline const unsigned char* AsciiRunEnd(const unsigned char* p, const unsigned char* end) {
    while (end - p >= 8) {
        std::uint64_t word;
        std::memcpy(&word, p, 8);
        if (word & 0x8080808080808080u) break;
        p += 8;
    }
    while (p < end && *p < 0x80) ++p;
    return p;
}

}  // namespace scrivette
