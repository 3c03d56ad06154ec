// StrToInt either gives the integer whose decimal form the text is, or
// raises a ConvertError.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "support/Errors.h"
#include "support/Runtime.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    try {
        const int32_t value = scrivette::StrToInt(text);
        const std::string back = scrivette::IntToStr(value);
        // Indexing an empty string at 0 gives its closing NUL, so no length check is needed.
        std::string plain = text[0] == '+' ? text.substr(1) : text;
        const bool negative = !plain.empty() && plain[0] == '-';
        std::string digits = plain.substr(negative ? 1 : 0);
        // Drops leading zeros but keeps the last digit: "007" becomes "7"; in "000" the search
        // gives npos, so the minimum is 2 and "0" stays.
        digits.erase(0, std::min(digits.find_first_not_of('0'), digits.size() - 1));
        // Zero carries no sign, so "-0" is expected back as "0".
        const std::string expected = (negative && digits != "0" ? "-" : "") + digits;
        if (back != expected) std::abort();
    } catch (const scrivette::ConvertError&) {
    }
    return 0;
}
