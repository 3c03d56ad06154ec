#pragma once
// The one CP932 <-> Unicode codec of Scrivette, used at every boundary
// (widgets, terminal, file-system names). Decoding is lossless: a byte that
// is not part of a valid CP932 character becomes U+DC00 + byte (0x80..0xFF
// give U+DC80..U+DCFF), and encoding turns those code points back into the
// byte. Encoding writes "〓" (0x81 0xAC) for a character with no CP932 form.
//
// Where CP932 encodes a character twice (NEC row 13, the IBM extension and
// the NEC-selected IBM rows 0xED/0xEE), encoding writes the form Windows
// writes, so those few codes come back in that form; every other byte string
// x gives Encode(Decode(x)) == x. Encoding also takes the characters of the
// JIS-style Unicode tables onto the CP932 code of the same JIS character
// (U+301C WAVE DASH -> 0x8160, U+2016, U+2212, U+00A2, U+00A3, U+00AC,
// U+2014), and the JIS X 0201 Roman characters U+00A5 YEN SIGN and U+203E
// OVERLINE onto 0x5C and 0x7E, the bytes they stand on in a Shift_JIS text.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace scrivette::cp932 {

constexpr char32_t kEscapeBase = 0xDC00;
constexpr std::string_view kGeta = "\x81\xac";  // 〓

std::u32string Decode(std::string_view bytes);
// The same decoding straight into UTF-16 (every character CP932 decodes to,
// escapes included, is a single unit): writes at most bytes.size() units to
// out and returns how many.
std::size_t DecodeUtf16(std::string_view bytes, char16_t* out);
std::string Encode(std::u32string_view text);

// Appends the UTF-8 form of one code point.
void AppendUtf8(std::string& out, char32_t c);

// UTF-8 for display: invalid bytes become U+FFFD.
std::string ToUtf8(std::string_view bytes);
// UTF-8 in: a character with no CP932 form, or a malformed UTF-8 sequence,
// becomes "〓".
std::string FromUtf8(std::string_view utf8);

// How many characters a conversion into CP932 wrote as "〓" (no form, or
// malformed input) and how many it wrote through the best-fit table.
struct LossCounts {
    std::size_t lost = 0;
    std::size_t approximated = 0;
    // The first lost characters: the offset of their "〓" in the output and
    // the character (U+FFFD for a malformed sequence).
    struct Lost {
        std::size_t offset;
        char32_t what;
    };
    static constexpr std::size_t kKept = 16;
    std::vector<Lost> first;
    // The first approximated characters: the offset in the output where
    // their replacement starts (where a dropped one was), and the character.
    std::vector<Lost> firstApproximated;
};

// UTF-8 in, straight to CP932, for text from outside (the clipboard): a
// character with no CP932 form takes its best-fit replacement (BestFit.h),
// a combining mark composes with its base or is dropped behind it, and the
// rest, malformed sequences included, becomes "〓".
std::string FromUtf8BestFit(std::string_view utf8, LossCounts* counts = nullptr);
// The same, appended to out (the offsets of the losses are in out).
void AppendUtf8BestFit(std::string& out, std::string_view utf8, LossCounts* counts = nullptr);
// The same one character at a time, without the run of kana and kanji
// taken whole: what the tests hold the quick form to.
void AppendUtf8BestFitCarefully(std::string& out, std::string_view utf8,
                                LossCounts* counts = nullptr);

// Exact conversions for names: nullopt when a byte or character has no form
// on the other side. FromUtf8Strict takes only characters that CP932 decodes
// back to themselves (not U+301C and the other JIS-style ones), so a name
// converted both ways is the same name, never a different file.
std::optional<std::string> ToUtf8Strict(std::string_view bytes);
std::optional<std::string> FromUtf8Strict(std::string_view utf8);

}  // namespace scrivette::cp932
