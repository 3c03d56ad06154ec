#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "codec/BestFit.h"
#include "nkf32/Convert.h"
#include "nkf32/Scan.h"

namespace scrivette::nkf {
namespace {

using Byte = const unsigned char*;

// A text in a buffer of exactly its size, so that the sanitizers catch a
// kernel that reads behind it.
class TExactText {
public:
    explicit TExactText(const std::string& text)
        : size_(text.size()), bytes_(std::make_unique<unsigned char[]>(size_)) {
        std::copy(text.begin(), text.end(), bytes_.get());
    }
    Byte Begin() const { return bytes_.get(); }
    Byte End() const { return bytes_.get() + size_; }

private:
    std::size_t size_;
    std::unique_ptr<unsigned char[]> bytes_;
};

// The forms of the whole-text scans besides the scalar one, which each is
// held to; lacking says why this machine cannot run a form.
struct TScanForm {
    const char* name;
    const char* lacking;
    Byte (*findAny)(Byte, Byte, unsigned char, unsigned char, unsigned char);
    Byte (*copyUntilAny)(Byte, Byte, char*, unsigned char, unsigned char, unsigned char);
};
void PrintTo(const TScanForm& form, std::ostream* out) { *out << form.name; }

constexpr const char* kNotX86 = "the x86 forms are built only for x86";

std::vector<TScanForm> ScanForms() {
#if defined(__SSE2__)
    const char* noAvx2 = __builtin_cpu_supports("avx2") ? nullptr : "this processor has no AVX2";
    return {{"Sse2", nullptr, scan::sse2::FindAny, scan::sse2::CopyUntilAny},
            {"Avx2", noAvx2, scan::avx2::FindAny, scan::avx2::CopyUntilAny}};
#else
    return {{"Sse2", kNotX86, nullptr, nullptr}, {"Avx2", kNotX86, nullptr, nullptr}};
#endif
}

class ScanFormTest : public ::testing::TestWithParam<TScanForm> {
protected:
    void SetUp() override {
        if (GetParam().lacking) GTEST_SKIP() << GetParam().name << ": " << GetParam().lacking;
    }

