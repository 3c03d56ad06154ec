// The forms scrivette-cli writes texts in.
#include <gtest/gtest.h>

#include "cli/Escape.h"

namespace scrivette::cli {
namespace {

TEST(EscapeTest, JsonStringsAreValidUtf8WithEveryControlEscaped) {
    const struct {
        const char* name;
        // Text holding a NUL needs its length given, or the string would end there.
        std::string in;
        std::string json;
    } cases[] = {
        {"quote and backslash", "a\"b\\c", R"("a\"b\\c")"},
        {"short escapes", "\t\r\n", R"("\t\r\n")"},
        {"other C0 and DEL", std::string("\x00\x01\x1b\x7f", 4), R"("\u0000\u0001\u001b\u007f")"},
        {"C1 (U+0085, U+009B)", "\xc2\x85\xc2\x9b", R"("\u0085\u009b")"},
        {"Japanese stays", "日本", "\"日本\""},
        {"invalid bytes", "a\xff\xe9z", R"("a\udcff\udce9z")"},
        {"truncated sequence", "\xe6\x97", R"("\udce6\udc97")"},
        {"overlong form", "\xc0\xaf", R"("\udcc0\udcaf")"},
        {"encoded surrogate", "\xed\xa0\x80", R"("\udced\udca0\udc80")"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(JsonString(c.in), c.json);
    }
}

// The backslash is doubled so that a name holding \t in two characters stays distinct from one
// holding a tab.
TEST(EscapeTest, TsvFieldsKeepOneFieldOnOneLine) {
    const struct {
        const char* name;
        std::string in;
        std::string field;
    } cases[] = {
        {"plain", "a b.txt", "a b.txt"},
        {"tab and breaks", "a\tb\nc\rd", R"(a\tb\nc\rd)"},
        {"backslash", R"(a\t)", R"(a\\t)"},
        {"other controls", "\x1b[0m\x7f", R"(\x1b[0m\x7f)"},
        {"bytes that are not UTF-8 are escaped as the JSON escapes them", "b\xe9.txt",
         R"(b\udce9.txt)"},
        {"UTF-8 stays", "\xe3\x81\x82\xc3\xa9", "\xe3\x81\x82\xc3\xa9"},
        {"a truncated sequence and an overlong form", "\xe6\x97 \xc0\xaf",
         R"(\udce6\udc97 \udcc0\udcaf)"},
        {"escapes side by side and at both ends", "\t\\x\n\n", R"(\t\\x\n\n)"},
        {"a long plain field", "/tmp/scrivette/mail/980101A.TXT",
         "/tmp/scrivette/mail/980101A.TXT"},
        {"escapes behind runs of eight plain bytes",
         "0123456789abcdef\\01234567\x1f\xe3\x81\x82\xe3\x81\x82\xe3\x81\x7f",
         R"(0123456789abcdef\\01234567\x1f)"
         "\xe3\x81\x82\xe3\x81\x82"
         R"(\udce3\udc81\x7f)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(TsvField(c.in), c.field);
    }
}

TEST(EscapeTest, VisibleTextShowsControlsButKeepsBreaksAndTabs) {
    EXPECT_EQ(VisibleText("a\tb\r\nc\r\n"), "a\tb\r\nc\r\n");
    // A control is shown as U+2400 plus its code: ESC, 0x1b, as U+241B.
    EXPECT_EQ(VisibleText("\x1b]0;x\x07"), "\xe2\x90\x9b]0;x\xe2\x90\x87");
    // Only CR LF together is kept as a break. The literal is split because the c of "cr" would
    // extend the hex escape \x8d.
    EXPECT_EQ(VisibleText("lone\rcr\n"),
              "lone\xe2\x90\x8d"
              "cr\xe2\x90\x8a");
    // DEL has its own sign, U+2421. The two-byte C1 control and the invalid byte each become one
    // U+FFFD.
    EXPECT_EQ(VisibleText("\x7f\xc2\x9b\xff"), "\xe2\x90\xa1\xef\xbf\xbd\xef\xbf\xbd");
}

}  // namespace
}  // namespace scrivette::cli
