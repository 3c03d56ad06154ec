#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <ostream>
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

// The forms of the line-break kernels besides the scalar one, which each is
// held to; lacking says why this machine cannot run a form.
struct TLineBreakForm {
    const char* name;
    const char* lacking;
    const char* (*findEitherByte)(const char*, const char*, char, char);
    std::size_t (*countLineFeeds)(std::string_view);
    void (*widenLineFeeds)(char*, std::size_t, std::size_t);
    std::vector<std::string_view> (*lines)(std::string_view);
};
void PrintTo(const TLineBreakForm& form, std::ostream* out) { *out << form.name; }

std::vector<std::string_view> ScalarLines(std::string_view text) {
    std::vector<std::string_view> lines;
    linebreaks::scalar::ForEachLine(text,
                                    [&lines](std::string_view line) { lines.push_back(line); });
    return lines;
}

std::vector<TLineBreakForm> LineBreakForms() {
    std::vector<TLineBreakForm> forms = {
        {"Word", nullptr, linebreaks::word::FindEitherByte, linebreaks::word::CountLineFeeds,
         linebreaks::word::WidenLineFeeds, [](std::string_view text) {
             std::vector<std::string_view> lines;
             linebreaks::word::ForEachLine(
                 text, [&lines](std::string_view line) { lines.push_back(line); });
             return lines;
         }}};
#if defined(__SSE2__)
    forms.push_back({"Sse2", nullptr, linebreaks::sse2::FindEitherByte,
                     linebreaks::sse2::CountLineFeeds, linebreaks::sse2::WidenLineFeeds,
                     [](std::string_view text) {
                         std::vector<std::string_view> lines;
                         linebreaks::sse2::ForEachLine(
                             text, [&lines](std::string_view line) { lines.push_back(line); });
                         return lines;
                     }});
#else
    forms.push_back(
        {"Sse2", "the x86 forms are built only for x86", nullptr, nullptr, nullptr, nullptr});
#endif
    return forms;
}

class LineBreakFormTest : public ::testing::TestWithParam<TLineBreakForm> {
protected:
    void SetUp() override {
        if (GetParam().lacking) GTEST_SKIP() << GetParam().name << ": " << GetParam().lacking;
    }
};

// A text in a buffer of exactly its size (with room for its LFs widened),
// so that the sanitizers catch a kernel that reads or writes behind it.
class TExactText {
public:
    explicit TExactText(std::string_view text, std::size_t room = 0)
        : size_(text.size()), bytes_(std::make_unique<char[]>(size_ + room)) {
        std::copy(text.begin(), text.end(), bytes_.get());
    }
    char* Begin() const { return bytes_.get(); }
    const char* End() const { return bytes_.get() + size_; }
    std::string_view View() const { return {bytes_.get(), size_}; }

private:
    std::size_t size_;
    std::unique_ptr<char[]> bytes_;
};

// A text of ASCII letters and 8-bit bytes, which no kernel stops at.
std::string Background(std::size_t size) {
    std::string text(size, 'a');
    for (std::size_t i = 0; i < size; ++i)
        text[i] = i % 5 == 4 ? static_cast<char>(0x80 + i % 0x80) : static_cast<char>('a' + i % 26);
    return text;
}

// Each kind of byte at each place of a text of each length up to two blocks
// of 64 and a half, searched for each pair: the line breaks, another pair
// and two 8-bit bytes.
TEST_P(LineBreakFormTest, FindsEitherByteAsTheScalarForm) {
    const std::pair<char, char> pairs[] = {{'\r', '\n'}, {'q', '\n'}, {'\xff', '\x80'}};
    for (const auto& [a, b] : pairs) {
        const char probes[] = {a, b, static_cast<char>(a ^ 0x80), '\0', '\x7f', 'x'};
        for (std::size_t size = 1; size <= 2 * 64 + 33; ++size) {
            for (std::size_t at = 0; at < size; ++at) {
                for (const char probe : probes) {
                    std::string text = Background(size);
                    text[at] = probe;
                    const TExactText exact(text);
                    const char* const expected =
                        linebreaks::scalar::FindEitherByte(exact.Begin(), exact.End(), a, b);
                    ASSERT_EQ(
                        GetParam().findEitherByte(exact.Begin(), exact.End(), a, b) - exact.Begin(),
                        expected - exact.Begin())
                        << "pair " << int{a} << " " << int{b} << ", size " << size << ", byte "
                        << int{probe} << " at " << at;
                }
            }
        }
    }
}

// Each kind of break at each place of a text of each length up to two
// blocks of 64 and a half, also across the blocks' edges, and with a break
// at the end as well.
TEST_P(LineBreakFormTest, SplitsLinesAsTheScalarForm) {
    const std::string_view breaks[] = {"\r", "\n", "\r\n", "\n\r", "\r\r", "\n\n"};
    for (std::size_t size = 1; size <= 2 * 64 + 33; ++size) {
        for (std::size_t at = 0; at < size; ++at) {
            for (const std::string_view brk : breaks) {
                for (const bool breakAtEnd : {false, true}) {
                    std::string text = Background(size);
                    text.replace(at, std::min(brk.size(), size - at), brk.substr(0, size - at));
                    if (breakAtEnd) text.back() = '\n';
                    const TExactText exact(text);
                    ASSERT_EQ(GetParam().lines(exact.View()), ScalarLines(exact.View()))
                        << "size " << size << ", break " << (brk[0] == '\r' ? "CR" : "LF")
                        << (brk.size() > 1 ? (brk[1] == '\r' ? " CR" : " LF") : "") << " at " << at
                        << (breakAtEnd ? ", LF at the end" : "");
                }
            }
        }
    }
}

// LFs at each place of short texts, and dense in texts longer than a byte
// counter holds (255 blocks of sixteen), counted and widened in a buffer of
// exactly the room they need.
TEST_P(LineBreakFormTest, CountsAndWidensLineFeedsAsTheScalarForm) {
    std::vector<std::string> texts;
    for (std::size_t size = 0; size <= 2 * 64 + 33; ++size) {
        for (std::size_t at = 0; at <= size; ++at) {
            texts.push_back(Background(size));
            if (at < size) texts.back()[at] = '\n';
        }
    }
    for (const std::size_t size : {255u * 16 - 1, 255u * 16, 255u * 16 + 17, 3 * 255u * 16 + 5}) {
        texts.emplace_back(size, '\n');
        texts.push_back(Text(size, static_cast<std::uint32_t>(size), 2));
        texts.push_back(Text(size, static_cast<std::uint32_t>(size), 33));
    }
    for (const std::string& text : texts) {
        const TExactText exact(text);
        const std::size_t lfs = linebreaks::scalar::CountLineFeeds(text);
        ASSERT_EQ(GetParam().countLineFeeds(exact.View()), lfs) << "size " << text.size();
        const TExactText widened(text, lfs), expected(text, lfs);
        GetParam().widenLineFeeds(widened.Begin(), text.size(), lfs);
        linebreaks::scalar::WidenLineFeeds(expected.Begin(), text.size(), lfs);
        ASSERT_EQ(std::string_view(widened.Begin(), text.size() + lfs),
                  std::string_view(expected.Begin(), text.size() + lfs))
            << "size " << text.size() << ", " << lfs << " LFs";
    }
}

INSTANTIATE_TEST_SUITE_P(Forms, LineBreakFormTest, ::testing::ValuesIn(LineBreakForms()),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace scrivette
