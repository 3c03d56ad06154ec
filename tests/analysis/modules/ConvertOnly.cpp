// A conversion module that lacks SetNkfOption.
#include <cstring>

extern "C" {

int fake_calls = 0;

void NkfConvert(char* out, const char* in) {
    ++fake_calls;
    std::strcpy(out, "CALLED");
    (void)in;
}
}
