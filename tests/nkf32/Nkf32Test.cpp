// The conversion module as the analysis uses it: loaded by path, option 109,
// an output buffer of exactly twice the input's length.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "kit/LoadedModule.h"
#include "nkf32/Coding.h"
#include "nkf32/Convert.h"
#include "nkf32/nkf32.h"

namespace scrivette::nkf {

// A failing row of the detection shows the coding by its name.
void PrintTo(Coding coding, std::ostream* os) {
    switch (coding) {
        case Coding::ShiftJis:
            *os << "ShiftJis";
            return;
        case Coding::EucJp:
            *os << "EucJp";
            return;
        case Coding::Iso2022Jp:
            *os << "Iso2022Jp";
            return;
        case Coding::Utf8:
            *os << "Utf8";
            return;
        case Coding::Ascii:
            *os << "Ascii";
            return;
        case Coding::Latin1:
            *os << "Latin1";
            return;
        case Coding::Windows1252:
            *os << "Windows1252";
            return;
        case Coding::Koi8R:
            *os << "Koi8R";
            return;
        case Coding::Gb2312:
            *os << "Gb2312";
            return;
    }
    *os << "Coding(" << static_cast<int>(coding) << ")";
}

namespace {

constexpr std::size_t kGuard = 64;
constexpr char kGuardByte = '\x5a';

using SetOptionFn = void(int32_t);
using ConvertFn = void(char*, const char*);

// Calls the entries like the analysis: the buffer holds exactly 2 * length
// bytes, followed by a guard region that must stay untouched.
std::string CallEntries(SetOptionFn* setOption, ConvertFn* convert, const std::string& in) {
    const std::size_t size = 2 * std::strlen(in.c_str());
    std::vector<char> buffer(size + kGuard, kGuardByte);
    setOption(109);
    convert(buffer.data(), in.c_str());
    for (std::size_t i = size; i < buffer.size(); ++i)
        if (buffer[i] != kGuardByte)
            ADD_FAILURE() << "byte " << i << " written behind the buffer of " << size;
    if (size == 0) return {};
    const std::size_t length = ::strnlen(buffer.data(), size);
    EXPECT_LT(length, size) << "no NUL inside the buffer";
    return std::string(buffer.data(), length);
}

// The built module, loaded by its path as the analysis loads it.
class Module : public test::LoadedModule {
public:
    Module() : LoadedModule(test::ModuleBesideTest(NKF32_MODULE_NAME)) {}

