// The reader of the best-fit table's data file takes any text: it returns
// entries in strictly ascending code point order, each a Unicode scalar with
// a short replacement, or throws its own error; nothing else. The lookup of
// the built table gives for each of its characters the bytes of a text
// whose characters CP932 has.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "codec/BestFit.h"
#include "codec/BestFitFile.h"
#include "codec/Cp932.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    try {
        const auto entries = scrivette::cp932::ParseBestFitFile(text);
        for (std::size_t i = 0; i < entries.size(); ++i) {
            const auto& e = entries[i];
            if (e.from > 0x10ffff || (e.from >= 0xd800 && e.from <= 0xdfff)) std::abort();
            if (e.to.size() > 16) std::abort();
            if (i > 0 && entries[i - 1].from >= e.from) std::abort();
        }
    } catch (const scrivette::cp932::BestFitFileError&) {
    }
    // The lookup, for the code points the input spells in pairs of bytes.
    for (std::size_t i = 0; i + 1 < size; i += 2) {
        const char32_t c = char32_t{data[i]} << 8 | data[i + 1];
        if (const auto fit = scrivette::cp932::BestFit(c)) {
            if (fit->size() > 16) std::abort();
            const std::u32string back = scrivette::cp932::Decode(*fit);
            for (char32_t d : back)
                if (d >= scrivette::cp932::kEscapeBase + 0x80 &&
                    d <= scrivette::cp932::kEscapeBase + 0xff)
                    std::abort();  // a byte that is no CP932 character
        }
    }
    return 0;
}
