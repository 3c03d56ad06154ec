#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "support/LineBreaks.h"

namespace scrivette {
namespace {

// Texts of every length around the block sizes of the scans, with LFs
// sparse, dense and in runs longer than a byte counter holds.
std::string Text(std::size_t size, std::uint32_t seed, unsigned lfEvery) {
    std::string text(size, 'x');
    for (std::size_t i = 0; i < size; ++i) {
        seed = seed * 1664525u + 1013904223u;
        if ((seed >> 24) % lfEvery == 0)
            text[i] = '\n';
        else
            text[i] = static_cast<char>('a' + (seed >> 16) % 26);
    }
    return text;
}

// Every LF made CR LF, one byte at a time.
std::string Widened(const std::string& text) {
    std::string out;
    for (const char c : text) out += c == '\n' ? std::string("\r\n") : std::string(1, c);
    return out;
}

TEST(LineBreaksTest, BlockScansAgreeWithTheBytewiseOnes) {
    for (const unsigned lfEvery : {1u, 2u, 17u, 60u, 100000u}) {
        for (std::size_t size = 0; size < 100; ++size) {
            for (const std::size_t extra : {std::size_t{0}, std::size_t{5000}}) {
                const std::string text =
                    Text(size + extra, static_cast<std::uint32_t>(size), lfEvery);
                SCOPED_TRACE(::testing::Message()
                             << "size " << text.size() << ", LF every " << lfEvery);
                const auto lfs =
                    static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
                EXPECT_EQ(CountLineFeeds(text), lfs);
                const char* const end = text.data() + text.size();
                EXPECT_EQ(
                    FindEitherByte(text.data(), end, 'q', '\n') - text.data(),
                    static_cast<std::ptrdiff_t>(std::min(text.find_first_of("q\n"), text.size())));
                std::string widened = text;
                widened.resize(text.size() + lfs);
                WidenLineFeeds(widened.data(), text.size(), lfs);
                EXPECT_EQ(widened, Widened(text));
            }
        }
    }
}

// The lines of the text, one byte at a time: a line ends at CR LF, a lone
// CR or a lone LF, and a break at the very end adds no line.
std::vector<std::string> BytewiseLines(const std::string& text) {
    std::vector<std::string> lines;
    std::string line;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\r' && text[i] != '\n') {
            line += text[i];
            continue;
        }
        lines.push_back(line);
        line.clear();
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    }
    if (!line.empty()) lines.push_back(line);
    return lines;
}

TEST(LineBreaksTest, LinesAgreeWithTheBytewiseSplit) {
    const std::string breaks[] = {"\n", "\r", "\r\n", "\n\r"};
    for (const unsigned breakEvery : {1u, 3u, 40u, 200u}) {
        for (std::size_t size = 0; size < 200; ++size) {
            std::string text = Text(size, static_cast<std::uint32_t>(size * 7 + breakEvery), 1000);
            // Breaks of every kind, also across the scan's blocks of 64 bytes.
            std::uint32_t seed = static_cast<std::uint32_t>(size);
            for (std::size_t i = 0; i < text.size(); ++i) {
                seed = seed * 1664525u + 1013904223u;
                if ((seed >> 20) % breakEvery == 0) text.replace(i, 1, breaks[(seed >> 8) % 4]);
            }
            SCOPED_TRACE(::testing::Message()
                         << "size " << text.size() << ", break every " << breakEvery);
            std::vector<std::string> lines;
            ForEachLine(text, [&lines](std::string_view line) { lines.emplace_back(line); });
            EXPECT_EQ(lines, BytewiseLines(text));
        }
    }
}

}  // namespace
}  // namespace scrivette
