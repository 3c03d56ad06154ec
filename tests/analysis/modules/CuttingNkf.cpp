// A stand-in conversion module that cuts the file named in fake_cut_file
// shorter, to fake_cut_to bytes, before it reads its input, as another
// program writing the file meanwhile would; then it copies the input.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstring>

extern "C" {

char fake_cut_file[4096] = "";
long fake_cut_to = 0;

void SetNkfOption(int32_t) {}
int IsNkfLineFeedSafe() { return 1; }  // so that it reads the file's own bytes

void NkfConvert(char* out, const char* in) {
    if (fake_cut_file[0] != '\0' && ::truncate(fake_cut_file, fake_cut_to) != 0) return;
    const std::size_t n = std::strlen(in);
    std::memcpy(out, in, n);
    out[n] = '\0';
}
}