    std::string Convert(const std::string& in) const {
        auto* setOption = Entry<SetOptionFn>("SetNkfOption");
        auto* convert = Entry<ConvertFn>("NkfConvert");
        if (!setOption || !convert) {
            ADD_FAILURE() << "module or entries missing: " << File() << " " << Error();
            return {};
        }
        return CallEntries(setOption, convert, in);
    }
};

// Through the loaded module, and through the entries linked in directly.
void ExpectConverts(const std::string& in, const std::string& expected) {
    EXPECT_EQ(Module().Convert(in), expected) << "loaded module";
    EXPECT_EQ(CallEntries(SetNkfOption, NkfConvert, in), expected) << "linked entries";
}

struct Case {
    const char* what;
    std::string in;
    std::string out;  // CP932
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.what; }

class Conversion : public testing::TestWithParam<Case> {};

TEST_P(Conversion, GivesCp932) { ExpectConverts(GetParam().in, GetParam().out); }

std::string CaseName(const testing::TestParamInfo<Case>& info) {
    std::string name;
    for (const char* c = info.param.what; *c; ++c)
        name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
    return name;
}

// 日本語 in CP932, the result most cases expect.
const std::string kNihongo = "\x93\xfa\x96\x7b\x8c\xea";

INSTANTIATE_TEST_SUITE_P(
    Codings, Conversion,
    testing::Values(
        Case{"ascii", "Subject: hello\r\n", "Subject: hello\r\n"},
        Case{"sjis kanji", "A " + kNihongo + "\r\n", "A " + kNihongo + "\r\n"},
        // ｶﾅ ｶﾀｶﾅ: pairs of half-width katakana are valid EUC-JP as well, and a
        // text of three characters is taken for EUC-JP (凝 鏡凝); a paste, known to
        // be Shift_JIS, keeps them (RealMailTest).
        Case{"sjis half-width katakana", "\xb6\xc5 \xb6\xc0\xb6\xc5\r\n",
             "\x8b\xc3 \x8b\xbe\x8b\xc3\r\n"},
        Case{"sjis half-width katakana with punctuation", "\xb1\xb2\xa4\xb3\xb4\xa1",
             "\x89\x51\x82\xb1\x8a\x9f"},  // 渦こ粥
        Case{"sjis invalid bytes kept", "\x80x\xa0\xfd\xfe\xff" + kNihongo + "\x85\x40\x82",
             "\x80x\xa0\xfd\xfe\xff" + kNihongo + "\x85\x40\x82"},
        Case{"sjis escape bytes kept", "a\x1b[1mb", "a\x1b[1mb"},
        Case{"euc kanji and hiragana", "\xc6\xfc\xcb\xdc\xb8\xec \xa4\xa2\xa4\xa4\xa4\xa6",
             kNihongo + " \x82\xa0\x82\xa2\x82\xa4"},
        Case{"euc ss2 katakana", "\xa4\xa2\x8e\xb6\x8e\xc5", "\x82\xa0\xb6\xc5"},  // あｶﾅ
        Case{"euc ss3 with and without cp932 form", "\xa4\xa2\x8f\xf3\xf3\x8f\xa2\xaf",
             "\x82\xa0\xfa\x40\x81\xac"},                               // あⅰ〓
        Case{"euc wave dash", "\xa4\xf3\xa1\xc1", "\x82\xf1\x81\x60"},  // ん～
        Case{"jis kanji", "\x1b$BF|K\\8l\x1b(B!", kNihongo + "!"},
        Case{"jis 1978 designation", "\x1b$@F|K\\8l\x1b(B", kNihongo},
        Case{"jis roman", "\x1b(Ja\\b~\x1b(B", "a\\b~"},
        Case{"jis katakana designation", "\x1b(I6E\x1b(B", "\xb6\xc5"},
        Case{"jis katakana shift out",
             "a\x0e"
             "6E\x0f"
             "b",
             "a\xb6\xc5"
             "b"},
        Case{"jis nec specials", "\x1b$B-!-5-j\x1b(B", "\x87\x40\x87\x54\x87\x8a"},  // ①Ⅰ㈱
        Case{"jis nec-selected ibm row", "\x1b$By!\x1b(B", "\xfa\x5c"},  // 纊, in the IBM form
        Case{"jis unassigned row", "\x1b$B)!\x1b(B", "\x81\xac"},
        Case{"jis x 0212", "\x1b$(DTc\x1b(B", "\xfa\x5c"},  // 纊
        Case{"jis shift state ends with the line", "\x1b$BF|\r\nab", "\x93\xfa\r\nab"},
        Case{"jis delete byte inside kanji", "\x1b$(D\x7f\x1b$BF|\x7f\x1b(B", "\x7f\x93\xfa\x7f"},
        Case{"jis lone byte", "\x1b$BF|F\x1b(B", "\x93\xfa\x81\xac"},
        Case{"utf-8", "\xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e ok", kNihongo + " ok"},
        // Detection stops once only one coding is left; a later byte invalid in it
        // makes the text Shift_JIS after all.
        Case{"euc start of a sjis text", "\xb0\xa1\xfd\xa1 \x93\xfa", "\xb0\xa1\xfd\xa1 \x93\xfa"},
        Case{"utf-8 start of a sjis text", "\xc3\xa0 =?utf-8?B?5pel?= \x82\xa0",
             "\xc3\xa0 \x93\xfa \x82\xa0"},
        Case{"utf-8 with bom", "\xef\xbb\xbf\xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e", kNihongo},
        Case{"utf-8 katakana and nec specials", "\xef\xbd\xb6\xe2\x91\xa0\xe3\x88\xb1",
             "\xb6\x87\x40\x87\x8a"},  // ｶ①㈱
        Case{
            "utf-8 jis-style characters",
            "\xe3\x80\x9c\xe2\x80\x96\xe2\x88\x92\xc2\xa2\xc2\xa3\xc2\xac\xe2\x80\x94",  // 〜‖−¢£¬—
            "\x81\x60\x81\x61\x81\x7c\x81\x91\x81\x92\x81\xca\x81\x5c"},
        Case{"utf-8 unmappable", "\xe6\x97\xa5\xf0\x9f\x98\x80\xc3\xa9",
             "\x93\xfa\x81\xac"
             "e"},  // 日😀é: é by its best fit
        Case{"mime b iso-2022-jp", "Subject: =?ISO-2022-JP?B?GyRCRnxLXDhsGyhC?=\r\n",
             "Subject: " + kNihongo + "\r\n"},
        Case{"mime q shift_jis", "=?shift_jis?Q?=93=FA=96=7B_x?=", "\x93\xfa\x96\x7b x"},
        Case{"mime word split in a character",
             "=?utf-8?B?5pel5g==?= =?utf-8?B?nKzoqp4=?=", kNihongo},
        Case{"mime word split in an escape",
             "=?iso-2022-jp?B?GyQ=?=\r\n =?iso-2022-jp?B?QkZ8S1w=?=\t=?iso-2022-jp?B?OGwbKEI=?=",
             kNihongo},
        Case{"mime mixed charsets",
             "=?euc-jp?B?xvzL3Ljs?= =?utf-8?Q?=E6=97=A5?=", kNihongo + "\x93\xfa"},
        Case{"mime words on separate lines stay apart",
             "=?sjis?B?k/qWew==?=\r\n=?sjis?B?tsU=?=", "\x93\xfa\x96\x7b\r\n\xb6\xc5"},
        Case{"mime space before a plain word stays", "=?sjis?B?tsU=?= x", "\xb6\xc5 x"},
        Case{"mime unknown charset",
             "=?x-unknown?B?tsU=?= =?sjis?B?tsU=?=", "=?x-unknown?B?tsU=?= \xb6\xc5"},
        Case{"mime malformed words stay", "a=?sjis?B?tsU=?x =?sjis?X?tsU=?= =?sjis?B?t!U=?= =?",
             "a=?sjis?B?tsU=?x =?sjis?X?tsU=?= =?sjis?B?t!U=?= =?"},
        Case{"mime word decoding to a nul", "=?utf-8?B?AA==?=x", "=?utf-8?B?AA==?=x"},
        Case{"mime in an euc text", "\xa4\xf3 =?utf-8?B?5pel?=", "\x82\xf1 \x93\xfa"},
        Case{"mime look-alike inside jis kanji", "\x1b$B=?\x1b(B", "\x8f\x5e"}
        // 戎, not a MIME word
        ),
    CaseName);

TEST(Charsets, EverySpellingDecodes) {
    const struct {
        const char* label;
        const char* text;  // 日 in that charset, base64
    } cases[] = {
        {"iso-2022-jp", "GyRCRnwbKEI="},
        {"ISO-2022-JP-MS", "GyRCRnwbKEI="},
        {"Iso-2022-Jp", "GyRCRnwbKEI="},
        {"shift_jis", "k/o="},
        {"Shift-JIS", "k/o="},
        {"x-sjis", "k/o="},
        {"SJIS", "k/o="},
        {"windows-31j", "k/o="},
        {"CP932", "k/o="},
        {"euc-jp", "xvw="},
        {"X-EUC-JP", "xvw="},
        {"UTF-8", "5pel"},
        {"utf8", "5pel"},
        {"iso-2022-jp*ja", "GyRCRnwbKEI="},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        ExpectConverts(std::string("=?") + c.label + "?B?" + c.text + "?=", "\x93\xfa");
    }
    ExpectConverts("=?us-ascii?Q?a=5Fb?=", "a_b");
}

TEST(Detection, TellsTheCodingsApart) {
    const struct {
        const char* what;
        std::string text;
        Coding coding;
    } cases[] = {
        {"empty", "", Coding::ShiftJis},
        {"ascii", "plain text", Coding::ShiftJis},
        {"sjis hiragana", "\x82\xa0\x82\xa2", Coding::ShiftJis},
        // Two EUC-JP kanji as well: short texts are taken for EUC-JP.
        {"sjis half-width katakana pairs", "\xb6\xc5\xb6\xc0", Coding::EucJp},
        {"longer sjis half-width katakana pairs", "\xb6\xc5\xb6\xc0 \xb6\xc5\xb6\xc0",
         Coding::ShiftJis},
        {"sjis katakana after kanji", kNihongo + "\xb6\xc5", Coding::ShiftJis},
        {"valid in no coding", "\xa0\x80\xff", Coding::ShiftJis},
        {"euc hiragana", "\xa4\xb3\xa4\xf3\xa4\xcb\xa4\xc1\xa4\xcf", Coding::EucJp},  // こんにちは
        // Pairs of the kana rows: far likelier EUC-JP than Shift_JIS punctuation.
        {"too short to be told from sjis katakana", "\xa4\xa2\xa4\xa4", Coding::EucJp},
        {"euc ruling sjis out", "\xb0\xa1\xfd\xa1", Coding::EucJp},
        {"euc rows sjis reads as katakana", "\xa4\xb3\xa4\xf3\xc6\xfc\xcb\xdc",
         Coding::EucJp},  // こん日本
        {"utf-8", "\xe6\x97\xa5", Coding::Utf8},
        {"jis", "\x1b$BF|\x1b(B", Coding::Iso2022Jp},
        {"jis katakana by shift out",
         "a\x0e"
         "6E\x0f",
         Coding::Iso2022Jp},
        {"jis with 8-bit katakana", "\x1b$BF|\x1b(B\xb6", Coding::Iso2022Jp},
        {"escape that designates nothing", "\x1b[0m", Coding::ShiftJis},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Detect(c.text).coding, c.coding);
    }
}

TEST(Bound, EmptyInputWritesNothing) {
    // CallEntries checks that the zero-size buffer's guard stays as it was.
    EXPECT_EQ(Module().Convert(""), "");
    EXPECT_EQ(CallEntries(SetNkfOption, NkfConvert, ""), "");
}

TEST(Bound, ResultThatDoesNotFitLeavesTheInput) {
    // Seven bytes of JIS katakana that have no form give eight bytes of "〓".
    const std::string in = "\x1b(I````";
    std::string big(64, '\0');
    ASSERT_EQ(Convert(in, big.data(), big.size()), 8u);
    std::string out(9, kGuardByte);
    EXPECT_EQ(Convert(in, out.data(), 8), in.size());
    EXPECT_EQ(out, in + '\0' + kGuardByte);
}

TEST(Bound, NoCapacityWritesNothing) {
    char byte = kGuardByte;
    EXPECT_EQ(Convert("abc", &byte, 0), 0u);
    EXPECT_EQ(byte, kGuardByte);
}

TEST(Bound, LargeMailsFitTheirBuffer) {
    // Every coding on a text of many lines, through the module's exact buffer.
    const std::string line = "\x1b$BF|K\\8l\x1b(B =?utf-8?B?5pel?= abc\r\n";
    std::string in;
    for (int i = 0; i < 20000; ++i) in += line;
    std::string expected;
    for (int i = 0; i < 20000; ++i) expected += kNihongo + " \x93\xfa abc\r\n";
    ExpectConverts(in, expected);
}

TEST(Module, ExportsOnlyItsTwoEntries) {
    const Module module;
    EXPECT_NE(module.Entry("SetNkfOption"), nullptr);
    EXPECT_NE(module.Entry("NkfConvert"), nullptr);
    EXPECT_EQ(
        module.Entry("_ZN9scrivette3nkf7ConvertESt17basic_string_viewIcSt11char_traitsIcEEPcm"),
        nullptr);
}

}  // namespace
}  // namespace scrivette::nkf
