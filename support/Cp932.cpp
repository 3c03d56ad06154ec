// Placeholder until the table-driven codec lands: ASCII only.
#include "support/Cp932.h"

namespace scrivette::cp932 {

namespace {
bool Ascii(std::string_view s) {
    // Reading each byte as unsigned char matters: where plain char is signed, bytes from 0x80 up
    // would be negative and pass as ASCII.
    for (unsigned char c : s)
        if (c >= 0x80) return false;
    return true;
}
}  // namespace

std::u32string Decode(std::string_view bytes) {
    std::u32string out;
    // A double-byte character becomes two escapes, so 0x81 0xAC gives U+DC81 U+DCAC, and Encode
    // restores both bytes.
    for (unsigned char c : bytes) out += c < 0x80 ? char32_t{c} : kEscapeBase + c;
    return out;
}
std::string Encode(std::u32string_view text) {
    std::string out;
    for (char32_t c : text) {
        // The escape range below starts at 0x80 because Decode never escapes ASCII; U+DC41
        // therefore ends up as kGeta.
        if (c < 0x80) out += static_cast<char>(c);
        else if (c >= kEscapeBase + 0x80 && c <= kEscapeBase + 0xff) out += static_cast<char>(c - kEscapeBase);
        else out += kGeta;
    }
    return out;
}
std::string ToUtf8(std::string_view bytes) { return std::string(bytes); }
std::string FromUtf8(std::string_view utf8) { return std::string(utf8); }
std::optional<std::string> ToUtf8Strict(std::string_view bytes) {
    if (!Ascii(bytes)) return std::nullopt;
    return std::string(bytes);
}
std::optional<std::string> FromUtf8Strict(std::string_view utf8) {
    if (!Ascii(utf8)) return std::nullopt;
    return std::string(utf8);
}

}  // namespace scrivette::cp932
