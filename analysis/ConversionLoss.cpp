/*
 * Turns byte offsets of characters that CP932 could not hold into line numbers, and keeps them
 * with the total counts in a ConversionLoss. The figures come either from the encoder's own counts
 * for a text or from the module's entry functions for its output. Both paths walk the text once
 * per list with a shared cursor, so offsets have to ascend. Reports can then be shifted when
 * leading lines go, or merged with those of an earlier step.
 */
#include "analysis/ConversionLoss.h"

#include <algorithm>
#include <cstring>
#include <iterator>

#include "codec/BestFit.h"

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
    // Without a further line feed the loop stops early; this skips the bytes already searched.
    from = std::max(from, to);
    return line;
}

// What an approximated character became: nothing for a combining mark that
// composed with nothing, the best-fit table's form, or else the code it
// stands in for.
std::string Replacement(char32_t c) {
    if (cp932::IsCombiningMark(c)) return {};
    if (const auto fit = cp932::BestFit(c)) return std::string(*fit);
    return cp932::Encode(std::u32string_view(&c, 1));
}

template <typename TCharacter>
void DropLines(std::vector<TCharacter>& characters, std::int64_t count) {
    for (TCharacter& c : characters) c.line -= count;
    characters.erase(std::remove_if(characters.begin(), characters.end(),
                                    [](const TCharacter& c) { return c.line < 1; }),
                     characters.end());
}

// The characters of both, in line order, the earlier ones first on a line.
template <typename TCharacter>
std::vector<TCharacter> Merged(const std::vector<TCharacter>& earlier,
                               const std::vector<TCharacter>& later) {
    std::vector<TCharacter> merged;
    // Both inputs must already be sorted by line; on equal lines std::merge takes from the first
    // range first.
    std::merge(earlier.begin(), earlier.end(), later.begin(), later.end(),
               std::back_inserter(merged),
               [](const TCharacter& a, const TCharacter& b) { return a.line < b.line; });
    merged.resize(std::min<std::size_t>(merged.size(), kAskedLosses));
    return merged;
}

// Calls add(line, character) for each of the first characters entry names,
// as long as their offsets lie inside output in order.
template <typename TAdd>
void ReadCharacters(GetNkfLossFn* entry, std::string_view output, TAdd add) {
    if (!entry) return;
    std::size_t scanned = 0;
    std::int64_t line = 1;
    int64_t last = 0;
    for (int32_t i = 0; i < kAskedLosses; ++i) {
        int64_t offset = 0;
        uint32_t what = 0;
        if (entry(i, &offset, &what) != 1) break;
        // last starts at 0, so this also stops at a negative offset before the cast could make it
        // huge. An offset equal to the size is accepted.
        if (offset < last || static_cast<uint64_t>(offset) > output.size()) break;
        last = offset;
        add(LineAt(output, static_cast<std::size_t>(offset), scanned, line), char32_t{what});
    }
}

}  // namespace

void ConversionLoss::DropFirstLines(std::int64_t count) {
    // Only the listed characters change; the totals lost and approximated still count those in the
    // removed lines.
    DropLines(first, count);
    DropLines(firstApproximated, count);
}

void ConversionLoss::Add(const ConversionLoss& earlier) {
    if (!known || !earlier.known) return;  // a total is only as known as its parts
    lost += earlier.lost;
    approximated += earlier.approximated;
    first = Merged(earlier.first, first);
    firstApproximated = Merged(earlier.firstApproximated, firstApproximated);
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
    // The second list starts again from the top of the text, so the cursor must too, or its lines
    // would continue from the first list's last one.
    scanned = 0;
    line = 1;
    for (const cp932::LossCounts::Lost& c : counts.firstApproximated)
        report.firstApproximated.push_back(
            {LineAt(text, c.offset, scanned, line), c.what, Replacement(c.what)});
    return report;
}

ConversionLoss ReadConversionLoss(GetNkfLossCountsFn* counts, GetNkfLossFn* loss,
                                  std::string_view output, GetNkfApproximationFn* approximation) {
    ConversionLoss report;
    // Without the counts the report stays unknown and empty, even if the other entries exist.
    if (!counts) return report;
    int64_t lost = 0, approximated = 0;
    counts(&lost, &approximated);
    report.known = true;
    // A negative count from the module is taken as 0.
    report.lost = std::max<int64_t>(lost, 0);
    report.approximated = std::max<int64_t>(approximated, 0);
    ReadCharacters(loss, output, [&](std::int64_t line, char32_t what) {
        report.first.push_back({line, what});
    });
    ReadCharacters(approximation, output, [&](std::int64_t line, char32_t what) {
        report.firstApproximated.push_back({line, what, Replacement(what)});
    });
    return report;
}

}  // namespace scrivette
