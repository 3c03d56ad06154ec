/*
 * Checks how a list of text lines is filled, joined and edited. SetText and LoadFromFile split
 * bytes at CR LF, a lone CR or a lone LF, and Text joins the lines again with CR LF, so a round
 * trip evens out the breaks. The splits run from a table of named cases; the other tests edit
 * small lists by index and compare the whole list, so damage to a neighbouring line shows too.
 */
#include <gtest/gtest.h>

#include "support/Errors.h"
#include "support/LineList.h"

namespace scrivette {
namespace {

// The name becomes part of the test's name, so it must be unique and made of letters, digits or
// underscores. The text is a std::string because some cases hold a NUL.
struct SplitCase {
    const char* name;
    std::string text;
    LineList lines;
};

// GoogleTest finds this by argument-dependent lookup and prints the name for a failing case
// instead of its raw bytes.
void PrintTo(const SplitCase& c, std::ostream* os) { *os << c.name; }

class SplitTest : public testing::TestWithParam<SplitCase> {};

TEST_P(SplitTest, GivesTheLines) {
    // The list starts filled, so the cases with no lines pass only if SetText drops the old
    // content.
    LineList list{"old"};
    list.SetText(GetParam().text);
    EXPECT_EQ(list, GetParam().lines);
}

INSTANTIATE_TEST_SUITE_P(
    Breaks, SplitTest,
    testing::Values(SplitCase{"CrLf", "A\r\nB", {"A", "B"}},
                    SplitCase{"FinalBreakAddsNoLine", "A\r\n", {"A"}}, SplitCase{"Empty", "", {}},
                    SplitCase{"BreakAlone", "\r\n", {""}},
                    SplitCase{"LoneCrAndLf", "X\rY\nZ", {"X", "Y", "Z"}},
                    SplitCase{"LfThenCrIsTwoBreaks", "A\n\rB", {"A", "", "B"}},
                    SplitCase{"StopsAtNul", std::string("A\0B", 3), {"A"}},
                    SplitCase{"NulFirst", std::string("\0A", 2), {}},
                    SplitCase{"DoubleByteKept", "\x93\xfa\r\n\x82\xa0", {"\x93\xfa", "\x82\xa0"}}),
    [](const auto& info) { return info.param.name; });

TEST(LineListTest, JoinEndsEveryLineWithCrLf) {
    EXPECT_EQ((LineList{"A", "B"}).Text(), "A\r\nB\r\n");
    EXPECT_EQ(LineList{}.Text(), "");
    EXPECT_EQ((LineList{""}).Text(), "\r\n");
}

// The join in pieces gives the same text and stops after every piece,
// never after the last line (nothing is left to do then).
TEST(LineListTest, JoinInPiecesStopsBetweenThem) {
    // Four lines are left after the first is deleted. In pieces of two, the join stops once, after
    // "b", and not after "d".
    LineList list{"a", "", "b", "c", "d"};
    list.DeleteFirst();
    int stops = 0;
    EXPECT_EQ(list.Text([&stops] { ++stops; }, 2), "\r\nb\r\nc\r\nd\r\n");
    EXPECT_EQ(stops, 1);
}

TEST(LineListTest, KeepsDuplicatesAndOrder) {
    LineList list;
    for (const char* s : {"b", "a", "b"}) list.Add(s);
    EXPECT_EQ(list, (LineList{"b", "a", "b"}));
}

TEST(LineListTest, IndexPastTheEndIsAnIndexError) {
    LineList list{"a"};
    EXPECT_THROW(list.At(1), IndexError);
    EXPECT_THROW(list.Delete(1), IndexError);
    list.DeleteLast();
    EXPECT_THROW(list.DeleteFirst(), IndexError);
}

TEST(LineListTest, DeletesAtBothEnds) {
    LineList list{"1", "2", "3", "4"};
    list.DeleteFirst();
    list.DeleteLast();
    // The list is now "2", "3"; indexes count from the new first line, so 1 takes away "3".
    list.Delete(1);
    EXPECT_EQ(list, (LineList{"2"}));
}

TEST(LineListTest, ReadsAFileAsBytes) {
    const auto file = std::filesystem::path(testing::TempDir()) / "linelist.txt";
    {
        std::FILE* f = std::fopen(file.c_str(), "wb");
        // The count of 7 is the exact number of bytes: a, CR, LF, two for the next line, LF and
        // the last one.
        std::fwrite("a\r\n\x82\xa0\n\xff", 1, 7, f);
        std::fclose(f);
    }
    LineList list;
    list.LoadFromFile(file);
    EXPECT_EQ(list, (LineList{"a", "\x82\xa0", "\xff"}));
    std::filesystem::remove(file);
    EXPECT_THROW(list.LoadFromFile(file), FileError);
}

}  // namespace
}  // namespace scrivette

namespace scrivette {
namespace {

TEST(LineListTest, ReplacesALineByAPartOfItself) {
    LineList list{"  abc  ", "x"};
    // Three characters from offset 2 of "  abc  " are "abc".
    list.Set(0, list[0].substr(2, 3));
    list.Add(list[1]);
    list.Set(1, "longer than the short-string buffer of a std::string");
    EXPECT_EQ(list, (LineList{"abc", "longer than the short-string buffer of a std::string", "x"}));
    EXPECT_EQ(list.Text(), "abc\r\nlonger than the short-string buffer of a std::string\r\nx\r\n");
}

// The cuts reach as far as the line does, and never into its neighbours.
TEST(LineListTest, CutsALineAtEitherEnd) {
    LineList list{"  abc  ", "x", ""};
    // CutBack takes the length to keep and CutFront the number of characters to drop: 5 leaves "
    // abc", then 2 leaves "abc".
    list.CutBack(0, 5);
    list.CutFront(0, 2);
    list.CutFront(1, 4);
    list.CutBack(2, 3);
    EXPECT_EQ(list, (LineList{"abc", "", ""}));
    list.Add("y");
    EXPECT_EQ(list.Text(), "abc\r\n\r\n\r\ny\r\n");
    EXPECT_THROW(list.CutFront(4, 1), IndexError);
    EXPECT_THROW(list.CutBack(4, 1), IndexError);
}

TEST(LineListTest, CopiesAreIndependent) {
    LineList a{"one"};
    LineList b = a;
    b.Set(0, "two");
    a.Add("three");
    EXPECT_EQ(a, (LineList{"one", "three"}));
    EXPECT_EQ(b, (LineList{"two"}));
}

}  // namespace
}  // namespace scrivette

namespace scrivette {
namespace {

// The break scan reads sixteen, then eight bytes at a time: a break at every
// place of both, and bytes that differ from CR or LF only in their high bit.
TEST(LineListTest, FindsBreaksAtEveryPlaceOfAWord) {
    for (std::size_t at = 0; at <= 40; ++at) {
        for (const char* lineBreak : {"\n", "\r", "\r\n"}) {
            SCOPED_TRACE(testing::Message() << "break at " << at << " "
                                            << (lineBreak[0] == '\n' ? "LF"
                                                : lineBreak[1]       ? "CRLF"
                                                                     : "CR"));
            const std::string before(at, '\x8d'), after(40 - at, '\x8a');
            LineList list;
            list.SetText(before + lineBreak + after);
            // With the break at 40 nothing follows it, so one line is expected; at 0 the first
            // line is empty but still counts.
            const LineList expected = after.empty() ? LineList{before} : LineList{before, after};
            EXPECT_EQ(list, expected);
        }
    }
}

}  // namespace
}  // namespace scrivette
