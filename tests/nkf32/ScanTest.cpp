#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "codec/BestFit.h"
#include "nkf32/Convert.h"
#include "nkf32/Scan.h"

namespace scrivette::nkf {
namespace {

using Byte = const unsigned char*;

// Texts of every length around the block sizes, with the stop bytes at
// every place, sparse and dense.
std::string Text(std::size_t size, std::uint32_t seed, unsigned stopEvery) {
    static constexpr unsigned char kStops[] = {'=', 0x1b, 0x0e};
    std::string text(size, 'x');
    for (std::size_t i = 0; i < size; ++i) {
        seed = seed * 1664525u + 1013904223u;
        text[i] = (seed >> 24) % stopEvery == 0 ? static_cast<char>(kStops[(seed >> 8) % 3])
                                                : static_cast<char>(0x80 + (seed >> 16) % 0x80);
    }
    return text;
}

// The block scans stop where the bytewise one does and copy what it passes.
TEST(ScanTest, BlockScansAgreeWithTheBytewiseOne) {
    const bool avx2 = __builtin_cpu_supports("avx2");
    for (const unsigned stopEvery : {1u, 7u, 40u, 100000u}) {
        for (std::size_t size = 0; size < 200; ++size) {
            const std::string text = Text(size, static_cast<std::uint32_t>(size), stopEvery);
            SCOPED_TRACE(::testing::Message() << "size " << size << ", stop every " << stopEvery);
            const auto* p = reinterpret_cast<Byte>(text.data());
            const Byte end = p + text.size();
            for (Byte from = p; from <= end; from += size / 8 + 1) {
                const Byte expected = scan::Tail(from, end, '=', 0x1b, 0x0e);
                const auto passed = static_cast<std::size_t>(expected - from);
                EXPECT_EQ(scan::Sse2(from, end, '=', 0x1b, 0x0e), expected);
                if (avx2) {
                    EXPECT_EQ(scan::Avx2(from, end, '=', 0x1b, 0x0e), expected);
                }
                std::string copied(static_cast<std::size_t>(end - from), '\0');
                EXPECT_EQ(scan::CopySse2(from, end, copied.data(), '=', 0x1b, 0x0e), expected);
                EXPECT_EQ(copied.substr(0, passed),
                          text.substr(static_cast<std::size_t>(from - p), passed));
                if (!avx2) continue;
                copied.assign(copied.size(), '\0');
                EXPECT_EQ(scan::CopyAvx2(from, end, copied.data(), '=', 0x1b, 0x0e), expected);
                EXPECT_EQ(copied.substr(0, passed),
                          text.substr(static_cast<std::size_t>(from - p), passed));
            }
        }
    }
}

std::string Converted(std::string_view text, Coding coding, LossReport* report = nullptr) {
    std::string out(2 * text.size() + 1, '\0');
    out.resize(Convert(text, out.data(), out.size(), coding, report));
    return out;
}

// A long EUC-JP text, which the block loop takes sixteen bytes at a time,
// converts as its characters do one by one: every cell of rows 1 to 94
// (some without a CP932 form), ASCII runs of every length between them, at
// both alignments.
TEST(ScanTest, EucJpBlocksConvertAsTheirCharacters) {
    std::vector<std::string> characters;
    for (int row = 0xa1; row <= 0xfe; ++row)
        for (int cell = 0xa1; cell <= 0xfe; ++cell)
            characters.push_back({static_cast<char>(row), static_cast<char>(cell)});
    std::string text, expected;
    std::size_t lostAlone = 0;
    std::uint32_t seed = 1;
    for (std::size_t i = 0; i < characters.size(); ++i) {
        seed = seed * 1664525u + 1013904223u;
        if ((seed >> 24) % 9 == 0) {
            const std::string ascii((seed >> 8) % 40, static_cast<char>('a' + i % 26));
            text += ascii;
            expected += ascii;
        }
        LossReport alone;
        text += characters[i];
        expected += Converted(characters[i], Coding::EucJp, &alone);
        lostAlone += alone.lost;
    }
    for (const std::string& input : {text, "x" + text}) {
        LossReport report;
        EXPECT_EQ(Converted(input, Coding::EucJp, &report),
                  input.size() == text.size() ? expected : "x" + expected);
        EXPECT_EQ(report.lost, lostAlone);
    }
}

// The same for ISO-2022-JP: kanji runs of every length, each between its
// designations, and ASCII runs with line ends between them.
TEST(ScanTest, Iso2022JpBlocksConvertAsTheirCharacters) {
    std::string text, expected;
    std::size_t lostAlone = 0;
    std::uint32_t seed = 7;
    std::string run;  // the kanji of the open run
    auto closeRun = [&] {
        if (run.empty()) return;
        const std::string jis = "\x1b$B" + run + "\x1b(B";
        LossReport alone;
        text += jis;
        expected += Converted(jis, Coding::Iso2022Jp, &alone);
        lostAlone += alone.lost;
        run.clear();
    };
    for (int row = 0x21; row <= 0x7e; ++row) {
        for (int cell = 0x21; cell <= 0x7e; ++cell) {
            run += {static_cast<char>(row), static_cast<char>(cell)};
            seed = seed * 1664525u + 1013904223u;
            if ((seed >> 24) % 13 != 0) continue;
            closeRun();
            const std::string ascii =
                std::string((seed >> 8) % 40, 'a') + ((seed >> 16) % 2 ? "\n" : "");
            text += ascii;
            expected += ascii;
        }
    }
    closeRun();
    LossReport report;
    EXPECT_EQ(Converted(text, Coding::Iso2022Jp, &report), expected);
    EXPECT_EQ(report.lost, lostAlone);
}

// The ISO-2022-JP fast loop also takes the usual designations and the line
// ends: kanji runs closed by ESC ( B, by a line end (which goes back to
// ASCII), by ESC ( J or straight by the next run, with ASCII, '=' and tabs
// between them.
TEST(ScanTest, Iso2022JpRunsAndLineEndsConvertAsTheirParts) {
    static const char* const kClosings[] = {"\x1b(B", "\r\n", "\n", "\r", "\x1b(J", ""};
    std::string text, expected;
    std::size_t lostAlone = 0;
    std::uint32_t seed = 11;
    auto add = [&](const std::string& part) {
        LossReport alone;
        text += part;
        expected += Converted(part, Coding::Iso2022Jp, &alone);
        lostAlone += alone.lost;
    };
    std::string run;
    for (int row = 0x21; row <= 0x7e; ++row) {
        for (int cell = 0x21; cell <= 0x7e; ++cell) {
            run += {static_cast<char>(row), static_cast<char>(cell)};
            seed = seed * 1664525u + 1013904223u;
            if ((seed >> 24) % 11 != 0) continue;
            const char* closing = kClosings[(seed >> 4) % 6];
            add("\x1b$B" + run + closing);
            run.clear();
            if (*closing == '\0') continue;  // the next run follows at once
            std::string ascii((seed >> 8) % 40, 'a');
            if ((seed >> 16) % 3 == 0) ascii += "=\t=?x";
            if ((seed >> 18) % 2) ascii += "\r\n";
            add(ascii);
        }
    }
    add("\x1b$B" + run + "\x1b(B");
    for (const std::string& prefix : {std::string(), std::string("x")}) {
        LossReport report;
        EXPECT_EQ(Converted(prefix + text, Coding::Iso2022Jp, &report), prefix + expected);
        EXPECT_EQ(report.lost, lostAlone);
    }
}

// A long UTF-8 text, which the fast loop takes a block of ASCII or a run of
// three-byte characters at a time, converts as its characters do one by
// one: every character of the BMP but the combining marks (which lean on the
// one before) and the byte order mark, ASCII runs of every length between
// them, at both alignments.
TEST(ScanTest, Utf8RunsConvertAsTheirCharacters) {
    std::string text, expected;
    std::size_t lostAlone = 0, approximatedAlone = 0;
    std::uint32_t seed = 3;
    for (char32_t c = 0x80; c < 0x10000; ++c) {
        if ((c >= 0xd800 && c <= 0xdfff) || c == 0xfeff || cp932::IsCombiningMark(c)) continue;
        seed = seed * 1664525u + 1013904223u;
        if ((seed >> 24) % 7 == 0) {
            const std::string ascii((seed >> 8) % 40, static_cast<char>('a' + c % 26));
            text += ascii;
            expected += ascii;
        }
        std::string utf8;
        if (c < 0x800) {
            utf8 = {static_cast<char>(0xc0 | c >> 6), static_cast<char>(0x80 | (c & 0x3f))};
        } else {
            utf8 = {static_cast<char>(0xe0 | c >> 12), static_cast<char>(0x80 | (c >> 6 & 0x3f)),
                    static_cast<char>(0x80 | (c & 0x3f))};
        }
        LossReport alone;
        text += utf8;
        expected += Converted(utf8, Coding::Utf8, &alone);
        lostAlone += alone.lost;
        approximatedAlone += alone.approximated;
    }
    for (const std::string& prefix : {std::string(), std::string("x")}) {
        LossReport report;
        EXPECT_EQ(Converted(prefix + text, Coding::Utf8, &report), prefix + expected);
        EXPECT_EQ(report.lost, lostAlone);
        EXPECT_EQ(report.approximated, approximatedAlone);
    }
}

}  // namespace
}  // namespace scrivette::nkf
