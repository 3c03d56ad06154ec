// SplitFields with the date parser's separator and quote, and with the two
// bytes the input begins with: it never fails, no field is longer than the
// text, the fields hold no more bytes than the text, and a text without
// quotes or lead bytes splits exactly at its separators.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "support/LineList.h"
#include "support/Strings.h"

namespace {

void Check(std::string_view text, char separator, char quote) {
    scrivette::LineList fields;
    scrivette::SplitFields(text, separator, quote, fields);
    std::size_t bytes = 0;
    for (const auto& field : fields) {
        if (field.size() > text.size()) std::abort();
        bytes += field.size();
    }
    if (bytes + (fields.Count() > 0 ? fields.Count() - 1 : 0) > text.size()) std::abort();
    if (text.empty() != fields.Empty()) std::abort();

    bool plain = true;
    for (char c : text)
        if (c == quote || scrivette::IsLeadByte(static_cast<unsigned char>(c))) plain = false;
    if (!plain) return;
    std::string joined;
    for (std::string_view field : fields) {
        joined += field;
        joined += separator;
    }
    if (!text.empty() && text.back() != separator) joined.pop_back();
    if (joined != text) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    Check(text, ' ', '"');
    if (size >= 2) Check(text.substr(2), text[0], text[1]);
    return 0;
}
