#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>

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
                std::string widened = text;
                widened.resize(text.size() + lfs);
                WidenLineFeeds(widened.data(), text.size(), lfs);
                EXPECT_EQ(widened, Widened(text));
            }
        }
    }
}

}  // namespace
}  // namespace scrivette
