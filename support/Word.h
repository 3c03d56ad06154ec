#pragma once
// Eight bytes at a time: the scans and hashes over mail text read their
// input as 64-bit words, from any address.
#include <cstdint>
#include <cstring>

namespace scrivette {

inline std::uint64_t Load8(const char* bytes) {
    std::uint64_t word = 0;
    std::memcpy(&word, bytes, sizeof word);
    return word;
}

}  // namespace scrivette
