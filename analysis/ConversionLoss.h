#pragma once
// What the last conversion of an analysis could not write as it was, as the
// conversion module reports it through its optional entries.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "codec/Cp932.h"

namespace scrivette {

// A character the conversion wrote as "〓".
struct LostCharacter {
    std::int64_t line;  // 1-based, in the memo
    // The character, or kInvalidByte + the byte for a byte that was none.
    char32_t what;
    static constexpr char32_t kInvalidByte = 0x110000;
};

// A character the conversion wrote through the best-fit table.
struct ApproximatedCharacter {
    std::int64_t line;   // 1-based, in the memo
    char32_t what;       // the character
    std::string became;  // its CP932 replacement; empty: it was dropped
};

struct ConversionLoss {
    bool known = false;  // false: the module reports nothing (no entry)
    std::int64_t lost = 0;
    std::int64_t approximated = 0;
    std::vector<LostCharacter> first;  // the first few, in text order
    // The first few approximated, in text order; none where the module does
    // not say which they are.
    std::vector<ApproximatedCharacter> firstApproximated;

    // The first count lines of the converted text were removed.
    void DropFirstLines(std::int64_t count);
    // Adds the losses of an earlier step (the window's encoding of a paste);
    // nothing when either is unknown.
    void Add(const ConversionLoss& earlier);
};

// The losses of encoding text into CP932 (a paste), by line of text.
ConversionLoss LossOfText(const cp932::LossCounts& counts, std::string_view text);

using GetNkfLossCountsFn = void(int64_t*, int64_t*);
using GetNkfLossFn = int32_t(int32_t, int64_t*, uint32_t*);
using GetNkfApproximationFn = int32_t(int32_t, int64_t*, uint32_t*);

// Reads the loss of the conversion that wrote output; any entry may be
// missing (null).
ConversionLoss ReadConversionLoss(GetNkfLossCountsFn* counts, GetNkfLossFn* loss,
                                  std::string_view output,
                                  GetNkfApproximationFn* approximation = nullptr);

}  // namespace scrivette
