// The conversion on material from real mail: stray bytes, short replies,
// pastes, web text, and the loss report, through the loaded module and its
// optional entries.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "kit/LoadedModule.h"
#include "nkf32/Convert.h"

namespace scrivette::nkf {
namespace {

using SetOptionFn = void(int32_t);
using ConvertFn = void(char*, const char*);
using SetCharsetFn = void(const char*);
using LossCountsFn = void(int64_t*, int64_t*);
using LossFn = int32_t(int32_t, int64_t*, uint32_t*);
using ApproximationFn = int32_t(int32_t, int64_t*, uint32_t*);

// Every two digits become one byte, so "c3bd" gives the bytes C3 BD. The loop's bound drops an odd
// last digit, and std::stoi throws on a pair that starts with a letter outside the hex digits.
std::string Hex(const std::string& hex) {
    std::string out;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
        out += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
    return out;
}

// The module loaded by its path, called as the analysis calls it.
class Module {
public:
    // A missing entry is recorded as a failure but does not end the test, so callers must check
    // for null before they call it.
    template <typename F>
    F* Entry(const char* name) const {
        F* entry = module_.Entry<F>(name);
        if (!entry)
            ADD_FAILURE() << "no entry " << name << " in " << module_.File() << " "
                          << module_.Error();
        return entry;
    }
    // Converts in; charset, when not null, is given before.
    std::string Convert(const std::string& in, const char* charset = nullptr) const {
        auto* setOption = Entry<SetOptionFn>("SetNkfOption");
        auto* convert = Entry<ConvertFn>("NkfConvert");
        // Looked up even when charset is null, so a module without this entry fails every
        // conversion here and Convert returns an empty string.
        auto* setCharset = Entry<SetCharsetFn>("SetNkfInputCharset");
        if (!setOption || !convert || !setCharset) return {};
        // Twice the input's length plus one byte, so that even an empty input leaves a NUL for the
        // string built from the buffer below. The input is passed by c_str(), so a NUL inside it
        // would end it early.
        std::vector<char> out(2 * in.size() + 1, '\0');
        setOption(109);
        // Set right before the conversion because the setting serves a single one; without a
        // charset nothing is set and the coding is detected.
        if (charset) setCharset(charset);
        convert(out.data(), in.c_str());
        return std::string(out.data());
    }
    // What GetNkfApproximation names, index 0 on until it says no more.
    std::vector<std::pair<int64_t, uint32_t>> Approximations() const {
        // The size of the list is also the next index to ask for. The loop lets it grow to kKept +
        // 1, so an entry that names one too many shows up as a wrong size, and one that always
        // answers 1 cannot keep the loop running.
        std::vector<std::pair<int64_t, uint32_t>> named;
        auto* approximation = Entry<ApproximationFn>("GetNkfApproximation");
        int64_t offset = -1;
        uint32_t what = 0;
        while (approximation && named.size() <= LossReport::kKept &&
               approximation(static_cast<int32_t>(named.size()), &offset, &what) == 1)
            named.emplace_back(offset, what);
        return named;
    }
    // Speaks of the last conversion, so call it after Convert. Both counts start at -1, which no
    // case expects, so a missing entry cannot pass for "no losses".
    std::pair<int64_t, int64_t> Counts() const {
        int64_t lost = -1, approximated = -1;
        if (auto* counts = Entry<LossCountsFn>("GetNkfLossCounts")) counts(&lost, &approximated);
        return {lost, approximated};
    }

private:
    test::LoadedModule module_{test::ModuleBesideTest(NKF32_MODULE_NAME)};
};

// One input with its exact output and both counts. A character replaced by "〓" counts as lost; one
// replaced by a best fit, or dropped as a zero-width character is, counts as approximated.
struct Case {
    const char* what;
    std::string in;
    std::string out;  // CP932
    int64_t lost;
    int64_t approximated;
    const char* charset = nullptr;  // the coding the caller knows
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.what; }

// GoogleTest takes only letters, digits and underscores in these names, and they must be unique
// within a suite, so two cases may not differ in punctuation alone. The cast matters because
// std::isalnum is undefined for negative values: "a 〓 already" holds three bytes above 0x7F, and
// with the spaces around them they become five underscores.
std::string CaseName(const testing::TestParamInfo<Case>& info) {
    std::string name;
    for (const char* c = info.param.what; *c; ++c)
        name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
    return name;
}

class RealMail : public testing::TestWithParam<Case> {};

// The counts are read from the same module right after its conversion, as another conversion would
// replace them.
TEST_P(RealMail, ConvertsAndCountsTheLosses) {
    const Case& c = GetParam();
    const Module module;
    EXPECT_EQ(module.Convert(c.in, c.charset), c.out);
    EXPECT_EQ(module.Counts(), std::make_pair(c.lost, c.approximated));
}

const std::string kNihongo = "\x93\xfa\x96\x7b\x8c\xea";  // 日本語
const std::string kGeta = "\x81\xac";                     // 〓

// The counts go by source character. A UTF-8 character cut after two of its three bytes (E6 97) is
// one "〓" and one loss. In the windows-1252 word the quotes 93 and 94 have CP932 forms and count
// as nothing, while é becomes "e", which makes one approximation. With "Shift_JIS" given, an
// invalid byte such as 80 stays as it is and is no loss.
INSTANTIATE_TEST_SUITE_P(
    Faults, RealMail,
    testing::Values(
        // A byte invalid in the coding of the text is one "〓"; the rest is decoded.
        Case{"utf-8 with a latin-1 byte", Hex("efbbbfe697a5e69cace8aa9e20636166e9"),
             kNihongo + " caf" + kGeta, 1, 0},
        Case{"euc with a stray byte", Hex("c6fccbdcb8eca4c7a4b980"),
             kNihongo + "\x82\xc5\x82\xb7" + kGeta, 1, 0},
        Case{"jis with a sjis signature", Hex("1b2442467c4b5c386c1b28420a8f9096bc"),
             kNihongo + "\n\x8f\x90\x96\xbc", 0, 0},
        Case{"utf-8 cut in a character", "\xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e\xe6\x97",
             kNihongo + kGeta, 1, 0},
        // Short EUC-JP replies.
        Case{"euc short reply", Hex("beb5c3cea4b7a4dea4b7a4bfa1a3"),
             Hex("8fb3926d82b582dc82b582bd8142"), 0, 0},           // 承知しました。
        Case{"euc single kanji", Hex("dcad"), Hex("9eab"), 0, 0},  // 椨
        // A paste is Shift_JIS: half-width katakana stay as they are.
        Case{"paste of half-width katakana", Hex("c3bd"), Hex("c3bd"), 0, 0, "Shift_JIS"},
        Case{"paste of katakana and a kanji", Hex("ddbdc4b0d997702043"), Hex("ddbdc4b0d997702043"),
             0, 0, "Shift_JIS"},
        Case{"paste of katakana pairs", "\xb6\xc5 \xb6\xc0\xb6\xc5\r\n",
             "\xb6\xc5 \xb6\xc0\xb6\xc5\r\n", 0, 0, "Shift_JIS"},
        Case{"paste of katakana with punctuation", "\xb1\xb2\xa4\xb3\xb4\xa1",
             "\xb1\xb2\xa4\xb3\xb4\xa1", 0, 0, "Shift_JIS"},
        Case{"paste keeps invalid bytes and decodes mime words",
             "\x80\xb6 =?utf-8?B?5pel?=", "\x80\xb6 \x93\xfa", 0, 0, "Shift_JIS"},
        Case{"file of katakana and a kanji", Hex("ddbdc4b0d997702043"), Hex("ddbdc4b0d997702043"),
             0, 0},
        Case{"unknown charset detects", Hex("beb5c3cea4b7a4dea4b7a4bfa1a3"),
             Hex("8fb3926d82b582dc82b582bd8142"), 0, 0, "x-unknown"},
        // One form for the characters CP932 encodes twice: the IBM one.
        Case{"utf-8 ibm kanji", "\xe7\xba\x8a", "\xfa\x5c", 0, 0},            // 纊
        Case{"jis ibm row 92", "\x1b$B|q\x1b(B", "\xfa\x40", 0, 0},           // ⅰ
        Case{"utf-8 small roman numeral", "\xe2\x85\xb0", "\xfa\x40", 0, 0},  // ⅰ
        // User-defined rows and JIS X 0213.
        Case{"euc user-defined rows", Hex("f5a1fefe8ff5a1"), Hex("f040f4fcf540"), 0, 0},
        Case{"jis x 0213 plane 1", "\x1b$(Q,5\"2\x1b(B", "\xfa\x40\x81\x60", 0, 0},  // ⅰ～
        Case{"jis x 0213 plane 1 row 90 is its own", "\x1b$(Oz7\x1b(B", "\xfa\x5c", 0, 0},  // 纊
        Case{"jis x 0213 plane 2", "\x1b$(P!!\x1b(Ba", kGeta + "a", 1, 0},
        // MIME charsets beyond the Japanese ones.
        Case{"mime windows-1252", "=?windows-1252?Q?caf=E9_=93x=94?=", "cafe \x81\x67x\x81\x68", 0,
             1},
        Case{"mime koi8-r", "=?koi8-r?B?0NLJ18XU?=", Hex("848184828479847284758484"), 0, 0},
        Case{"mime gb2312", "=?gb2312?B?1tDOxA==?=", Hex("928695b6"), 0, 0},         // 中文
        Case{"mime gb2312 without a cp932 form", "=?gb2312?B?1eI=?=", kGeta, 1, 0},  // 这
        Case{"mime gb2312 by its best fit", "=?gb2312?B?qKE=?=", "a", 0, 1},         // ā
        Case{"stray byte in a us-ascii word", "=?us-ascii?Q?a=E9?=b", "a" + kGeta + "b", 1, 0},
        Case{"stray byte in a sjis word", "=?shift_jis?Q?=82?=A", kGeta + "A", 1, 0},
        Case{"lone return to ascii", "abc\x1b(Bdef", "abcdef", 0, 0},
        Case{"a 〓 already there is no loss", "\xe3\x80\x93\xe6\x97\xa5", kGeta + "\x93\xfa", 0,
             0}),
    CaseName);

// Again one count for each source character, whatever the length of its replacement: ©, ® and ™
// become eight bytes but count three. Of the four dashes only three are approximated, since U+2010
// has its own form, 81 5D. A voiced mark that composes with its kana costs nothing, an accent
// behind a letter is dropped as an approximation, and an accent behind a space has no base and is
// lost.
INSTANTIATE_TEST_SUITE_P(
    BestFit, RealMail,
    testing::Values(
        Case{"no-break spaces", "\xc2\xa0\xc2\xa0\xe6\x97\xa5\xe2\x80\x83x", "  \x93\xfa x", 0, 3},
        Case{"zero-width characters", "\xe6\x97\xa5\xe2\x80\x8b\xef\xbb\xbf\xe2\x81\xa0x",
             "\x93\xfax", 0, 3},
        Case{"dashes", "\xe6\x97\xa5\xe2\x80\x93\xe2\x80\x92\xe2\x80\x91\xe2\x80\x90",
             "\x93\xfa---\x81\x5d", 0, 3},
        Case{"bullets", "\xe6\x97\xa5\xe2\x80\xa2\xe2\x80\xa7", "\x93\xfa\x81\x45\x81\x45", 0, 2},
        Case{"signs", "\xe6\x97\xa5\xc2\xa9\xc2\xae\xe2\x84\xa2", "\x93\xfa(C)(R)TM", 0, 3},
        Case{"letters with diacritics", "\xe6\x97\xa5 Cr\xc3\xa8me br\xc3\xbbl\xc3\xa9\x65",
             "\x93\xfa Creme brulee", 0, 3},
        Case{"combining mark dropped", "\xe6\x97\xa5 e\xcc\x81t\xc3\xa9", "\x93\xfa ete", 0, 2},
        Case{"combining voiced mark composes", "\xe3\x81\x8b\xe3\x82\x99\xe3\x83\x8f\xe3\x82\x9a",
             "\x82\xaa\x83\x70", 0, 0},  // が パ
        Case{"combining mark with no base", "\xe6\x97\xa5 \xcc\x81", "\x93\xfa " + kGeta, 1, 0},
        Case{"no form and no best fit", "\xe6\x97\xa5\xf0\x9f\x98\x80", "\x93\xfa" + kGeta, 1, 0}),
    CaseName);

TEST(RealMail, ALongShiftJisTextWithAJisPartLaterIsDecodedAsJis) {
    std::string sjis;
    // 200 lines of eight bytes put 1600 bytes of Shift_JIS before the first escape, so the JIS
    // part must be noticed even when the text before it has long pointed to another coding.
    for (int i = 0; i < 200; ++i) sjis += kNihongo + "\r\n";
    const Module module;
    EXPECT_EQ(module.Convert(sjis + "\x1b$BF|\x1b(B \x1b(Bx"), sjis + "\x93\xfa x");
    // The literal is split because a hex escape takes all the hex digits that follow: "\x0e6"
    // would be one character. Shifted out, "6" (36) becomes the half-width katakana B6.
    EXPECT_EQ(module.Convert(sjis + "a\x0e"
                                    "6\x0f"),
              sjis + "a\xb6");
    EXPECT_EQ(module.Convert(sjis + "\x1b[0m\x1b(B!"), sjis + "\x1b[0m!");  // no designation
    // The same for EUC-JP and UTF-8, whose 8-bit bytes stay in their coding.
    std::string euc, utf8, cp932;
    for (int i = 0; i < 300; ++i) {
        euc += "\xa4\xb3\xa4\xf3\r\n";           // こん
        utf8 += "\xe3\x81\x93\xe3\x82\x93\r\n";  // こん
        cp932 += "\x82\xb1\x82\xf1\r\n";
    }
    // The pair behind the return to ASCII is read as EUC-JP again (A4 B3 to 82 B1), so the escapes
    // change only the bytes between them.
    EXPECT_EQ(module.Convert(euc + "\x1b$BF|\x1b(B\xa4\xb3"), cp932 + "\x93\xfa\x82\xb1");
    EXPECT_EQ(module.Convert(utf8 + "\x1b$BF|\x1b(B\xe3\x81\x93"), cp932 + "\x93\xfa\x82\xb1");
}

TEST(LossReport, NamesTheFirstLossesWhereTheyAre) {
    const Module module;
    EXPECT_EQ(module.Convert("\xe6\x97\xa5\xf0\x9f\x98\x80\r\nx\x80"),
              "\x93\xfa" + kGeta + "\r\nx" + kGeta);
    auto* loss = module.Entry<LossFn>("GetNkfLoss");
    ASSERT_NE(loss, nullptr);
    int64_t offset = -1;
    uint32_t what = 0;
    ASSERT_EQ(loss(0, &offset, &what), 1);
    // Offsets count bytes of the output, not of the input, where this character starts at 3: 日
    // takes two bytes in CP932, so its "〓" starts at 2.
    EXPECT_EQ(offset, 2);
    EXPECT_EQ(what, 0x1f600u);
    ASSERT_EQ(loss(1, &offset, &what), 1);
    // 日 and "〓" fill bytes 0 to 3, the line break 4 and 5, and "x" is byte 6.
    EXPECT_EQ(offset, 7);
    // A byte that could not be decoded has no code point; adding kInvalidByte keeps it apart from
    // the character U+0080.
    EXPECT_EQ(what, LossReport::kInvalidByte + 0x80);
    // Two losses were kept, so index 2 is the first past the end; a negative index is refused in
    // the same way.
    EXPECT_EQ(loss(2, &offset, &what), 0);
    EXPECT_EQ(loss(-1, &offset, &what), 0);
}

// The list of kept losses is bounded but the count is not: it must go on to 20 after the list is
// full.
TEST(LossReport, KeepsOnlyTheFirstFewButCountsAll) {
    std::string in = "\xe6\x97\xa5";
    for (int i = 0; i < 20; ++i) in += "\xf0\x9f\x98\x80";
    std::string out(2 * in.size(), '\0');
    LossReport report;
    Convert(in, out.data(), out.size(), std::nullopt, &report);
    EXPECT_EQ(report.lost, 20u);
    EXPECT_EQ(report.kept, LossReport::kKept);
}

// Each approximated character by where its replacement starts in the output
// (where it was dropped) and its code point, lost ones beside them or not.
struct ApproximationCase {
    const char* what;
    std::string in;
    std::string out;  // CP932
    // Byte offset in the output and code point, in output order. No case may list more than kKept,
    // because the test also expects the total count to equal this list's size.
    std::vector<std::pair<int64_t, uint32_t>> named;
    const char* charset = nullptr;
};

void PrintTo(const ApproximationCase& c, std::ostream* os) { *os << c.what; }

class Approximations : public testing::TestWithParam<ApproximationCase> {};

TEST_P(Approximations, AreNamedWhereTheirReplacementsStart) {
    const ApproximationCase& c = GetParam();
    const Module module;
    EXPECT_EQ(module.Convert(c.in, c.charset), c.out);
    EXPECT_EQ(module.Approximations(), c.named);
    EXPECT_EQ(module.Counts().second, static_cast<int64_t>(c.named.size()));
}

// Offsets follow from the output's bytes. On the second line, 日 and the line break take four
// bytes, so "TM" starts at 4 and, after a space, "e" at 7. In the MIME word "ab caf" puts the "e"
// at 6. A dropped character is named where the next output byte goes: the accent after "日 e" at 4,
// the same place as the "t". Some literals are split so that a following "b" is not read as part
// of the hex escape.
INSTANTIATE_TEST_SUITE_P(
    Entry, Approximations,
    testing::Values(
        ApproximationCase{
            "best fit after kanji", "\xe6\x97\xa5\xc2\xa9x", "\x93\xfa(C)x", {{2, 0xa9}}},
        ApproximationCase{"two on the second line",
                          "\xe6\x97\xa5\r\n\xe2\x84\xa2 \xc3\xa9",
                          "\x93\xfa\r\nTM e",
                          {{4, 0x2122}, {7, 0xe9}}},
        ApproximationCase{"zero-width space dropped",
                          "a\xe2\x80\x8b"
                          "b\xe6\x97\xa5",
                          "ab\x93\xfa",
                          {{1, 0x200b}}},
        ApproximationCase{"combining mark dropped behind its base",
                          "\xe6\x97\xa5 e\xcc\x81t",
                          "\x93\xfa et",
                          {{4, 0x301}}},
        ApproximationCase{"beside a lost character",
                          "\xe6\x97\xa5\xf0\x9f\x98\x80\xc2\xae",
                          "\x93\xfa\x81\xac(R)",
                          {{4, 0xae}}},
        ApproximationCase{"in a mime word", "ab =?windows-1252?Q?caf=E9?=", "ab cafe", {{6, 0xe9}}},
        ApproximationCase{"composed kana is none", "\xe3\x81\x8b\xe3\x82\x99", "\x82\xaa", {}},
        ApproximationCase{
            "a paste approximates nothing", "\x93\xfa (C)", "\x93\xfa (C)", {}, "Shift_JIS"}),
    [](const testing::TestParamInfo<ApproximationCase>& info) {
        // The same rule as CaseName, which takes the parameter info of Case and so cannot serve
        // this type.
        std::string name;
        for (const char* c = info.param.what; *c; ++c)
            name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
        return name;
    });

TEST(Approximations, OnlyTheFirstFewAreNamedButAllAreCounted) {
    std::string in = "\xe6\x97\xa5";
    for (int i = 0; i < 20; ++i) in += "\xc2\xa9";
    const Module module;
    module.Convert(in);
    const auto named = module.Approximations();
    // Approximations() would return one more than kKept if the module named too many, so this
    // catches a list that is too long as well as one too short.
    ASSERT_EQ(named.size(), LossReport::kKept);
    // 日 takes two bytes and each "(C)" three, so the replacements start at 2, 5, 8 and so on.
    for (std::size_t i = 0; i < named.size(); ++i)
        EXPECT_EQ(named[i], std::make_pair(static_cast<int64_t>(2 + 3 * i), uint32_t{0xa9}));
    EXPECT_EQ(module.Counts(), std::make_pair(int64_t{0}, int64_t{20}));
    auto* approximation = module.Entry<ApproximationFn>("GetNkfApproximation");
    ASSERT_NE(approximation, nullptr);
    int64_t offset = -1;
    uint32_t what = 0;
    EXPECT_EQ(approximation(-1, &offset, &what), 0);
    EXPECT_EQ(approximation(1, nullptr, nullptr), 1);  // null pointers are skipped
    // The next conversion starts afresh.
    module.Convert("\xe6\x97\xa5");
    // A conversion without approximations must clear the names of the one before, or they would
    // point into a text that is gone.
    EXPECT_EQ(approximation(0, &offset, &what), 0);
}

TEST(Approximations, AResultThatDoesNotFitApproximatesNothing) {
    const std::string in = "\xc2\xa9\xc2\xa9\xc2\xa9";  // "(C)" three times: nine bytes
    std::string out(9, '\0');
    LossReport report;
    // Nine bytes do not fit into eight, so the output is the six bytes of the input. The report
    // must then be empty, since the replacements it would name are not in that output.
    EXPECT_EQ(Convert(in, out.data(), 8, std::nullopt, &report), in.size());
    EXPECT_EQ(report.approximated, 0u);
    EXPECT_EQ(report.keptApproximated, 0u);
}

TEST(LossReport, TheInputCodingHoldsForOneConversionOnly) {
    const Module module;
    EXPECT_EQ(module.Convert(Hex("c3bd"), "Shift_JIS"), Hex("c3bd"));
    // No charset is passed this time. Had "Shift_JIS" stayed in force, the two bytes would come
    // back unchanged as katakana; detected afresh, they are one EUC-JP kanji.
    EXPECT_NE(module.Convert(Hex("c3bd")), Hex("c3bd"));  // detected again: EUC-JP
}

TEST(LossReport, AResultThatDoesNotFitLosesNothing) {
    const std::string in = "\x1b(I````";
    std::string out(9, '\0');
    LossReport report;
    // The four katakana codes without a form would give eight bytes of "〓", which together with
    // the closing NUL need nine. The seven input bytes are returned instead, so nothing was
    // replaced and nothing may count as lost.
    EXPECT_EQ(Convert(in, out.data(), 8, std::nullopt, &report), in.size());
    EXPECT_EQ(report.lost, 0u);
}

}  // namespace
}  // namespace scrivette::nkf
