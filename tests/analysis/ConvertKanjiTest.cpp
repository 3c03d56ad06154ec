// The conversion through the loadable module, with stand-in modules.
#include <gmock/gmock.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <limits>
#include <tuple>
#include <utility>
#include <vector>

#include "AnalysisFixture.h"
#include "kit/ThrowMessage.h"
#include "support/Errors.h"
#include "support/FileIO.h"

namespace scrivette::test {
namespace {

using ::testing::ElementsAre;

// The value of a stand-in module's counter, or -1 when it has none; the
// module held by the test keeps its counters across the analysis's own
// loads and unloads.
int Counter(const LoadedModule& module, const char* name) {
    const int* value = module.Entry<int>(name);
    return value ? *value : -1;
}

class ConvertKanjiTest : public AnalysisTest {
protected:
    void Convert(const std::filesystem::path& module, const LineList& lines) {
        MailAnalysis converting(state, window, module);
        state.workLines = lines;
        converting.ConvertKanji();
    }
};

TEST_F(ConvertKanjiTest, MissingModuleLeavesTheTextSilently) {
    Convert("/nonexistent/libnkf32.so", {"abc", "  d"});
    EXPECT_EQ(state.workLines, (LineList{"abc", "  d"}));
    EXPECT_THAT(window.StatusHistory(), ::testing::IsEmpty());
}

TEST_F(ConvertKanjiTest, ModuleWithoutAnEntryIsNotCalled) {
    LoadedModule module(kConvertOnlyNkf);
    ASSERT_TRUE(module) << module.Error();
    Convert(kConvertOnlyNkf, {"abc"});
    EXPECT_EQ(state.workLines, (LineList{"abc"}));
    EXPECT_EQ(Counter(module, "fake_calls"), 0);
    EXPECT_THAT(window.StatusHistory(), ::testing::IsEmpty());
}

TEST_F(ConvertKanjiTest, ConvertsTheJoinedTextAndSplitsTheResult) {
    LoadedModule module(kFakeNkf);
    ASSERT_TRUE(module) << module.Error();
    Convert(kFakeNkf, {"a_b", "", "_c"});
    EXPECT_EQ(state.workLines, (LineList{"a b", "", " c"}));
    EXPECT_EQ(Counter(module, "fake_option"), 109);
    EXPECT_EQ(Counter(module, "fake_calls"), 1);
}

TEST_F(ConvertKanjiTest, LoadedAtEveryConversion) {
    for (int i = 0; i < 2; ++i) Convert(kFakeNkf, {"x_"});
    EXPECT_EQ(state.workLines, (LineList{"x "}));
    // Unloaded after each conversion: a fresh load starts its counter anew.
    LoadedModule module(kFakeNkf);
    EXPECT_EQ(Counter(module, "fake_calls"), 0);
}

TEST_F(ConvertKanjiTest, OutputWithoutNulIsReadToTheBufferEnd) {
    Convert(kFakeNkf, {"FILL"});  // "FILL\r\n": six bytes, a buffer of twelve
    EXPECT_EQ(state.workLines, (LineList{std::string(12, 'x')}));
}

TEST_F(ConvertKanjiTest, EmptyTextGivesNoLines) {
    Convert(kFakeNkf, {});
    EXPECT_TRUE(state.workLines.Empty());
}

TEST_F(ConvertKanjiTest, AnalysisUsesTheModule) {
    MailAnalysis converting(state, window, kFakeNkf);
    converting.InputText("__Date:_5_Jan_1998\r\n");
    EXPECT_THAT(Memo(), ElementsAre("Date: 5 Jan 1998"));
    EXPECT_EQ(window.OutputFile(), "980105");
}

// A module that takes LF lines gets a text of LF lines as it is; any other
// text, and any text that comes back with a CR, goes joined.
TEST_F(ConvertKanjiTest, ModuleThatTakesLineFeedsGetsLineFeedTextUnjoined) {
    const struct {
        const char* name;
        std::string text;
        int calls;
        int inputsWithCr;
        std::vector<std::string> memo;
    } cases[] = {
        {"LF lines", "a\nb\n", 1, 0, {"a", "b"}},
        {"an open last line", "a\nb", 1, 0, {"a", "b"}},
        {"CR LF lines", "a\r\nb\r\n", 1, 1, {"a", "b"}},
        {"a lone CR", "a\rb\n", 1, 1, {"a", "b"}},
        {"a CR in the output before an LF", "a#\nb\n", 2, 1, {"a", "", "b"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LoadedModule module(kLineFeedSafeNkf);
        ASSERT_TRUE(module) << module.Error();
        const int calls = Counter(module, "fake_calls");
        const int withCr = Counter(module, "fake_inputs_with_cr");
        MailAnalysis analysis(state, window, kLineFeedSafeNkf);
        analysis.InputText(c.text);
        EXPECT_EQ(Counter(module, "fake_calls") - calls, c.calls);
        EXPECT_EQ(Counter(module, "fake_inputs_with_cr") - withCr, c.inputsWithCr);
        EXPECT_EQ(Memo(), c.memo);
    }
}

TEST_F(ConvertKanjiTest, ModuleWithoutTheLineFeedEntryGetsTheTextJoined) {
    MailAnalysis analysis(state, window, kFakeNkf);
    analysis.InputText("FILL\n");  // the stand-in fills twice the length it gets
    EXPECT_THAT(Memo(), ElementsAre(std::string(12, 'x')));
}

// The real module converts a text of LF lines as it converts the same lines
// joined with CR LF: the same memo and the same loss, also where a line end
// meets a MIME word, a shift state or a broken character.
TEST_F(ConvertKanjiTest, LineFeedTextConvertsAsTheJoinedText) {
    const struct {
        const char* name;
        std::string text;
    } cases[] = {
        {"Shift_JIS", "\x93\xfa\x96\x7b\x8c\xea\n  \x82\xa0\x82\xa2 \n"},
        {"EUC-JP", "\xc6\xfc\xcb\xdc\xb8\xec\n\xa4\xa2\xa4\xa4\n"},
        {"UTF-8", "\xe6\x97\xa5\xe6\x9c\xac\n\xe3\x81\x82\n"},
        {"ISO-2022-JP shifted over a line end", "\x1b$BF|K\\\n8l\x1b(B\nabc\n"},
        {"a MIME word folded over lines",
         "Subject: =?ISO-2022-JP?B?GyRCRnxLXBsoQg==?=\n =?ISO-2022-JP?B?GyRCOGwbKEI=?=\n"},
        {"a MIME word that ends in CR", "x =?US-ASCII?Q?a=0D?=\ny\n"},
        {"a lead byte before a line end", "\x93\xfa\x82\n\x96\x7b\n"},
        {"a broken UTF-8 character before a line end", "\xe6\x97\xa5\xe3\x81\nb\n"},
        {"empty lines between", "\n\na\n\n\nb\n\n"},
    };
    auto convert = [this](const std::string& text) {
        HeadlessWindow out;
        MailAnalysis analysis(state, out, kNkf32Module);
        analysis.InputText(text);
        std::vector<std::string> memo;
        for (std::size_t i = 0; i < out.MemoLineCount(); ++i) memo.push_back(out.MemoLine(i));
        std::vector<std::pair<std::int64_t, char32_t>> first;
        for (const LostCharacter& c : analysis.LastLoss().first) first.emplace_back(c.line, c.what);
        return std::make_tuple(memo, analysis.LastLoss().lost, analysis.LastLoss().approximated,
                               first);
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(convert(c.text), convert(JoinedText(c.text)));
    }
}

// A file big enough to be mapped, not read, converts as the same text
// pasted: by the real module with its lines as they are or joined, by a
// module whose output holds a CR, and as a mail message.
TEST_F(ConvertKanjiTest, MappedFileConvertsAsItsText) {
    auto repeated = [](const std::string& unit) {
        std::string text;
        while (text.size() < 300000) text += unit;
        return text;
    };
    const struct {
        const char* name;
        std::filesystem::path module;
        const char* file;
        std::string text;
    } cases[] = {
        {"EUC-JP, LF lines", kNkf32Module, "a.txt",
         repeated("  \xc6\xfc\xcb\xdc\xb8\xec \n\n\xa4\xa2\n")},
        {"Shift_JIS, CR LF lines", kNkf32Module, "a.txt",
         repeated("\x93\xfa\x96\x7b\r\n  \x82\xa0\r\n")},
        {"a NUL on the way", kNkf32Module, "a.txt",
         repeated("a\n") + std::string("b\0c\n", 4) + repeated("d\n")},
        {"a CR in the output", kLineFeedSafeNkf, "a.txt", repeated("a#\nb\n")},
        {"a mail message", kNkf32Module, "a.eml",
         "Subject: =?ISO-2022-JP?B?GyRCRnxLXBsoQg==?=\nDate: 5 Jan 1998 10:00:00 +0900\n\n" +
             repeated("\xe6\x97\xa5\xe6\x9c\xac\n")},
    };
    TempFolder folder;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto file = folder.Write(c.file, c.text);
        HeadlessWindow pasted;
        HeadlessWindow opened;
        MailAnalysis paste(state, pasted, c.module);
        MailAnalysis open(state, opened, c.module);
        if (IsMessageFile(file))
            paste.InputMessage(c.text);
        else
            paste.InputText(c.text);
        open.InputFile(file);
        ASSERT_GT(pasted.MemoLineCount(), 1000u);
        EXPECT_EQ(opened.MemoText(), pasted.MemoText());
        EXPECT_EQ(open.LastLoss().lost, paste.LastLoss().lost);
        EXPECT_EQ(opened.OutputFile(), pasted.OutputFile());
    }
}

// A file cut shorter by another program while the module reads it never
// ends the process: the text is refused with a message naming the file and
// the memo keeps what it showed, also where the cut leaves the module's end
// in place (the zeros behind the new end stop it): the text the module got
// was neither the old file nor the new one.
TEST_F(ConvertKanjiTest, FileCutWhileConvertedIsRefused) {
    LoadedModule module(kCuttingNkf);
    ASSERT_TRUE(module) << module.Error();
    auto* cutFile = module.Entry<char>("fake_cut_file");
    auto* cutTo = module.Entry<long>("fake_cut_to");
    ASSERT_TRUE(cutFile && cutTo);
    TempFolder folder;
    for (const long to : {0L, 100000L}) {
        SCOPED_TRACE(to);
        const auto file = folder.Write("cut.txt", std::string(600000, 'a') + "\n");
        std::strncpy(cutFile, file.c_str(), 4095);
        *cutTo = to;
        window.EditMemo("old\r\n");
        MailAnalysis analysis(state, window, kCuttingNkf);
        EXPECT_THROW_MSG_HAS(analysis.InputFile(file), FileError, "cut.txt");
        EXPECT_EQ(window.MemoText(), "old\r\n");
        EXPECT_FALSE(analysis.Busy());
    }
    cutFile[0] = '\0';
}

// A mail too big to convert is refused before it is read or copied, with
// its size and the limit: a file by its size, a text of LF lines by its
// size once its lines end in CR LF, which the module needs.
TEST_F(ConvertKanjiTest, MailTooBigToConvertIsRefusedWithItsSizeAndTheLimit) {
    TempFolder folder;
    std::error_code error;
    if (std::filesystem::space(folder.Path(), error).available < (std::uintmax_t{2} << 30))
        GTEST_SKIP() << "less than 2 GB free for the mail of LF lines";
    const struct {
        const char* name;
        std::size_t size;
        bool lineFeeds;  // else a file of that size without a byte written (zeros)
        const char* shownSize;
    } cases[] = {
        {"a file of 1 GB", 1073741857, false, "1,073,741,857"},
        {"LF lines that would be too big joined", 540000000, true, "1,080,000,000"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto file = folder.Path() / "big.txt";
        {
            std::ofstream out(file, std::ios::binary | std::ios::trunc);
            const std::string lines(1 << 20, '\n');
            for (std::size_t left = c.lineFeeds ? c.size : 0; left > 0;) {
                const std::size_t part = std::min(left, lines.size());
                out.write(lines.data(), static_cast<std::streamsize>(part));
                left -= part;
            }
        }
        if (!c.lineFeeds) std::filesystem::resize_file(file, c.size);
        window.EditMemo("old\r\n");
        MailAnalysis analysis(state, window, kNkf32Module);
        EXPECT_THROW_MSG(analysis.InputFile(file), SizeLimitError,
                         Sjis("メールが大きすぎて変換できません: ") + c.shownSize +
                             Sjis(" バイト (変換できるのは 1,073,741,823 バイトまで)"));
        EXPECT_EQ(window.MemoText(), "old\r\n");
        std::filesystem::remove(file);
    }
}

TEST(ConvertBufferSizeTest, DoubledLengthMustFitInt32) {
    constexpr std::size_t kMax = std::numeric_limits<int32_t>::max();
    EXPECT_EQ(ConvertBufferSize(0), 0);
    EXPECT_EQ(ConvertBufferSize(5), 10);
    EXPECT_EQ(ConvertBufferSize(kMax / 2), static_cast<int32_t>(kMax - 1));
    for (const std::size_t length :
         {kMax / 2 + 1, kMax, kMax + 1, std::numeric_limits<std::size_t>::max()}) {
        SCOPED_TRACE(length);
        EXPECT_THROW_MSG_HAS(ConvertBufferSize(length), SizeLimitError,
                             Sjis(" バイト (変換できるのは 1,073,741,823 バイトまで)"));
    }
}

}  // namespace
}  // namespace scrivette::test
