#pragma once
// Cutting one fuzz input into several arguments.
#include <string_view>

// The part of rest up to its next NUL byte, taken off rest; fallback when no
// NUL is left.
inline std::string_view NextPart(std::string_view& rest, std::string_view fallback) {
    const std::size_t nul = rest.find('\0');
    if (nul == std::string_view::npos) return fallback;
    const std::string_view part = rest.substr(0, nul);
    rest.remove_prefix(nul + 1);
    return part;
}
