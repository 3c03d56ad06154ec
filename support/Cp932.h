#pragma once
// The one CP932 <-> Unicode codec of Scrivette, used at every boundary
// (widgets, terminal, file-system names). Decoding is lossless: a byte that
// is not part of a valid CP932 character becomes U+DC00 + byte (0x80..0xFF
// give U+DC80..U+DCFF), and encoding turns those code points back into the
// byte. Encoding writes "〓" (0x81 0xAC) for a character with no CP932 form.
#include <optional>
#include <string>
#include <string_view>

namespace scrivette::cp932 {

constexpr char32_t kEscapeBase = 0xDC00;
constexpr std::string_view kGeta = "\x81\xac";  // 〓

std::u32string Decode(std::string_view bytes);
std::string Encode(std::u32string_view text);

// UTF-8 for display: invalid bytes become U+FFFD.
std::string ToUtf8(std::string_view bytes);
// UTF-8 in: a character with no CP932 form, or a malformed UTF-8 sequence,
// becomes "〓".
std::string FromUtf8(std::string_view utf8);

// Exact conversions for names: nullopt when a byte or character has no form
// on the other side.
std::optional<std::string> ToUtf8Strict(std::string_view bytes);
std::optional<std::string> FromUtf8Strict(std::string_view utf8);

}  // namespace scrivette::cp932
