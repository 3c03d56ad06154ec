// The analysis driver: clean-up, its failures, the input sequence and
// re-entrancy.
#include <gmock/gmock.h>
#include <sys/stat.h>

#include <thread>

#include "AnalysisFixture.h"
#include "analysis/Texts.h"
#include "kit/ThrowMessage.h"
#include "support/Errors.h"
#include "support/FileIO.h"

namespace scrivette::test {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

const std::string kFailed(texts::kFailed);
const std::string kAnalyzing(texts::kAnalyzing);

TEST_F(AnalysisTest, IndentedLinesAreCleanedWithAYieldPerStep) {
    int yields = 0;
    window.OnYield([&] { ++yields; });
    Analyze({"", "    x", "  y  ", "", "   "});
    EXPECT_THAT(Memo(), ElementsAre("  x", "y"));
    // Once at the start, per non-empty line of the indentation pass, per
    // line of the cut-and-trim pass and per memo line the date search reads.
    EXPECT_EQ(yields, 1 + 3 + 5 + 2);
    EXPECT_EQ(window.Status(), "");
    EXPECT_TRUE(state.workLines.Empty());
}

struct CleanCase {
    const char* name;
    LineList in;
    std::vector<std::string> out;
};

void PrintTo(const CleanCase& c, std::ostream* os) { *os << c.name; }

class CleanUpTest : public AnalysisTest, public ::testing::WithParamInterface<CleanCase> {};

TEST_P(CleanUpTest, Lines) {
    Analyze(GetParam().in);
    EXPECT_THAT(Memo(), ElementsAreArray(GetParam().out));
    EXPECT_EQ(window.Status(), "");
}

const std::string kWideSpace = "\x81\x40";  // 　
const std::string k300(300, ' ');

INSTANTIATE_TEST_SUITE_P(
    Analysis, CleanUpTest,
    ::testing::Values(
        CleanCase{"AllIndentedByFour", {"    a", "", "      b"}, {"a", "", "  b"}},
        CleanCase{"OneLineNotIndented", {"        a", "b", "    c"}, {"        a", "b", "    c"}},
        CleanCase{"TabIsNoIndentation", {"    a", "\tb"}, {"    a", "\tb"}},
        CleanCase{"WideSpaceIsNoIndentation", {"  a", kWideSpace + "b"}, {"  a", kWideSpace + "b"}},
        CleanCase{
            "BlankLineCountsWithLengthPlusOne", {"     a", "  ", "      b"}, {"   a", "", "    b"}},
        CleanCase{"AtMost254SpacesGo",
                  {k300 + "a", k300 + "b"},
                  {std::string(46, ' ') + "a", std::string(46, ' ') + "b"}},
        CleanCase{
            "TrailingControlBytesGo", {"a \t\x01\x1f ", "b" + kWideSpace}, {"a", "b" + kWideSpace}},
        CleanCase{"BlankLinesShorterThanTheIndentationEmpty",
                  {"    a  ", "  \t", "    b \x01", "   "},
                  {"  a", "", "  b"}},
        CleanCase{"EdgeBlankLinesGoInnerStay",
                  {"", " \t", "a", "", "", "b", "  ", ""},
                  {"a", "", "", "b"}}),
    [](const auto& info) { return info.param.name; });

TEST_F(AnalysisTest, EmptyOrBlankTextFailsAndKeepsMemoAndName) {
    window.EditMemo("old\r\n");
    window.SetOutputFile("OLD");
    for (const LineList& text : {LineList{}, LineList{"", "   ", "\t"}}) {
        Analyze(text);
        EXPECT_EQ(window.Status(), kFailed);
        EXPECT_EQ(window.MemoText(), "old\r\n");
        EXPECT_EQ(window.OutputFile(), "OLD");
        EXPECT_TRUE(state.workLines.Empty());
    }
}

TEST_F(AnalysisTest, ErrorOfLateStepIsReportedAfterMemoIsFilled) {
    state.findStrings = {"x"};  // a row without file header: an index error
    Analyze({"Date: 5 Jan 1998", "x"});
    EXPECT_EQ(window.Status(), kFailed);
    EXPECT_THAT(Memo(), ElementsAre("Date: 5 Jan 1998", "x"));
    EXPECT_FALSE(state.isMailMagazine);
    EXPECT_TRUE(state.workLines.Empty());
}

TEST_F(AnalysisTest, ErrorOfFrameStepIsNotCaught) {
    window.EditMemo("old\r\n");
    window.SetStatus(kAnalyzing);
    state.removeFrame = true;
    state.serviceNames = {"web"};
    state.headerLines = {"abc"};
    state.footerLines = {"1"};
    state.serviceStrings = {"web"};
    state.workLines = {"a", "b", "c"};
    EXPECT_THROW(analysis.AnalyzeText(), ConvertError);
    EXPECT_EQ(window.Status(), kAnalyzing);
    EXPECT_EQ(window.MemoText(), "old\r\n");
    EXPECT_EQ(state.workLines, (LineList{"a", "b", "c"}));
    EXPECT_FALSE(analysis.Busy());
}

TEST_F(AnalysisTest, FrameGoesBeforeIndentationIsMeasured) {
    state.removeFrame = true;
    state.serviceNames = {"web"};
    state.headerLines = {"1"};
    state.footerLines = {"1"};
    state.serviceStrings = {"WebMail"};
    Analyze({"WebMail menu", "  a", "    b", "footer"});
    EXPECT_THAT(Memo(), ElementsAre("a", "  b"));
}

TEST_F(AnalysisTest, AutoSaveLeavesTheSaveMessage) {
    state.autoSave = true;
    Analyze({"no date here"});  // no name proposed
    EXPECT_EQ(window.Status(), texts::kNoFileName);
}

TEST_F(AnalysisTest, PasteRunsTheInputSequence) {
    window.SetTitle("Scrivette [old.txt]");
    const char text[] = "  a\r\n  b\nc\0 ignored";
    analysis.InputText(std::string_view(text, sizeof text - 1));
    EXPECT_EQ(window.StatusHistory().front(), kAnalyzing);
    EXPECT_EQ(window.Title(), "Scrivette");
    EXPECT_THAT(Memo(), ElementsAre("  a", "  b", "c"));
    EXPECT_EQ(window.Status(), "");
}

TEST_F(AnalysisTest, PastedBlankTextFails) {
    analysis.InputText("\r\n  \r\n");
    EXPECT_EQ(window.Title(), "Scrivette");
    EXPECT_EQ(window.Status(), kFailed);
}

TEST_F(AnalysisTest, OpenedFileNamesTheTitleAndStopsAtNul) {
    TempFolder folder;
    const auto file = folder.Write("\xe6\x97\xa5\xe8\xa8\x98.txt", std::string("a\r\nb\0c\r\n", 8));
    analysis.InputFile(file);
    EXPECT_EQ(window.Title(), "Scrivette [" + Sjis("日記") + ".txt]");
    EXPECT_THAT(Memo(), ElementsAre("a", "b"));
}

TEST_F(AnalysisTest, UnreadableFileLeavesEverythingButTheStatus) {
    window.SetTitle("Scrivette [old.txt]");
    window.EditMemo("old\r\n");
    EXPECT_THROW(analysis.InputFile("/nonexistent/mail.txt"), FileError);
    EXPECT_EQ(window.Title(), "Scrivette [old.txt]");
    EXPECT_EQ(window.Status(), kAnalyzing);
    EXPECT_EQ(window.MemoText(), "old\r\n");
}

// A device never ends and a FIFO without a writer never answers: both are
// refused at once, with their names.
TEST_F(AnalysisTest, OpeningWhatIsNoFileIsRefused) {
    TempFolder folder;
    const auto fifo = folder.Path() / "fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    window.SetTitle("Scrivette [old.txt]");
    for (const std::filesystem::path& file : {std::filesystem::path("/dev/zero"), fifo}) {
        SCOPED_TRACE(file.string());
        EXPECT_THROW_MSG_HAS(analysis.InputFile(file), FileError, file.string());
        EXPECT_EQ(window.Title(), "Scrivette [old.txt]");
    }
}

// A file too big for the conversion is refused before it is read: the
// A mail message is told by its name's extension, as the path library
// finds it: from the file name's last dot, unless the name starts there.
TEST(IsMessageFileTest, ExtensionOfTheFileName) {
    const struct {
        const char* path;
        bool message;
    } cases[] = {{"a.eml", true},      {"a.EmL", true},     {"dir/b.eml", true}, {"a..eml", true},
                 {".eml", false},      {"dir/.eml", false}, {"a.eml/", false},   {"x.eml/b", false},
                 {"a.eml.txt", false}, {"a.emlx", false},   {"eml", false},      {"", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(Quoted(c.path));
        EXPECT_EQ(IsMessageFile(c.path), c.message);
    }
}

// sparse file of 1.5 GB takes no memory.
TEST_F(AnalysisTest, FileTooBigToConvertIsRefusedBeforeTheRead) {
    TempFolder folder;
    const auto file = folder.Path() / "big.txt";
    std::ofstream(file).close();
    std::filesystem::resize_file(file, std::uintmax_t{3} << 29);
    window.SetTitle("Scrivette [old.txt]");
    io_fault::FailNthCall(3, EIO);  // open, fstat; a read would fail
    EXPECT_THROW(analysis.InputFile(file), OverflowError);
    EXPECT_TRUE(io_fault::Pending());
    io_fault::Reset();
    EXPECT_EQ(window.Title(), "Scrivette [old.txt]");
}

TEST_F(AnalysisTest, CommandsDuringTheAnalysisAreRefused) {
    TempFolder folder;
    state.mailFolder = folder.Folder();
    window.SetOutputFile("SAVED");
    int yields = 0;
    window.OnYield([&] {
        ++yields;
        EXPECT_TRUE(analysis.Busy());
        const auto statuses = window.StatusHistory().size();
        analysis.InputText("other\r\n");
        analysis.InputFile(folder.Write("other.txt", "other\r\n"));
        analysis.SaveMail();
        EXPECT_EQ(window.StatusHistory().size(), statuses);
        EXPECT_EQ(window.Title(), "Scrivette");
    });
    Analyze({"first", "second"});
    window.OnYield(nullptr);
    EXPECT_GT(yields, 0);
    EXPECT_THAT(Memo(), ElementsAre("first", "second"));
    EXPECT_FALSE(std::filesystem::exists(folder.Path() / "SAVED.TXT"));
    EXPECT_FALSE(analysis.Busy());
    window.SetOutputFile("SAVED");  // the mail has no date line: the user names it
    analysis.SaveMail();            // idle again: the command runs
    EXPECT_TRUE(std::filesystem::exists(folder.Path() / "SAVED.TXT"));
}

// A mail of megabytes is joined, converted and saved on a second thread
// while the window's events keep running on this one; the result is what
// a small mail's would be.
TEST_F(AnalysisTest, BigMailIsAnalysedBesideTheWindowsEvents) {
    std::string text;
    std::size_t lines = 0;
    for (; text.size() < (6 << 20); ++lines) text += "    line " + std::to_string(lines) + "  \n";
    const std::thread::id self = std::this_thread::get_id();
    bool otherThread = false;
    window.OnYield([&] { otherThread |= std::this_thread::get_id() != self; });
    TempFolder folder;
    const auto file = folder.Write("big.txt", text);
    for (int input = 0; input < 2; ++input) {
        SCOPED_TRACE(input == 0 ? "paste" : "file");
        if (input == 0)
            analysis.InputText(text);
        else
            analysis.InputFile(file);
        ASSERT_EQ(window.MemoLineCount(), lines);
        EXPECT_EQ(window.MemoLine(0), "line 0");
        EXPECT_EQ(window.MemoLine(12345), "line 12345");
        EXPECT_FALSE(analysis.Busy());
    }
    EXPECT_FALSE(otherThread);
}

TEST(JoinedTextTest, IsTheTextSplitAndJoinedAgain) {
    const std::string texts[] = {"",
                                 "A",
                                 "A\r\nB",
                                 "A\r\n",
                                 "\r\n",
                                 "X\rY\nZ",
                                 "A\n\rB",
                                 "\r\r\n\n",
                                 std::string("A\0B\r\n", 5),
                                 "\n",
                                 "A\r",
                                 "A\r\nB\r\n",
                                 "\r\nA\n\r\n",
                                 "A\nB",
                                 "A\nB\n",
                                 "\n\n  x\t \n",
                                 std::string("A\nB\0C\n", 6)};
    for (const std::string& text : texts) {
        SCOPED_TRACE(::testing::PrintToString(text));
        LineList lines;
        lines.SetText(text);
        EXPECT_EQ(JoinedText(text), lines.Text());
        EXPECT_EQ(JoinedText(std::string(text)), lines.Text());
        std::string roomy = text;  // as a file read with room for CR LF
        roomy.reserve(2 * text.size() + 2);
        EXPECT_EQ(JoinedText(std::move(roomy)), lines.Text());
    }
}

// A mail-sized text of LF lines is joined into a buffer of exactly its
// joined size, not one that grew by doubling.
TEST(JoinedTextTest, IsSizedExactly) {
    std::string text;
    for (int i = 0; i < 10000; ++i)
        text += std::string(static_cast<std::size_t>(i % 70), 'x') + "\n";
    for (const std::string& input : {text, text.substr(0, text.size() - 1), text + "\r"}) {
        const std::string joined = JoinedText(std::string(input));
        LineList lines;
        lines.SetText(input);
        EXPECT_EQ(joined, lines.Text());
        EXPECT_EQ(joined.capacity(), joined.size());
        std::string roomy = input;  // a file read with room: joined where it is
        roomy.reserve(2 * input.size() + 2);
        const char* const where = roomy.data();
        const std::string widened = JoinedText(std::move(roomy));
        EXPECT_EQ(widened, joined);
        EXPECT_EQ(widened.data() == where, input.back() != '\r');
    }
}

TEST(HeadlessWindowTest, MemoLinesAreThoseOfItsText) {
    HeadlessWindow window;
    window.FillMemo({"a", "", "b c"});
    EXPECT_EQ(window.MemoText(), "a\r\n\r\nb c\r\n");
    ASSERT_EQ(window.MemoLineCount(), 3u);
    EXPECT_EQ(window.MemoLine(2), "b c");
    EXPECT_THROW(window.MemoLine(3), IndexError);
    window.EditMemo("x\ry\n\nz");
    EXPECT_EQ(window.MemoLineCount(), 4u);
    EXPECT_EQ(window.MemoLine(3), "z");
}

// A batch analyses mail after mail in one window: after a reset nothing of
// the last mail shows, also to an analysis that fails before it fills the memo.
TEST(HeadlessWindowTest, ResetGivesANewWindow) {
    HeadlessWindow window;
    bool yielded = false;
    window.OnYield([&yielded] { yielded = true; });
    window.SetTitle("Scrivette [a.txt]");
    window.SetStatus("status");
    window.FillMemo({"a", "b"});
    window.SetOutputFile("980105.TXT");
    window.Reset();
    const HeadlessWindow fresh;
    EXPECT_EQ(window.Title(), fresh.Title());
    EXPECT_EQ(window.Status(), "");
    EXPECT_TRUE(window.StatusHistory().empty());
    EXPECT_EQ(window.MemoLineCount(), 0u);
    EXPECT_EQ(window.MemoText(), "");
    EXPECT_EQ(window.OutputFile(), "");
    window.Yield();
    EXPECT_FALSE(yielded);
}

TEST(FindTextColumnTest, OnlySpacesCount) {
    const struct {
        std::string line;
        int32_t column;
    } cases[] = {{"", 1}, {"a", 1}, {"  a", 3}, {"   ", 4}, {"\ta", 1}, {" \x81\x40", 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(Quoted(c.line));
        EXPECT_EQ(MailAnalysis::FindTextColumn(c.line), c.column);
    }
}

// Lines of every length around the eight-byte steps of the blank scans,
// from bytes that are blanks, or are not, or sit at the edges of either
// (0x20 and 0x21, 0x80, 0xA0, 0xFF).
std::vector<std::string> BlankEdgeLines() {
    const char bytes[] = {' ', ' ', '\t', '\x01', '\x20', '\x21', 'a', '\x80', '\xa0', '\xff'};
    std::vector<std::string> lines;
    std::uint32_t seed = 1;
    for (std::size_t size = 0; size < 40; ++size) {
        for (int variant = 0; variant < 20; ++variant) {
            std::string line;
            for (std::size_t i = 0; i < size; ++i) {
                seed = seed * 1664525u + 1013904223u;
                // Runs of blanks at either end are the cases that matter.
                const bool edge = i < size / 3 || i >= size - size / 3;
                line += edge && (seed >> 28) < 12 ? (seed >> 27) % 2 ? ' ' : '\t'
                                                  : bytes[(seed >> 16) % sizeof bytes];
            }
            lines.push_back(line);
        }
    }
    return lines;
}

TEST(FindTextColumnTest, AgreesWithAByteByByteCount) {
    for (const std::string& line : BlankEdgeLines()) {
        std::size_t spaces = 0;
        while (spaces < line.size() && line[spaces] == ' ') ++spaces;
        EXPECT_EQ(MailAnalysis::FindTextColumn(line), static_cast<int32_t>(spaces + 1)) << line;
    }
}

TEST_F(AnalysisTest, TrailingBlanksAreCutAsByteByByte) {
    // A first line of one space and a letter keeps the indentation column
    // at most 2, and its cut is that of a single space.
    LineList lines{" x"};
    std::vector<std::string> expected{"x"};
    for (const std::string& line : BlankEdgeLines()) {
        lines.Add(" " + line + "z" + line);
        std::size_t end = line.size();
        while (end > 0 && static_cast<unsigned char>(line[end - 1]) <= 0x20) --end;
        expected.push_back(line + "z" + line.substr(0, end));
    }
    Analyze(lines);
    EXPECT_THAT(Memo(), ElementsAreArray(expected));
}

}  // namespace
}  // namespace scrivette::test
