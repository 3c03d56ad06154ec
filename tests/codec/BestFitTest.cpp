// The best-fit table, its data file, and the window's route into CP932.
#include <gtest/gtest.h>

#include <string>

#include "codec/BestFit.h"
#include "codec/BestFitFile.h"
#include "codec/Cp932.h"
#include "kit/TempFolder.h"

namespace scrivette::cp932 {
namespace {

// A loss cannot be found by searching the output for the geta 81 AC, because a geta in the input
// is written the same way and counts as nothing. A combining mark depends on what precedes it:
// after か the voiced mark makes が exactly, after e the acute is dropped as an approximation, and
// alone it is lost.
TEST(BestFit, FromUtf8BestFitWritesEquivalentsAndCountsBothKinds) {
    const struct {
        const char* what;
        // Literals are split where the next letter is a hex digit: \x8b followed by b in one
        // literal would be read as a single longer escape.
        std::string in;
        std::string out;
        // Both count source characters, not output bytes: ㋿ becomes four bytes and counts once,
        // and a dropped character counts once too.
        std::size_t lost, approximated;
    } cases[] = {
        {"exact", "\xe6\x97\xa5 a", "\x93\xfa a", 0, 0},
        {"no-break space indentation", "\xc2\xa0\xc2\xa0x", "  x", 0, 2},
        {"zero width space dropped",
         "a\xe2\x80\x8b"
         "b",
         "ab", 0, 1},
        {"signs", "\xc2\xa9\xe2\x84\xa2", "(C)TM", 0, 2},
        {"letter with diacritic", "caf\xc3\xa9", "cafe", 0, 1},
        {"combining mark dropped", "e\xcc\x81", "e", 0, 1},
        {"combining voiced mark composes", "\xe3\x81\x8b\xe3\x82\x99", "\x82\xaa", 0, 0},
        {"combining mark alone", "\xcc\x81", "\x81\xac", 1, 0},
        {"no form", "\xf0\x9f\x98\x80", "\x81\xac", 1, 0},
        {"malformed", "\xe6\x97", "\x81\xac", 1, 0},
        {"a geta is no loss", "\xe3\x80\x93", "\x81\xac", 0, 0},
        {"variation selector dropped", "\xe8\x91\x9b\xef\xb8\x80", "\x8a\x8b", 0, 1},  // 葛 VS1
        {"ideographic variation selector dropped", "\xe8\x91\x9b\xf3\xa0\x84\x80", "\x8a\x8b", 0,
         1},
        {"era name Reiwa", "\xe3\x8b\xbf", "\x97\xdf\x98\x61", 0, 1},  // ㋿ -> 令和
        {"circled twenty-one", "\xe3\x89\x91", "(21)", 0, 1},
        {"circled fifty", "\xe3\x8a\xbf", "(50)", 0, 1},
        {"circled twenty stays", "\xe2\x91\xb3", "\x87\x53", 0, 0},
        {"middle dot",
         "a\xc2\xb7"
         "b",
         "a\x81\x45"
         "b",
         0, 1},
        {"soft hyphen dropped",
         "co\xc2\xad"
         "op",
         "coop", 0, 1},
        {"relations", "\xe2\x89\xa4\xe2\x89\xa5\xe2\x89\x88", "\x81\x85\x81\x86\x81\xe0", 0, 3},
        {"micro sign", "\xc2\xb5", "\x83\xca", 0, 1},
        {"one half", "\xc2\xbd", "1/2", 0, 1},
        {"euro sign",
         "\xe2\x82\xac"
         "5",
         "EUR5", 0, 1},
        {"yen sign on the backslash byte, counted",
         "\xc2\xa5"
         "100",
         "\x5c"
         "100",
         0, 1},
        {"em dash as the horizontal bar, counted",
         "a\xe2\x80\x94"
         "b",
         "a\x81\x5c"
         "b",
         0, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        LossCounts counts;
        EXPECT_EQ(FromUtf8BestFit(c.in, &counts), c.out);
        EXPECT_EQ(counts.lost, c.lost);
        EXPECT_EQ(counts.approximated, c.approximated);
    }
}

// Offsets are byte positions in the whole output, counting text that was there before the call.
// After "ab" the first geta stands at 2 and 3, x at 4 and the second geta at 5.
TEST(BestFit, AppendingKeepsTheOffsetsOfTheLosses) {
    std::string out = "ab";
    LossCounts counts;
    AppendUtf8BestFit(out, "\xf0\x9f\x98\x80x\xf0\x9f\x98\x81", &counts);
    EXPECT_EQ(out, "ab\x81\xacx\x81\xac");
    ASSERT_EQ(counts.first.size(), 2u);
    EXPECT_EQ(counts.first[0].offset, 2u);
    EXPECT_EQ(counts.first[0].what, U'\U0001F600');
    EXPECT_EQ(counts.first[1].offset, 5u);
}

// The quick form takes runs of kana and kanji whole; it gives what the
// careful form gives, bytes and counts, for every character of the BMP
// beside every kind of neighbour: itself, a combining mark after it, ASCII,
// a malformed sequence, and long runs that fill the quick form's chunks.
TEST(BestFit, QuickFormAgreesWithTheCarefulOne) {
    std::string text;
    for (char32_t c = 0x80; c < 0x10000; ++c) {
        // Surrogates have no valid UTF-8 form.
        if (c >= 0xd800 && c <= 0xdfff) continue;
        std::string u;
        AppendUtf8(u, c);
        text += "\xe3\x81\x8b" + u + u + "\xe3\x82\x99" + u + "a" + u + "\xcc\x81" + u +
                "\xe6\x97" + u + "\xe3\x82\x9a";
    }
    // Every 97th step puts は with a combining mark between runs of 96 kanji. The last steps all
    // give 日, so the text ends in a whole three-byte character.
    for (int i = 0; i < 1000; ++i) text += i % 97 ? "\xe6\x97\xa5" : "\xe3\x81\xaf\xe3\x82\x9a";
    // Cutting one or two bytes leaves the final 日 as E6 97 or E6, which tests a sequence broken
    // off at the end of the input.
    for (const std::size_t cut : {text.size(), text.size() - 1, text.size() - 2}) {
        SCOPED_TRACE(cut);
        const std::string_view in(text.data(), cut);
        // The starting x makes both forms count their offsets from a string that is not empty.
        std::string quick = "x", careful = "x";
        LossCounts quickCounts, carefulCounts;
        AppendUtf8BestFit(quick, in, &quickCounts);
        AppendUtf8BestFitCarefully(careful, in, &carefulCounts);
        // EXPECT_EQ would print both strings on a mismatch, and the input alone is about two
        // megabytes.
        EXPECT_TRUE(quick == careful);
        EXPECT_EQ(quickCounts.lost, carefulCounts.lost);
        EXPECT_EQ(quickCounts.approximated, carefulCounts.approximated);
        ASSERT_EQ(quickCounts.first.size(), carefulCounts.first.size());
        for (std::size_t i = 0; i < quickCounts.first.size(); ++i) {
            EXPECT_EQ(quickCounts.first[i].offset, carefulCounts.first[i].offset);
            EXPECT_EQ(quickCounts.first[i].what, carefulCounts.first[i].what);
        }
    }
}

// An empty entry means the character is dropped, while no entry means the table has nothing for
// it. No entry is not yet a loss: 日 has none because it encodes exactly, the emoji because it has
// no form at all.
TEST(BestFit, TheTableHoldsOnlyCharactersCp932Lacks) {
    EXPECT_EQ(BestFit(0x00a0), std::string_view(" "));
    EXPECT_EQ(BestFit(0xfeff), std::string_view(""));
    EXPECT_EQ(BestFit(0x2022), std::string_view("\x81\x45"));
    EXPECT_FALSE(BestFit(0x65e5));  // 日 has its own form
    EXPECT_FALSE(BestFit(0x1f600));
}

TEST(BestFitFile, ReadsMappingsAndComments) {
    const auto entries = ParseBestFitFile(
        "# a comment\n\nU+00E9 \"e\"  # LATIN SMALL LETTER E WITH ACUTE\r\n"
        "U+200B \"\"\nU+201D \"\\\"\"\nU+0041 \"\\\\\"\n");
    // U+0041 stands last in the text but comes first here. The comment and the blank line give no
    // entry, and lines may end in CR LF or LF.
    ASSERT_EQ(entries.size(), 4u);
    EXPECT_EQ(entries[0].from, 0x41u);  // in code point order
    EXPECT_EQ(entries[0].to, "\\");
    EXPECT_EQ(entries[1].to, "e");
    EXPECT_EQ(entries[2].to, "");
    EXPECT_EQ(entries[3].to, "\"");
}

// In order: a value without quotes, no U+, only two digits, a surrogate, a number past U+10FFFF,
// an open quote, text after the value, an unknown escape, a code point mapped twice, and a value
// of 17 bytes.
TEST(BestFitFile, RefusesWhatIsNotAMapping) {
    for (const char* text :
         {"U+00E9 e\n", "00E9 \"e\"\n", "U+E9 \"e\"\n", "U+D800 \"e\"\n", "U+110000 \"e\"\n",
          "U+00E9 \"e\n", "U+00E9 \"e\" x\n", "U+00E9 \"\\x\"\n", "U+00E9 \"e\"\nU+00E9 \"f\"\n",
          "U+00E9 \"12345678901234567\"\n"}) {
        SCOPED_TRACE(test::Quoted(text));
        EXPECT_THROW(ParseBestFitFile(text), BestFitFileError);
    }
}

}  // namespace
}  // namespace scrivette::cp932
