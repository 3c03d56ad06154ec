/*
 * Checks the reading, editing and saving of INI text by IniFile, and holds ReadIniString, which
 * looks a value up in a file by path, to the same answers. Most tests hand the text to the
 * constructor and look at the values read or at Text() after a write, so they need no file. Those
 * that compare the two readers put a file in the test temp folder first, through
 * ReplaceFileAtomically or UpdateFile, and remove it at the end.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "kit/TempFolder.h"
#include "settings/IniFile.h"
#include "support/Errors.h"
#include "support/FileIO.h"
#include "support/Strings.h"

namespace scrivette {
namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;

// Stands in where a path is required but the text comes from the second argument; given alone, it
// is the missing file.
const fs::path kNoFile = "/nonexistent/s.INI";

TEST(IniFileTest, ReadsTheSameValuesAsReadIniString) {
    // Names match exactly, blanks and case included, so " Key" and "Key " are other keys than
    // "Key". The first exact match wins and its value runs from the first '=' to the line end:
    // "Key=a=b " gives "a=b ", not "second". The later [S] is not searched, so Other falls back to
    // the default.
    const std::string text =
        "Key=outside\r\n[S]\r\n\r\n Key=blank before\r\nKey =blank after\r\nkey=lower\r\n"
        "Key=a=b \r\nKey=second\r\n[T]\r\nEmpty=\r\n[S]\r\nOther=late section\r\n";
    const struct {
        const char* section;
        const char* key;
        const char* expected;
    } cases[] = {
        {"S", "Key", "a=b "},    {"s", "Key", "default"}, {"S", "key", "lower"},
        {"T", "Empty", ""},      {"T", "Key", "default"}, {"S", "Other", "default"},
        {"U", "Key", "default"},
    };
    const fs::path file = fs::path(testing::TempDir()) / "ini-agree.INI";
    ReplaceFileAtomically(file, text);
    const IniFile ini(kNoFile, text);
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.section) + "/" + c.key);
        EXPECT_EQ(ini.ReadString(c.section, c.key, "default"), c.expected);
        EXPECT_EQ(ReadIniString(file, c.section, c.key, "default"), c.expected);
    }
    fs::remove(file);
}

TEST(IniFileTest, IntegersAndBooleans) {
    // 7 marks the fallback, so no row may hold 7 as its real value. 2147483648 is one above
    // INT32_MAX and falls back, while INT32_MIN still fits.
    const struct {
        const char* value;
        int32_t integer;  // default 7
        bool boolean;     // default true
    } cases[] = {
        {"10", 10, true},
        {"-5", -5, true},
        {"0", 0, false},
        {"2", 2, true},
        {"abc", 7, true},
        {"", 7, true},
        {"true", 7, true},
        {" 1", 7, true},
        {"2147483648", 7, true},
        {"+3", 3, true},
        {"-2147483648", INT32_MIN, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(test::Quoted(c.value));
        const IniFile ini(kNoFile, "[S]\r\nK="s + c.value + "\r\n");
        EXPECT_EQ(ini.ReadInteger("S", "K", 7), c.integer);
        EXPECT_EQ(ini.ReadBool("S", "K", true), c.boolean);
        // With false as default, only a parsed nonzero number gives true: "2" gives true, but
        // "abc" leaves the integer at 7 and so gives false.
        EXPECT_EQ(ini.ReadBool("S", "K", false), c.boolean && c.integer != 7);
    }
    const IniFile empty(kNoFile, "");
    EXPECT_EQ(empty.ReadInteger("S", "K", 7), 7);
    EXPECT_FALSE(empty.ReadBool("S", "K", false));
}

TEST(IniFileTest, WritingAKey) {
    // A new key goes before the blank line that closes its section, and a new section gets a blank
    // line ahead of it, after an unfinished last line is ended.
    const struct {
        const char* name;
        std::string before;
        std::string after;  // after writing S / K = v
    } cases[] = {
        {"empty file", "", "[S]\r\nK=v\r\n"},
        {"changed in place, other lines kept",
         "; note\r\n[S]\r\n K=x\r\nK =x\r\nk=x\r\nK=old\r\nZ=1\r\n",
         "; note\r\n[S]\r\n K=x\r\nK =x\r\nk=x\r\nK=v\r\nZ=1\r\n"},
        {"added at the end of the section", "[S]\r\nA=1\r\n\r\n[T]\r\nK=t\r\n",
         "[S]\r\nA=1\r\nK=v\r\n\r\n[T]\r\nK=t\r\n"},
        {"added to an empty section", "[S]\r\n[T]\r\n", "[S]\r\nK=v\r\n[T]\r\n"},
        {"section added at the end", "[T]\r\nK=t", "[T]\r\nK=t\r\n\r\n[S]\r\nK=v\r\n"},
        {"only the first section line counts", "[S]\r\n[T]\r\n[S]\r\nK=old\r\n",
         "[S]\r\nK=v\r\n[T]\r\n[S]\r\nK=old\r\n"},
        {"line ends become CR LF", "[S]\nK=old\rX=1", "[S]\r\nK=v\r\nX=1\r\n"},
        {"bytes after a NUL are kept", "[T]\r\nA=\0\r\nB=2\r\n"s,
         "[T]\r\nA=\0\r\nB=2\r\n\r\n[S]\r\nK=v\r\n"s},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        IniFile ini(kNoFile, c.before);
        ini.WriteString("S", "K", "v");
        EXPECT_EQ(ini.Text(), c.after);
    }
}

TEST(IniFileTest, WritesIntegersAndBooleansAsDigits) {
    IniFile ini(kNoFile, "");
    ini.WriteInteger("S", "I", -42);
    ini.WriteBool("S", "T", true);
    ini.WriteBool("S", "F", false);
    EXPECT_EQ(ini.Text(), "[S]\r\nI=-42\r\nT=1\r\nF=0\r\n");
}

TEST(IniFileTest, EveryValueReadsBackAsWritten) {
    const fs::path file = fs::path(testing::TempDir()) / "ini-values.INI";
    // A file left by an aborted run would otherwise supply old keys.
    fs::remove(file);
    const std::string values[] = {
        "",
        "a=b",
        "[S]",
        "[",
        "\"a\",\"b\"",
        "a,b, c",
        "  blanks  ",
        "\t",
        "\x8f\x54\x8a\xa7\x81\x40\x83\x81\x81\x5b\x83\x8b",  // 週刊　メール
        "\x95\x5c=\\",                                       // 表: trail byte 0x5C
        "\xff\x80\x81",
    };
    {
        IniFile ini(file);
        for (std::size_t i = 0; i < std::size(values); ++i)
            ini.WriteString("S", "K" + std::to_string(i), values[i]);
        // The edits must reach the disk before both readers below open the file.
        ini.UpdateFile();
    }
    const IniFile back(file);
    for (std::size_t i = 0; i < std::size(values); ++i) {
        SCOPED_TRACE(test::Quoted(values[i]));
        const std::string key = "K" + std::to_string(i);
        // The default differs from every value, so an empty value that was lost would show up as
        // "default".
        EXPECT_EQ(back.ReadString("S", key, "default"), values[i]);
        EXPECT_EQ(ReadIniString(file, "S", key, "default"), values[i]);
    }
    fs::remove(file);
}

TEST(IniFileTest, RefusesWhatWouldBreakItsLine) {
    // Written out, the key "a=b" would read back as key "a" with value "b=v", and "[K" would start
    // like a section line.
    const struct {
        std::string section, key, value;
    } cases[] = {
        {"S", "K", "a\r\nb"}, {"S", "K", "a\nb"}, {"S", "K", "a\rb"}, {"S", "K", "a\0b"s},
        {"S", "a=b", "v"},    {"S", "[K", "v"},   {"S\n", "K", "v"},  {"S", "K\r", "v"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(test::Quoted(c.section + "/" + c.key + "=" + c.value));
        IniFile ini(kNoFile, "[S]\r\nK=old\r\n");
        EXPECT_THROW(ini.WriteString(c.section, c.key, c.value), FileError);
        // A refused write must leave the old text whole.
        EXPECT_EQ(ini.Text(), "[S]\r\nK=old\r\n");
    }
}

TEST(IniFileTest, MissingFileIsEmptyAndUnreadableFileRaises) {
    EXPECT_EQ(IniFile(kNoFile).Text(), "");
    EXPECT_THROW(IniFile(fs::path(testing::TempDir())), FileError);  // a folder
}

}  // namespace
}  // namespace scrivette
