#include "analysis/ConversionLoss.h"

#include <algorithm>
#include <cstring>
#include <iterator>

namespace scrivette {

namespace {

// The most losses a module is asked for.
constexpr int32_t kAskedLosses = 16;

std::int64_t LineAt(std::string_view text, std::size_t offset, std::size_t& from,
                    std::int64_t& line) {
    const std::size_t to = std::min(offset, text.size());
    while (from < to) {
        const void* lf = std::memchr(text.data() + from, '\n', to - from);
        if (!lf) break;
        from = static_cast<std::size_t>(static_cast<const char*>(lf) - text.data()) + 1;
        ++line;
    }
    from = std::max(from, to);
    return line;
}

}  // namespace

void ConversionLoss::DropFirstLines(std::int64_t count) {
    for (LostCharacter& c : first) c.line -= count;
    first.erase(std::remove_if(first.begin(), first.end(),
                               [](const LostCharacter& c) { return c.line < 1; }),
                first.end());
}

void ConversionLoss::Add(const ConversionLoss& earlier) {
    if (!known || !earlier.known) return;  // a total is only as known as its parts
    lost += earlier.lost;
    approximated += earlier.approximated;
    std::vector<LostCharacter> merged;
    std::merge(earlier.first.begin(), earlier.first.end(), first.begin(), first.end(),
               std::back_inserter(merged),
               [](const LostCharacter& a, const LostCharacter& b) { return a.line < b.line; });
    merged.resize(std::min<std::size_t>(merged.size(), kAskedLosses));
    first = std::move(merged);
}

ConversionLoss LossOfText(const cp932::LossCounts& counts, std::string_view text) {
    ConversionLoss report;
    report.known = true;
    report.lost = static_cast<std::int64_t>(counts.lost);
    report.approximated = static_cast<std::int64_t>(counts.approximated);
    std::size_t scanned = 0;
    std::int64_t line = 1;
    for (const cp932::LossCounts::Lost& c : counts.first)
        report.first.push_back({LineAt(text, c.offset, scanned, line), c.what});
    return report;
}

ConversionLoss ReadConversionLoss(GetNkfLossCountsFn* counts, GetNkfLossFn* loss,
                                  std::string_view output) {
    ConversionLoss report;
    if (!counts) return report;
    int64_t lost = 0, approximated = 0;
    counts(&lost, &approximated);
    report.known = true;
    report.lost = std::max<int64_t>(lost, 0);
    report.approximated = std::max<int64_t>(approximated, 0);
    if (!loss) return report;
    std::size_t scanned = 0;
    std::int64_t line = 1;
    int64_t last = 0;
    for (int32_t i = 0; i < kAskedLosses; ++i) {
        int64_t offset = 0;
        uint32_t what = 0;
        if (loss(i, &offset, &what) != 1) break;
        if (offset < last || static_cast<uint64_t>(offset) > output.size()) break;
        last = offset;
        report.first.push_back(
            {LineAt(output, static_cast<std::size_t>(offset), scanned, line), char32_t{what}});
    }
    return report;
}

}  // namespace scrivette