    // Whether the form stops where the scalar one does on the text from
    // `from`, and copies what it passes into a buffer of exactly the room
    // it has.
    ::testing::AssertionResult AsScalar(Byte from, Byte end, const unsigned char (&stops)[3]) {
        const auto [a, b, c] = stops;
        const Byte expected = scan::scalar::FindAny(from, end, a, b, c);
        if (const Byte found = GetParam().findAny(from, end, a, b, c); found != expected)
            return ::testing::AssertionFailure()
                   << "FindAny stops " << found - from << " bytes in, not " << expected - from;
        const auto copied = std::make_unique<char[]>(static_cast<std::size_t>(end - from));
        if (const Byte found = GetParam().copyUntilAny(from, end, copied.get(), a, b, c);
            found != expected)
            return ::testing::AssertionFailure()
                   << "CopyUntilAny stops " << found - from << " bytes in, not " << expected - from;
        if (std::memcmp(copied.get(), from, static_cast<std::size_t>(expected - from)) != 0)
            return ::testing::AssertionFailure() << "CopyUntilAny copies other bytes";
        return ::testing::AssertionSuccess();
    }
};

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

// The stop bytes the module searches for, and a set of 8-bit ones.
constexpr unsigned char kStopSets[][3] = {
    {'=', 0x1b, 0x0e}, {'=', '=', '='}, {0x1b, 0x0e, 0x0e}, {0x80, 0xff, 0x8e}};

TEST_P(ScanFormTest, StopsAsTheScalarFormOnMixedTexts) {
    for (const unsigned stopEvery : {1u, 7u, 40u, 100000u}) {
        for (std::size_t size = 0; size < 200; ++size) {
            const TExactText text(Text(size, static_cast<std::uint32_t>(size), stopEvery));
            for (Byte from = text.Begin(); from <= text.End(); from += size / 8 + 1)
                ASSERT_TRUE(AsScalar(from, text.End(), kStopSets[0]))
                    << "size " << size << ", stop every " << stopEvery << ", from "
                    << from - text.Begin();
        }
    }
}

// One byte of each kind at each place of a text of each length up to two
// blocks of 64 and a half, among bytes that are no stop (ASCII and 8-bit),
// alone or with another stop at the text's end.
TEST_P(ScanFormTest, StopsAsTheScalarFormAtEachByteOfEachKind) {
    for (const auto& stops : kStopSets) {
        const unsigned char probes[] = {
            stops[0], stops[1], stops[2], static_cast<unsigned char>(stops[0] ^ 0x80),
            0x00,     0xff,     'x'};
        for (std::size_t size = 1; size <= 2 * 64 + 33; ++size) {
            std::string background(size, '\0');
            for (std::size_t i = 0; i < size; ++i) background[i] = i % 3 ? 'a' + i % 26 : '\xa4';
            for (std::size_t at = 0; at < size; ++at) {
                for (const unsigned char probe : probes) {
                    for (const bool stopAtEnd : {false, true}) {
                        std::string text = background;
                        if (stopAtEnd) text.back() = static_cast<char>(stops[2]);
                        text[at] = static_cast<char>(probe);
                        const TExactText exact(text);
                        ASSERT_TRUE(AsScalar(exact.Begin(), exact.End(), stops))
                            << "stops " << int{stops[0]} << " " << int{stops[1]} << " "
                            << int{stops[2]} << ", size " << size << ", byte " << int{probe}
                            << " at " << at << (stopAtEnd ? ", a stop at the end" : "");
                    }
                }
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Forms, ScanFormTest, ::testing::ValuesIn(ScanForms()),
                         [](const auto& info) { return std::string(info.param.name); });

// The tests of a block of sixteen bytes: each fast form against the scalar
// one, as the fast loops call them (one block loaded, then tested).
struct TBlockKernel {
    const char* name;
    int (*scalar)(Byte);
    int (*fast)(Byte);  // nullptr where the build has no fast form
};
void PrintTo(const TBlockKernel& kernel, std::ostream* out) { *out << kernel.name; }

std::vector<TBlockKernel> BlockKernels() {
    std::vector<TBlockKernel> kernels = {
        {"PlainPrefix", [](Byte p) { return scan::scalar::PlainPrefix(scan::scalar::Load(p)); },
         nullptr},
        {"JisPlainPrefix",
         [](Byte p) { return scan::scalar::JisPlainPrefix(scan::scalar::Load(p)); }, nullptr},
        {"EucPrefix", [](Byte p) { return scan::scalar::EucPrefix(scan::scalar::Load(p)); },
         nullptr}};
#if defined(__SSE2__)
    kernels[0].fast = [](Byte p) { return scan::sse2::PlainPrefix(scan::sse2::Load(p)); };
    kernels[1].fast = [](Byte p) { return scan::sse2::JisPlainPrefix(scan::sse2::Load(p)); };
    kernels[2].fast = [](Byte p) { return scan::sse2::EucPrefix(scan::sse2::Load(p)); };
#endif
    return kernels;
}

class BlockKernelTest : public ::testing::TestWithParam<TBlockKernel> {
protected:
    void SetUp() override {
        if (!GetParam().fast) GTEST_SKIP() << "Sse2: " << kNotX86;
    }
};

// Every byte value at every place of the block, behind a run of bytes that
// each kernel takes (ASCII letters, EUC-JP pairs) or that it stops at, and
// before bytes of either kind.
TEST_P(BlockKernelTest, CountsAsTheScalarFormForEveryByteAtEveryPlace) {
    const TBlockKernel& kernel = GetParam();
    const std::string fills[] = {std::string(16, 'a'), std::string(16, '\xa4'),
                                 std::string(16, '\x80'),
                                 "a\xa4\r=b\xb0\n\x1b\x0e\x0f\xfe\xff \x7f@\xa1"};
    for (const std::string& before : fills) {
        for (const std::string& behind : fills) {
            for (int at = 0; at < scan::kBlock; ++at) {
                for (int value = 0; value < 0x100; ++value) {
                    std::string block =
                        before.substr(0, at) + static_cast<char>(value) + behind.substr(at + 1);
                    const TExactText text(block);
                    ASSERT_EQ(kernel.fast(text.Begin()), kernel.scalar(text.Begin()))
                        << "byte " << value << " at " << at << " of \"" << block << '"';
                }
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Kernels, BlockKernelTest, ::testing::ValuesIn(BlockKernels()),
                         [](const auto& info) { return std::string(info.param.name); });

// The scans for 8-bit bytes that the detection makes, in their forms
// besides the scalar one.
struct THighByteForm {
    const char* name;
    const char* lacking;  // why this machine cannot run the form
    bool (*hasHighByte)(Byte, Byte);
    Byte (*pastHighBytes)(Byte, Byte, std::uint32_t);
};
void PrintTo(const THighByteForm& form, std::ostream* out) { *out << form.name; }

std::vector<THighByteForm> HighByteForms() {
#if defined(__SSE2__)
    return {{"Sse2", nullptr, scan::sse2::HasHighByte, scan::sse2::PastHighBytes}};
#else
    return {{"Sse2", kNotX86, nullptr, nullptr}};
#endif
}

class HighByteTest : public ::testing::TestWithParam<THighByteForm> {
protected:
    void SetUp() override {
        if (GetParam().lacking) GTEST_SKIP() << GetParam().name << ": " << GetParam().lacking;
    }

    void ExpectAsScalar(const std::string& text) {
        const TExactText exact(text);
        const Byte begin = exact.Begin(), end = exact.End();
        EXPECT_EQ(GetParam().hasHighByte(begin, end), scan::scalar::HasHighByte(begin, end));
        // Each count up to one more than the text holds, from the start and
        // from a place in the middle.
        for (const Byte from : {begin, begin + text.size() / 3}) {
            const auto highs = static_cast<std::uint32_t>(
                std::count_if(from, end, [](unsigned char b) { return b >= 0x80; }));
            for (std::uint32_t n = 1; n <= highs + 1; ++n) {
                EXPECT_EQ(GetParam().pastHighBytes(from, end, n),
                          scan::scalar::PastHighBytes(from, end, n))
                    << "the " << n << "th 8-bit byte of " << highs << " from " << from - begin;
            }
        }
    }
};

// One 8-bit byte (or none) at each place of an ASCII text of each length up
// to two blocks of 64 and a half.
TEST_P(HighByteTest, OneHighByteAtEachPlace) {
    for (std::size_t size = 0; size <= 2 * 64 + 33; ++size) {
        for (std::size_t at = 0; at <= size; ++at) {
            for (const char high : {'\x80', '\xff'}) {
                std::string text(size, '\x7f');
                if (at < size) text[at] = high;
                SCOPED_TRACE(::testing::Message() << "size " << size << ", 8-bit byte at " << at);
                ExpectAsScalar(text);
                if (HasFailure()) return;
            }
        }
    }
}

// Texts of every length with 8-bit bytes sparse and dense, so the count
// falls in each block and past the block loop.
TEST_P(HighByteTest, ManyHighBytes) {
    for (const unsigned highEvery : {1u, 2u, 5u, 40u}) {
        for (std::size_t size = 0; size < 200; ++size) {
            std::string text(size, 'x');
            std::uint32_t seed = static_cast<std::uint32_t>(size * 31 + highEvery);
            for (char& c : text) {
                seed = seed * 1664525u + 1013904223u;
                if ((seed >> 24) % highEvery == 0) c = static_cast<char>(0x80 + (seed >> 8) % 0x80);
            }
            SCOPED_TRACE(::testing::Message() << "size " << size << ", 8-bit every " << highEvery);
            ExpectAsScalar(text);
            if (HasFailure()) return;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Forms, HighByteTest, ::testing::ValuesIn(HighByteForms()),
                         [](const auto& info) { return std::string(info.param.name); });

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
