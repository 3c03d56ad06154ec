// A mail's text as its save writes it, known by its size and hash before
// it is joined.
#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "cli/MemoContent.h"

namespace scrivette::cli {
namespace {

TEST(MemoContentTest, SizeAndTextAreThoseOfTheJoinedLines) {
    const struct {
        const char* name;
        LineList lines;
    } cases[] = {
        {"no line", {}},
        {"an empty line", {""}},
        {"lines", {"Date: 5 Jan 1998", "", "本文"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const MemoContent content(c.lines);
        EXPECT_EQ(content.Text(), c.lines.Text());
        EXPECT_EQ(content.Size(), c.lines.Text().size());
        EXPECT_EQ(MemoContent(c.lines).TakeText(), c.lines.Text());
    }
}

// Lines that join to texts of the same size hash apart; the same lines
// hash alike.
TEST(MemoContentTest, TheHashTellsLinesOfTheSameSizeApart) {
    const LineList a = {"ab", "cd"};
    const LineList b = {"abc", "d"};
    const LineList c = {"cd", "ab"};
    const LineList long1 = {std::string(40, 'x') + "1"};
    const LineList long2 = {std::string(40, 'x') + "2"};
    EXPECT_EQ(MemoContent(a).Hash(), MemoContent(LineList{"ab", "cd"}).Hash());
    EXPECT_NE(MemoContent(a).Hash(), MemoContent(b).Hash());
    EXPECT_NE(MemoContent(a).Hash(), MemoContent(c).Hash());
    EXPECT_NE(MemoContent(long1).Hash(), MemoContent(long2).Hash());
}

TEST(MemoContentTest, AJoinedTextKnowsOnlyTheHashItWasGiven) {
    const LineList lines = {"Date: 5 Jan 1998", "text"};
    const std::string text = lines.Text();
    const std::size_t hash = MemoContent(lines).Hash();
    const MemoContent hashed(text, hash);
    EXPECT_TRUE(hashed.Hashed());
    EXPECT_EQ(hashed.Hash(), hash);
    EXPECT_EQ(hashed.Size(), text.size());
    EXPECT_EQ(&hashed.Text(), &text);  // no copy
    EXPECT_FALSE(MemoContent(text, std::nullopt).Hashed());
    EXPECT_EQ(MemoContent(text, std::nullopt).TakeText(), text);
}

}  // namespace
}  // namespace scrivette::cli
