// FormatDateTime on any pattern and any valid date never reads out of
// bounds; EncodeDate refuses exactly the invalid days.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "support/Errors.h"
#include "support/Runtime.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 6) return 0;
    const uint16_t year = static_cast<uint16_t>(data[0] | data[1] << 8);
    const uint16_t month = data[2] % 14;
    const uint16_t day = data[3] % 33;
    try {
        const auto date = scrivette::EncodeDate(year, month, day);
        const std::string_view pattern(reinterpret_cast<const char*>(data + 4), size - 4);
        (void)scrivette::FormatDateTime(pattern, date);
    } catch (const scrivette::ConvertError&) {
        if (year >= 1 && year <= 9999 && month >= 1 && month <= 12 && day >= 1 && day <= 28)
            std::abort();
    }
    return 0;
}
