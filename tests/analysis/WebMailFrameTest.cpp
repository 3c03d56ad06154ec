// The web-mail header and footer removal.
#include <gmock/gmock.h>

#include "AnalysisFixture.h"
#include "support/Errors.h"

namespace scrivette::test {
namespace {

// All text, as in the setting tables, so a case can also give a count that is no number.
struct Row {
    std::string header, footer, service;
};

class WebMailFrameTest : public AnalysisTest {
protected:
    // Appends one entry to each of the four columns, keeping them the same length so that an index
    // means the same row in all. A second call adds rows and does not replace any.
    void SetRows(const std::vector<Row>& rows) {
        for (const Row& row : rows) {
            state.serviceNames.Add("service");
            state.headerLines.Add(row.header);
            state.footerLines.Add(row.footer);
            state.serviceStrings.Add(row.service);
        }
    }
    // Ten lines "L0" … "L9"; the service string goes into the given lines.
    static LineList TenLines(const std::vector<int>& marked) {
        LineList lines;
        for (int i = 0; i < 10; ++i) lines.Add("L" + std::to_string(i));
        for (int i : marked)
            lines.Set(static_cast<std::size_t>(i),
                      std::string(lines[static_cast<std::size_t>(i)]) + " SVC");
        return lines;
    }
    // Picks lines out of the original text, so a marked line keeps its " SVC" in the expected
    // result.
    static LineList Lines(const std::vector<int>& numbers, const LineList& from) {
        LineList lines;
        for (int i : numbers) lines.Add(from[static_cast<std::size_t>(i)]);
        return lines;
    }
};

struct FrameCase {
    const char* name;
    std::vector<Row> rows;
    std::vector<int> marked;  // lines holding "SVC"
    std::vector<int> left;    // lines that remain
};

void PrintTo(const FrameCase& c, std::ostream* os) { *os << c.name; }

class FrameRowsTest : public WebMailFrameTest, public ::testing::WithParamInterface<FrameCase> {};

// Sets the work lines directly and calls the step alone, so no other step of the analysis changes
// them.
TEST_P(FrameRowsTest, Rows) {
    SetRows(GetParam().rows);
    const LineList text = TenLines(GetParam().marked);
    state.workLines = text;
    analysis.RemoveWebMailFrame();
    EXPECT_EQ(state.workLines, Lines(GetParam().left, text));
}

INSTANTIATE_TEST_SUITE_P(
    Analysis, FrameRowsTest,
    ::testing::Values(
        FrameCase{"StringInFooterMatches", {{"3", "2", "SVC"}}, {9}, {3, 4, 5, 6, 7}},
        FrameCase{"StringInBodyDoesNot", {{"3", "2", "SVC"}}, {5}, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}},
        FrameCase{"FirstMatchingRowWins",
                  {{"1", "0", "SVC"}, {"2", "2", "SVC"}},
                  {0, 9},
                  {1, 2, 3, 4, 5, 6, 7, 8, 9}},
        FrameCase{
            "EmptyFrameNeverMatches", {{"0", "0", "SVC"}}, {0, 9}, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}},
        FrameCase{
            "EmptyServiceStringNeverMatches", {{"2", "2", ""}}, {}, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}},
        FrameCase{"CountsThatDoNotFitArePassedOver",
                  {{"5", "5", "SVC"}, {"8", "3", "SVC"}, {"1", "1", "SVC"}},
                  {0},
                  {1, 2, 3, 4, 5, 6, 7, 8}},
        FrameCase{"EachRowTestsOnlyItsOwnFrame",
                  {{"1", "1", "L5"}, {"0", "4", "L0"}},
                  {},
                  {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}},
        FrameCase{"NegativeCountDeletesNothingOnItsSide",
                  {{"-1", "3", "SVC"}},
                  {8},
                  {0, 1, 2, 3, 4, 5, 6}}),
    [](const auto& info) { return info.param.name; });

// The header is the blank line and "WebMail", the footer the last blank line. If blank lines were
// trimmed first, two lines would be left, the counts 2 and 1 would not fit, and "WebMail" would
// stay.
TEST_F(WebMailFrameTest, LeadingAndTrailingBlankLinesCountAsFrame) {
    state.removeFrame = true;
    SetRows({{"2", "1", "WebMail"}});
    Analyze({"", "WebMail", "  body", "   "});
    EXPECT_THAT(Memo(), ::testing::ElementsAre("body"));
}

// Rows are converted as they are reached: in the first case a valid row that does not match is
// passed before "abc" raises. Counts -5 and 12 add up to 7, which seems to fit ten lines, but a
// footer of 12 would start at line -2.
TEST_F(WebMailFrameTest, BadRowsRaiseAndDeleteNothing) {
    const struct {
        const char* name;
        std::vector<Row> rows;
        bool convertError;
    } cases[] = {
        {"abc as a count", {{"1", "1", "nomatch"}, {"abc", "1", "SVC"}}, true},
        {"empty count", {{"", "1", "SVC"}}, true},
        {"negative count reaching past the end", {{"-5", "12", "SVC"}}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // SetRows appends, so the rows of the case before must go first.
        state = MainState{};
        SetRows(c.rows);
        state.workLines = TenLines({9});
        if (c.convertError)
            EXPECT_THROW(analysis.RemoveWebMailFrame(), ConvertError);
        else
            EXPECT_THROW(analysis.RemoveWebMailFrame(), IndexError);
        // The error must come before the first deletion, or the text would be left half cut.
        EXPECT_EQ(state.workLines, TenLines({9}));
    }
}

TEST_F(WebMailFrameTest, MissingColumnEntryIsAnIndexError) {
    SetRows({{"1", "1", "SVC"}});
    // The service names decide how many rows there are. The text has no "SVC", so row 0 does not
    // match and the search goes on to row 1, whose counts are missing.
    state.serviceNames.Add("second");  // a row with no counts
    state.workLines = TenLines({});
    EXPECT_THROW(analysis.RemoveWebMailFrame(), IndexError);
}

// The frame step stays off here, and the same count "abc" that raises elsewhere does no harm.
TEST_F(WebMailFrameTest, HeaderDeletionOffReadsNoTable) {
    SetRows({{"abc", "abc", "x"}});  // would raise if read
    Analyze({"x", "body", "x"});
    EXPECT_THAT(Memo(), ::testing::ElementsAre("x", "body", "x"));
}

}  // namespace
}  // namespace scrivette::test
