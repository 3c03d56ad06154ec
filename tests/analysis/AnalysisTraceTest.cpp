// Why a mail got its name: the frame removed, the date line, the row of
// the file-header table that matched.
#include <optional>

#include "AnalysisFixture.h"

namespace scrivette::test {
namespace {

struct TraceCase {
    const char* name;
    std::vector<const char*> lines;    // the pasted text
    std::optional<std::string> frame;  // service name
    // Counted from 0 in the memo as it stands after the frame is cut. In FrameRuleAndDate the date
    // is the fourth pasted line, but two header lines go, so it is 1.
    std::optional<std::size_t> dateLine;
    std::optional<std::size_t> ruleRow;
    // Compared only when ruleRow is set; the zeros in cases without a row are fillers.
    std::size_t ruleLine, ruleOffset;
};

// GoogleTest finds this by argument-dependent lookup and shows the case's name instead of the
// bytes of the struct.
void PrintTo(const TraceCase& c, std::ostream* out) { *out << c.name; }

std::vector<TraceCase> TraceCases() {
    return {
        {"FrameRuleAndDate",
         {"Postbox", "menu", "  From: taro@example.jp", "  Date: Mon, 5 Jan 1998 12:34:56",
          "  body", "(c) Postbox"},
         "postbox",
         1,
         0,
         0,
         6},
        {"NoRowMatches",
         {"From: nobody@example.net", "", "Date: Mon, 5 Jan 1998 12:34:56"},
         std::nullopt,
         2,
         std::nullopt,
         0,
         0},
        {"NoDateLine",
         {"From: taro@example.jp", "no date here"},
         std::nullopt,
         std::nullopt,
         std::nullopt,
         0,
         0},
        {"BadDateIsStillTheLineTaken",
         {"news", "Date: Mon, 35 Jan 1998 12:34:56"},
         std::nullopt,
         1,
         std::nullopt,
         0,
         0},
        {"FirstRowOfTheTableWins",
         {"[ML] taro@example.jp", "Date: Mon, 5 Jan 1998 12:34:56"},
         std::nullopt,
         1,
         0,
         0,
         5},
    };
}

class AnalysisTraceTest : public AnalysisTest, public ::testing::WithParamInterface<TraceCase> {
protected:
    // The lists are parallel: one index across the four service lists describes one frame, and one
    // index across the last three describes one row of the file-header table. They must stay
    // equally long. Line counts and flags are held as text. Both find strings occur in
    // FirstRowOfTheTableWins, where row 0 matches at offset 5 although row 1 would match earlier,
    // at offset 0.
    AnalysisTraceTest() {
        state.removeFrame = true;
        state.serviceNames = {"postbox"};
        state.headerLines = {"2"};
        state.footerLines = {"1"};
        state.serviceStrings = {"Postbox"};
        state.findStrings = {"taro@example.jp", "[ML]"};
        state.fileHeaders = {"taro", "ml"};
        state.magazineFlags = {"false", "true"};
    }
};

TEST_P(AnalysisTraceTest, RecordsWhyTheMailGotItsName) {
    const TraceCase& c = GetParam();
    LineList text;
    for (const char* line : c.lines) text.Add(line);
    Analyze(text);
    const AnalysisTrace& trace = analysis.Trace();
    EXPECT_EQ(trace.frame, c.frame);
    EXPECT_EQ(trace.dateLine, c.dateLine);
    EXPECT_EQ(trace.ruleRow, c.ruleRow);
    // Guards the dereference of the optional in the checks below.
    if (c.ruleRow) {
        EXPECT_EQ(trace.rule, state.findStrings[*c.ruleRow]);
        EXPECT_EQ(trace.ruleLine, c.ruleLine);
        EXPECT_EQ(trace.ruleOffset, c.ruleOffset);
        EXPECT_EQ(window.MemoLine(trace.ruleLine).substr(trace.ruleOffset, trace.rule.size()),
                  trace.rule);
    }
}

// The case names become part of the test names, so they must be unique and made of letters and
// digits only.
INSTANTIATE_TEST_SUITE_P(Mails, AnalysisTraceTest, ::testing::ValuesIn(TraceCases()),
                         [](const auto& info) { return std::string(info.param.name); });

// The record explains and never steers: the same mail gets the same name
// and memo as an analysis that nobody asks why.
TEST_F(AnalysisTest, TheTraceOfOneMailDoesNotLeakIntoTheNext) {
    state.findStrings = {"taro"};
    state.fileHeaders = {"t"};
    state.magazineFlags = {"false"};
    Analyze({"taro", "Date: Mon, 5 Jan 1998 12:34:56"});
    // Proves that the first mail did set a row; without it the check after the second mail could
    // pass on a trace that was never filled.
    ASSERT_TRUE(analysis.Trace().ruleRow);
    Analyze({"someone else", "nothing"});
    EXPECT_FALSE(analysis.Trace().ruleRow);
    EXPECT_FALSE(analysis.Trace().dateLine);
    EXPECT_FALSE(analysis.Trace().frame);
}

TEST_F(AnalysisTest, KeepsTheLastTwoInputsAsConverted) {
    analysis.KeepInputs(true);
    state.removeFrame = true;
    state.serviceNames = {"s"};
    state.headerLines = {"1"};
    state.footerLines = {"0"};
    state.serviceStrings = {"FRAME"};
    analysis.InputText("FRAME\r\none\r\n");
    analysis.InputText("FRAME\r\ntwo\r\n");
    analysis.InputText("FRAME\r\nthree\r\n");
    // Of three inputs the oldest is gone and the remaining two run from older to newer. Each still
    // has its FRAME line although one header line is set to be removed, so the copy shows the text
    // before the frame is cut.
    ASSERT_EQ(analysis.RecentInputs().size(), 2U);
    EXPECT_EQ(analysis.RecentInputs()[0], (LineList{"FRAME", "two"}));
    EXPECT_EQ(analysis.RecentInputs()[1], (LineList{"FRAME", "three"}));
}

}  // namespace
}  // namespace scrivette::test
