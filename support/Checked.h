#pragma once
// Checked integer arithmetic: every overflow raises an OverflowError.
#include <concepts>
#include <string>

#include "support/Errors.h"

namespace scrivette {

// The raising is kept out of line, so that the checks themselves are a few
// instructions that inline into the loops using them.
namespace checked {

template <std::integral T>
[[noreturn, gnu::cold, gnu::noinline]] void ThrowOverflow(T a, const char* op, T b) {
    throw OverflowError("Integer overflow: " + std::to_string(a) + op + std::to_string(b));
}

template <std::integral T>
[[noreturn, gnu::cold, gnu::noinline]] void ThrowRange(T v) {
    throw RangeError("Range check error: " + std::to_string(v));
}

}  // namespace checked

template <std::integral T>
T CheckedAdd(T a, T b) {
    T r;
    if (__builtin_add_overflow(a, b, &r)) [[unlikely]]
        checked::ThrowOverflow(a, " + ", b);
    return r;
}

template <std::integral T>
T CheckedMul(T a, T b) {
    T r;
    if (__builtin_mul_overflow(a, b, &r)) [[unlikely]]
        checked::ThrowOverflow(a, " * ", b);
    return r;
}

// Stores v into the narrower type To, or raises a RangeError.
template <std::integral To, std::integral From>
To CheckedNarrow(From v) {
    To r;
    if (__builtin_add_overflow(v, From{0}, &r)) [[unlikely]]
        checked::ThrowRange(v);
    return r;
}

}  // namespace scrivette
