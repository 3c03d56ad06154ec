// A stand-in conversion module: turns "_" into spaces, and for an input
// that starts with "FILL" fills the whole promised buffer without a NUL.
#include <cstddef>
#include <cstdint>
#include <cstring>

extern "C" {

int32_t fake_option = 0;
int fake_calls = 0;

void SetNkfOption(int32_t option) { fake_option = option; }

void NkfConvert(char* out, const char* in) {
    ++fake_calls;
    const std::size_t n = std::strlen(in);
    if (std::strncmp(in, "FILL", 4) == 0) {
        std::memset(out, 'x', 2 * n);
        return;
    }
    for (std::size_t i = 0; i < n; ++i) out[i] = in[i] == '_' ? ' ' : in[i];
    out[n] = '\0';
}
}
