// The conversion module never writes past the buffer the caller gives it
// (exactly twice the input's length, allocated to the byte so that the
// address sanitizer sees an overrun), and the bounded result is the result
// into an unbounded buffer whenever that fits, else the input unchanged.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "nkf32/Convert.h"
#include "nkf32/nkf32.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string in(reinterpret_cast<const char*>(data), size);
    in.resize(std::strlen(in.c_str()));  // the entry reads up to the first NUL
    const std::size_t capacity = 2 * in.size();

    const std::unique_ptr<char[]> exact(new char[capacity]);
    SetNkfOption(109);
    NkfConvert(exact.get(), in.c_str());
    if (in.empty()) return 0;

    std::vector<char> big(4 * in.size() + 16);
    const std::size_t length = scrivette::nkf::Convert(in, big.data(), big.size());
    if (std::memchr(big.data(), '\0', length) || big[length] != '\0') std::abort();

    const std::size_t bounded = ::strnlen(exact.get(), capacity);
    if (bounded == capacity) std::abort();  // no closing NUL
    const std::string expected = length < capacity ? std::string(big.data(), length) : in;
    if (std::string(exact.get(), bounded) != expected) std::abort();
    return 0;
}
