// The CP932 codec loses no byte: decoding then encoding gives the input back
// (a code CP932 has twice comes back in the form Windows writes, another code
// of the same character), and the UTF-8 it writes is always valid.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "codec/Cp932.h"

namespace {

bool ValidUtf8(const std::string& s) {
    // Checked here rather than with the codec's own UTF-8 reader.
    for (std::size_t i = 0; i < s.size();) {
        const unsigned char b = static_cast<unsigned char>(s[i]);
        std::size_t n = b < 0x80                 ? 1
                        : b >= 0xc2 && b <= 0xdf ? 2
                        : b >= 0xe0 && b <= 0xef ? 3
                        : b >= 0xf0 && b <= 0xf4 ? 4
                                                 : 0;
        if (n == 0 || i + n > s.size()) return false;
        char32_t c = n == 1 ? b : b & (0x7f >> n);
        for (std::size_t k = 1; k < n; ++k) {
            const unsigned char t = static_cast<unsigned char>(s[i + k]);
            if ((t & 0xc0) != 0x80) return false;
            c = c << 6 | (t & 0x3f);
        }
        const char32_t min[] = {0, 0, 0x80, 0x800, 0x10000};
        if (c < min[n] || c > 0x10ffff || (c >= 0xd800 && c <= 0xdfff)) return false;
        i += n;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace scrivette::cp932;
    const std::string bytes(reinterpret_cast<const char*>(data), size);

    // Character by character: each encodes to the bytes it was decoded from,
    // or, for a code CP932 has twice, to another code of the same character.
    const std::u32string text = Decode(bytes);
    std::size_t at = 0;
    for (char32_t c : text) {
        const bool oneByte = c < 0x80 || (c >= kEscapeBase + 0x80 && c <= kEscapeBase + 0xff) ||
                             (c >= 0xff61 && c <= 0xff9f);
        const std::string from = bytes.substr(at, oneByte ? 1 : 2);
        at += from.size();
        const std::string to = Encode(std::u32string(1, c));
        if (to != from &&
            (oneByte || Decode(to) != std::u32string(1, c) || Decode(from) != std::u32string(1, c)))
            std::abort();
    }
    if (at != bytes.size() || Encode(text).size() != bytes.size()) std::abort();

    const std::string utf8 = ToUtf8(bytes);
    if (!ValidUtf8(utf8)) std::abort();
    if (const auto strict = ToUtf8Strict(bytes); strict && *strict != utf8) std::abort();

    // Whatever UTF-8 comes in, what goes out is valid CP932.
    if (!ToUtf8Strict(FromUtf8(bytes))) std::abort();
    if (const auto name = FromUtf8Strict(bytes); name && ToUtf8Strict(*name) != bytes) std::abort();
    return 0;
}
