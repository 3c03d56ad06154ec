// The CP932 codec loses no byte: decoding then encoding gives the input back
// (a code CP932 has twice comes back in the form Windows writes, which
// decodes to the same character), and the UTF-8 it writes is always valid.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "support/Cp932.h"

namespace {

bool ValidUtf8(const std::string& s) {
    // Checked here rather than with the codec's own UTF-8 reader.
    for (std::size_t i = 0; i < s.size();) {
        const unsigned char b = static_cast<unsigned char>(s[i]);
        std::size_t n = b < 0x80 ? 1 : b >= 0xc2 && b <= 0xdf ? 2 : b >= 0xe0 && b <= 0xef ? 3 : b >= 0xf0 && b <= 0xf4 ? 4 : 0;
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

    const std::u32string text = Decode(bytes);
    const std::string back = Encode(text);
    if (back.size() != bytes.size() || Decode(back) != text || Encode(Decode(back)) != back) std::abort();

    const std::string utf8 = ToUtf8(bytes);
    if (!ValidUtf8(utf8)) std::abort();
    if (const auto strict = ToUtf8Strict(bytes); strict && *strict != utf8) std::abort();

    // Whatever UTF-8 comes in, what goes out is valid CP932.
    if (!ToUtf8Strict(FromUtf8(bytes))) std::abort();
    if (const auto name = FromUtf8Strict(bytes); name && ToUtf8Strict(*name) != bytes) std::abort();
    return 0;
}
