#pragma once
// The conversion behind NkfConvert: detect the coding of a text, decode its
// MIME encoded words and write it as CP932.
#include <cstddef>
#include <optional>
#include <string_view>

#include "nkf32/Coding.h"

namespace scrivette::nkf {

// What a conversion could not write as it was: characters written as "〓"
// (no CP932 form, or bytes that are no character of the coding; not those
// that were "〓" already) and characters written through the best-fit table,
// with the first few of each.
struct LossReport {
    // A lost byte that was no character: kInvalidByte + the byte.
    static constexpr char32_t kInvalidByte = 0x110000;
    static constexpr std::size_t kKept = 8;
    struct Loss {
        std::size_t offset;  // of its "〓" in the output
        char32_t what;       // the character, or kInvalidByte + byte
    };

    // An approximated character: where its replacement starts in the output
    // (where it was dropped, for a combining mark that composed with
    // nothing), and the character.
    struct Approximation {
        std::size_t offset;
        char32_t what;
    };

    std::size_t lost = 0;
    std::size_t approximated = 0;
    Loss first[kKept] = {};
    std::size_t kept = 0;
    Approximation firstApproximated[kKept] = {};
    std::size_t keptApproximated = 0;
};

// Writes the converted text and a closing NUL into out, never more than
// capacity bytes in all. When the result does not fit, writes the input
// unchanged instead (when that fits), which loses nothing. Returns the
// length written without the NUL; with capacity 0 writes nothing and returns
// 0. known: the input's coding when the caller knows it (the text is then
// not detected). report, when given, receives what was lost.
std::size_t Convert(std::string_view in, char* out, std::size_t capacity,
                    std::optional<Coding> known = std::nullopt, LossReport* report = nullptr);

}  // namespace scrivette::nkf
