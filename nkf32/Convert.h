#pragma once
// The conversion behind NkfConvert: detect the coding of a text, decode its
// MIME encoded words and write it as CP932.
#include <cstddef>
#include <string_view>

namespace scrivette::nkf {

// Writes the converted text and a closing NUL into out, never more than
// capacity bytes in all. When the result does not fit, writes the input
// unchanged instead (when that fits). Returns the length written without the
// NUL; with capacity 0 writes nothing and returns 0.
std::size_t Convert(std::string_view in, char* out, std::size_t capacity);

}  // namespace scrivette::nkf
