#include "nkf32/nkf32.h"

#include <cstring>
#include <optional>

#include "nkf32/Coding.h"
#include "nkf32/Convert.h"

namespace {
// The coding the caller gave for the next conversion.
std::optional<scrivette::nkf::Coding> gKnownCoding;
// What the last conversion lost.
scrivette::nkf::LossReport gLoss;
}  // namespace

extern "C" {

// 109 ('m'): detect the coding, decode MIME words, write CP932. It is the one
// option of this module; the conversion is the same whatever was set.
NKF32_EXPORT void SetNkfOption(int32_t /*option*/) {}

// The caller's buffer holds 2 * strlen(in) bytes: nothing at all for an
// empty input.
NKF32_EXPORT void NkfConvert(char* out, const char* in) {
    const std::optional<scrivette::nkf::Coding> known = gKnownCoding;
    gKnownCoding.reset();
    gLoss = scrivette::nkf::LossReport{};
    if (out == nullptr || in == nullptr) return;
    const std::size_t length = std::strlen(in);
    if (length == 0 || length > SIZE_MAX / 2) return;
    scrivette::nkf::Convert(std::string_view(in, length), out, 2 * length, known, &gLoss);
}

NKF32_EXPORT void SetNkfInputCharset(const char* charset) {
    gKnownCoding.reset();
    if (charset != nullptr && std::strlen(charset) <= 64)
        gKnownCoding = scrivette::nkf::CodingOfCharset(charset);
}

// The decoders treat CR and LF alike (both end a line and its shift
// state), and a folded MIME word may fold at either.
NKF32_EXPORT int IsNkfLineFeedSafe(void) { return 1; }

NKF32_EXPORT void GetNkfLossCounts(int64_t* lost, int64_t* approximated) {
    if (lost) *lost = static_cast<int64_t>(gLoss.lost);
    if (approximated) *approximated = static_cast<int64_t>(gLoss.approximated);
}

NKF32_EXPORT int32_t GetNkfLoss(int32_t index, int64_t* offset, uint32_t* character) {
    if (index < 0 || static_cast<std::size_t>(index) >= gLoss.kept) return 0;
    const auto& loss = gLoss.first[index];
    if (offset) *offset = static_cast<int64_t>(loss.offset);
    if (character) *character = static_cast<uint32_t>(loss.what);
    return 1;
}

NKF32_EXPORT int32_t GetNkfApproximation(int32_t index, int64_t* offset, uint32_t* character) {
    if (index < 0 || static_cast<std::size_t>(index) >= gLoss.keptApproximated) return 0;
    const auto& approximation = gLoss.firstApproximated[index];
    if (offset) *offset = static_cast<int64_t>(approximation.offset);
    if (character) *character = static_cast<uint32_t>(approximation.what);
    return 1;
}

}  // extern "C"
