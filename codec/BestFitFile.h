#pragma once
// Reads the best-fit table's data file (bestfit.txt): one mapping a line,
// U+XXXX followed by the replacement as quoted UTF-8 text, "#" comments and
// blank lines ignored. Used at build time by the table generator.
#include <cstddef>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace scrivette::cp932 {

struct BestFitEntry {
    char32_t from;
    std::string to;  // UTF-8, possibly empty
};

// A line that is not of that form, a code point outside Unicode or given
// twice: the line's number and what is wrong.
class BestFitFileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The entries in code point order.
std::vector<BestFitEntry> ParseBestFitFile(std::string_view text);

}  // namespace scrivette::cp932
