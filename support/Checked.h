#pragma once
// Checked integer arithmetic: every overflow raises an OverflowError.
#include <concepts>
#include <string>

#include "support/Errors.h"

namespace scrivette {

template <std::integral T>
T CheckedAdd(T a, T b) {
    T r;
    if (__builtin_add_overflow(a, b, &r))
        throw OverflowError("Integer overflow: " + std::to_string(a) + " + " + std::to_string(b));
    return r;
}

template <std::integral T>
T CheckedSub(T a, T b) {
    T r;
    if (__builtin_sub_overflow(a, b, &r))
        throw OverflowError("Integer overflow: " + std::to_string(a) + " - " + std::to_string(b));
    return r;
}

template <std::integral T>
T CheckedMul(T a, T b) {
    T r;
    if (__builtin_mul_overflow(a, b, &r))
        throw OverflowError("Integer overflow: " + std::to_string(a) + " * " + std::to_string(b));
    return r;
}

// Stores v into the narrower type To, or raises a RangeError.
template <std::integral To, std::integral From>
To CheckedNarrow(From v) {
    To r;
    if (__builtin_add_overflow(v, From{0}, &r))
        throw RangeError("Range check error: " + std::to_string(v));
    return r;
}

}  // namespace scrivette
