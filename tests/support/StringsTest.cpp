/*
 * Pins down the text helpers byte by byte: lead bytes, trimming, splitting and joining of quoted
 * fields, key lines and the reading of INI values. Fields are read in two ways, as a whole list
 * and one at a time, and both must agree. The INI tests go through a fixture that owns one file
 * path, writes the file when a test asks for it and removes it afterwards.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "kit/TempFolder.h"
#include "support/Errors.h"
#include "support/Strings.h"

namespace scrivette {
namespace {

// Copies the list into a plain vector so that the cases below can compare it with a braced list of
// strings.
std::vector<std::string> Fields(std::string_view text) {
    LineList list;
    SplitFields(text, ' ', '"', list);
    return {list.begin(), list.end()};
}

TEST(StringsTest, LeadBytesAreTheCodePage932Ranges) {
    // The counter is an int because an unsigned char would wrap from 255 to 0 and the loop would
    // never end.
    for (int b = 0; b < 256; ++b) {
        const bool expected = (b >= 0x81 && b <= 0x9f) || (b >= 0xe0 && b <= 0xfc);
        EXPECT_EQ(IsLeadByte(static_cast<unsigned char>(b)), expected) << b;
    }
}

TEST(StringsTest, Trims) {
    // Only spaces and tabs count as blanks: line ends stay, and they shield the blanks next to
    // them.
    const struct {
        const char* text;
        const char* left;
        const char* right;
        const char* both;
    } cases[] = {
        {" \ta b\t ", "a b\t ", " \ta b", "a b"},
        {" \t ", "", "", ""},
        {"", "", "", ""},
        {"x", "x", "x", "x"},
        {"\x81\x40x ", "\x81\x40x ", "\x81\x40x", "\x81\x40x"},  // full-width space stays
        {"\r\n x \r\n", "\r\n x \r\n", "\r\n x \r\n", "\r\n x \r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(test::Quoted(c.text));
        EXPECT_EQ(TrimLeftBlank(c.text), c.left);
        EXPECT_EQ(TrimRightBlank(c.text), c.right);
        EXPECT_EQ(TrimBlank(c.text), c.both);
    }
}

TEST(StringsTest, SplitFields) {
    using V = std::vector<std::string>;
    // A separator ends a field but does not start one at the end of the text: "a " gives one field
    // and two spaces give two empty ones. Quotes stay in the field, and a doubled quote inside
    // them becomes one. In the unclosed row, b is followed by a doubled quote that shrinks to one,
    // so the result only looks closed.
    const struct {
        std::string text;
        V fields;
    } cases[] = {
        {"Date: Mon, \"5 Jan\" 1998", {"Date:", "Mon,", "\"5 Jan\"", "1998"}},
        {"a  b", {"a", "", "b"}},
        {" a", {"", "a"}},
        {"a ", {"a"}},
        {"  ", {"", ""}},
        {"", {}},
        {"\"a \"\"b\"\" c\" d", {"\"a \"b\" c\"", "d"}},
        {"\"abc", {"\"abc"}},
        {"\"\"", {"\"\""}},
        {"\"", {"\""}},
        {"x\"y z\"w", {"x\"y z\"w"}},
        {"a \"b\"\"", {"a", "\"b\""}},  // unclosed after a doubled quote
        // 12年 3月
        {"12\x94\x4e 3\x8c\x8e", {"12\x94\x4e", "3\x8c\x8e"}},
        // A lead byte takes the space behind it; one at the end stands alone.
        {"a\x81 b", {"a\x81 b"}},
        {"a \x81", {"a", "\x81"}},
        {"\"\x81", {"\"\x81"}},
        {"\"\x81\"", {"\"\x81\""}},  // the quote is the lead byte's trail byte
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(test::Quoted(c.text));
        EXPECT_EQ(Fields(c.text), c.fields);
        V read;  // the same fields one at a time
        std::size_t pos = 0;
        // The field starts out as "stale" so that a call which appends to it, or leaves it alone
        // for an empty field, shows up in the comparison. The position carries over from call to
        // call, and a false result ends the loop.
        for (std::string field = "stale"; ReadField(c.text, ' ', '"', pos, field);)
            read.push_back(field);
        EXPECT_EQ(read, c.fields);
    }
}

// A list that is used again must not keep lines from an earlier split.
TEST(StringsTest, SplitFieldsClearsTheListFirst) {
    LineList list{"old"};
    SplitFields("x", ' ', '"', list);
    EXPECT_EQ(list, (LineList{"x"}));
}

TEST(StringsTest, JoinQuoted) {
    EXPECT_EQ(JoinQuoted({}), "");
    EXPECT_EQ(JoinQuoted({"x"}), "\"x\"");
    EXPECT_EQ(JoinQuoted({"a", "b\"c", ""}), "\"a\",\"b\"\"c\",\"\"");
    // One empty item gives a pair of quotes and an empty list gives nothing, so the two stay
    // distinct.
    EXPECT_EQ(JoinQuoted({""}), "\"\"");
}

// The equals sign must follow the key directly, with the same case and no blank before or between.
// The value starts after the first equals sign, so later ones and any blanks belong to it.
TEST(StringsTest, KeyLines) {
    EXPECT_TRUE(IsKeyLine("Key", "Key=v"));
    EXPECT_TRUE(IsKeyLine("Key", "Key="));
    EXPECT_FALSE(IsKeyLine("Key", " Key=v"));
    EXPECT_FALSE(IsKeyLine("Key", "Key =v"));
    EXPECT_FALSE(IsKeyLine("Key", "Key"));
    EXPECT_FALSE(IsKeyLine("Key", "key=v"));
    EXPECT_EQ(ValueOfLine("Key=a=b"), "a=b");
    EXPECT_EQ(ValueOfLine("Key="), "");
    EXPECT_EQ(ValueOfLine("Key= v "), " v ");
}

class ReadIniStringTest : public testing::Test {
protected:
    std::filesystem::path Write(const std::string& text) {
        // The stream is a temporary that closes at the end of this statement, so the text is on
        // disk before the path is returned. A second call in the same test replaces the old
        // content.
        std::ofstream(file_, std::ios::binary) << text;
        return file_;
    }
    // One file per test: ctest runs the tests in parallel processes.
    std::filesystem::path file_ =
        std::filesystem::path(testing::TempDir()) /
        (std::string("strings-") + testing::UnitTest::GetInstance()->current_test_info()->name() +
         ".INI");
    // Handles a folder as well as a file, which the unreadable case needs, and does nothing if the
    // test left neither.
    void TearDown() override { std::filesystem::remove_all(file_); }
};

TEST_F(ReadIniStringTest, FindsTheKeyOnlyInItsExactSection) {
    // The first FindString stands before any header, so a reader that ignores sections would
    // return "before" and fail.
    const auto file = Write(
        "FindString=before\r\n[Format]\r\nDate=YYMMDD\r\nFindString=\"a\",\"b\"\r\n"
        "[WebMail]\r\nServiceName=\"x\"\r\n");
    const struct {
        const char* section;
        const char* key;
        const char* expected;
    } cases[] = {
        {"Format", "FindString", "\"a\",\"b\""},
        {"format", "FindString", "default"},
        {"Format", "findstring", "default"},
        {"Format", "ServiceName", "default"},  // the scan stops at [WebMail]
        {"WebMail", "ServiceName", "\"x\""},
        {"Other", "Date", "default"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.section) + "/" + c.key);
        EXPECT_EQ(ReadIniString(file, c.section, c.key, "default"), c.expected);
    }
}

TEST_F(ReadIniStringTest, LineForms) {
    using namespace std::string_literals;
    // The text is a std::string because one row holds a NUL: as a plain char pointer it would be
    // cut there before reaching the reader.
    const struct {
        std::string text;
        const char* expected;
    } cases[] = {
        {"[Format]\r\n FindString=x\r\n", "default"},
        {"[Format]\r\nFindString =x\r\n", "default"},
        {"[Format]\r\nFindString=a=b\r\n", "a=b"},
        {"[Format]\r\nFindString=\r\n", ""},
        {"[Format]\r\n\r\nFindString=1\r\nFindString=2\r\n", "1"},
        {"[Format]\nFindString=lf\n", "lf"},
        {"[Format]\rFindString=cr", "cr"},
        {" [Format]\r\nFindString=x\r\n", "default"},
        {"[Format]\r\n[Format]\r\nFindString=second\r\n", "default"},  // only the first header
        {"[Format]\r\nFindString=x\0y\r\n"s, "x"},                     // the text ends at a NUL
        {"\xEF\xBB\xBF[Format]\r\nFindString=bom\r\n", "bom"},  // an editor's byte order mark
        {"\xEF\xBB\xBF\xEF\xBB\xBF[Format]\r\nFindString=x\r\n", "default"},  // only one
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(test::Quoted(c.text));
        EXPECT_EQ(ReadIniString(Write(c.text), "Format", "FindString", "default"), c.expected);
        // The same text straight from memory must give what the file gave.
        EXPECT_EQ(ReadIniStringOfText(c.text, "Format", "FindString", "default"), c.expected);
    }
}

// Absence is an ordinary case that yields the default without an exception, unlike the folder in
// the next test.
TEST_F(ReadIniStringTest, MissingFileGivesTheDefault) {
    EXPECT_EQ(ReadIniString(file_, "Format", "FindString", "d"), "d");
    EXPECT_EQ(ReadIniString(file_ / "below-a-file", "Format", "FindString", "d"), "d");
}

TEST_F(ReadIniStringTest, UnreadableFileRaises) {
    // A folder in place of the file cannot be read.
    std::filesystem::create_directory(file_);
    EXPECT_THROW(ReadIniString(file_, "Format", "FindString", "d"), FileError);
}

}  // namespace
}  // namespace scrivette
