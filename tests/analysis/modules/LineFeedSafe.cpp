// A stand-in conversion module that takes LF lines: copies its input,
// turning "#" into CR, and counts its calls and the inputs that had a CR.
#include <cstddef>
#include <cstdint>
#include <cstring>

extern "C" {

int fake_calls = 0;
int fake_inputs_with_cr = 0;

void SetNkfOption(int32_t) {}
int IsNkfLineFeedSafe() { return 1; }

void NkfConvert(char* out, const char* in) {
    ++fake_calls;
    const std::size_t n = std::strlen(in);
    if (std::strchr(in, '\r') != nullptr) ++fake_inputs_with_cr;
    for (std::size_t i = 0; i < n; ++i) out[i] = in[i] == '#' ? '\r' : in[i];
    out[n] = '\0';
}
}
