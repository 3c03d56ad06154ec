#include "nkf32/nkf32.h"

#include <cstring>

#include "nkf32/Convert.h"

namespace {
// 109 ('m'): detect the coding, decode MIME words, write CP932. It is the one
// option of this module; the conversion is the same whatever was set.
int32_t gOption = 109;
}  // namespace

extern "C" {

NKF32_EXPORT void SetNkfOption(int32_t option) { gOption = option; }

// The caller's buffer holds 2 * strlen(in) bytes: nothing at all for an
// empty input.
NKF32_EXPORT void NkfConvert(char* out, const char* in) {
    if (out == nullptr || in == nullptr) return;
    const std::size_t length = std::strlen(in);
    if (length == 0 || length > SIZE_MAX / 2) return;
    scrivette::nkf::Convert(std::string_view(in, length), out, 2 * length);
}

}  // extern "C"
