// A stand-in conversion module from before the approximations were named:
// copies its input and reports each "?" as a lost character and each "~" as
// an approximated one, by count only.
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace {
int64_t gLost = 0, gApproximated = 0;
int64_t gFirstLoss = -1;
}  // namespace

extern "C" {

void SetNkfOption(int32_t) {}

void NkfConvert(char* out, const char* in) {
    const std::size_t n = std::strlen(in);
    gLost = gApproximated = 0;
    gFirstLoss = -1;
    for (std::size_t i = 0; i < n; ++i) {
        if (in[i] == '?' && gLost++ == 0) gFirstLoss = static_cast<int64_t>(i);
        if (in[i] == '~') ++gApproximated;
    }
    std::memcpy(out, in, n + 1);
}

void GetNkfLossCounts(int64_t* lost, int64_t* approximated) {
    *lost = gLost;
    *approximated = gApproximated;
}

int32_t GetNkfLoss(int32_t index, int64_t* offset, uint32_t* character) {
    if (index != 0 || gFirstLoss < 0) return 0;
    *offset = gFirstLoss;
    *character = 0x1f600;
    return 1;
}
}
