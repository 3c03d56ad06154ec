// The outcome of an analysis: each way a mail ends without a name has its
// own outcome and text, while the status line says what it always said.
#include <gmock/gmock.h>

#include <ostream>
#include <string>

#include "AnalysisFixture.h"
#include "analysis/Texts.h"
#include "kit/TakenNames.h"
#include "support/Errors.h"

namespace scrivette::test {
namespace {

// What a case changes before its analysis.
enum class Before {
    // The constructor's setup stands: "OLD" is shown, and Prepare turns automatic saving off.
    kNone,
    kAutoSave,           // saved automatically, no name shown before
    kAutoSaveAfterName,  // saved automatically, the last mail's name shown
    kSeriesTaken,        // every name of the series 980105 is a file
    kSeriesTakenSaved,   // the same, saved automatically
    kRowWithoutHeader,   // a file-header table row lacks its header
};

// One mail and everything its analysis must leave behind. The name also becomes the last part of
// the generated test's name, so it must be unique and hold only letters, digits and underscores.
struct OutcomeCase {
    const char* name;
    LineList text;
    Before setup;
    AnalysisOutcome outcome;
    std::string outcomeText;  // readable; "<mail>" stands for the mail folder
    const char* status;       // readable
    const char* output;       // the output-file field afterwards
};

// GoogleTest finds this overload by the argument's namespace and uses it when it prints a
// parameter; without it a failure would show the struct as raw bytes.
void PrintTo(const OutcomeCase& c, std::ostream* out) { *out << c.name; }

class OutcomeTest : public AnalysisTest, public ::testing::WithParamInterface<OutcomeCase> {
public:
    // "OLD" makes three results distinguishable in the output field afterwards: still "OLD" is
    // untouched, "" is cleared, and anything else is a new name.
    OutcomeTest() {
        state.mailFolder = folder.Folder();
        window.SetOutputFile("OLD");  // the last mail's name
    }
    // The readable text made CP932, the mail folder in place of "<mail>".
    std::string Expected(std::string readable) const {
        // The 6 is the length of "<mail>", and only the first one is replaced. The folder goes in
        // as UTF-8 because the whole text is turned into CP932 once, at the end; putting CP932
        // bytes in here would convert them twice.
        if (const auto at = readable.find("<mail>"); at != std::string::npos)
            readable.replace(at, 6, cp932::ToUtf8(state.mailFolder));
        return Sjis(readable.c_str());
    }
    // Must run before Analyze, since it sets the state and the files that the analysis then meets.
    void Prepare(Before setup) {
        // Only this case removes the constructor's "OLD". With kAutoSaveAfterName the old name is
        // still shown when the analysis starts, and both cases must end with the same status and
        // an empty field.
        if (setup == Before::kAutoSave) window.SetOutputFile("");
        // 980105 is the name that 5 Jan 1998 gives, as the Named case shows, so the mails of both
        // series cases find no free name left.
        if (setup == Before::kSeriesTaken || setup == Before::kSeriesTakenSaved)
            TakeEveryName(state.mailFolder, "980105", ".TXT");
        // Assigned for every case, also to false, so no case depends on the state's default.
        state.autoSave = setup == Before::kAutoSave || setup == Before::kAutoSaveAfterName ||
                         setup == Before::kSeriesTakenSaved;
        // The find string gets a row but no header is put beside it. The case's mail has a line
        // "x", so classification matches that row and then needs the header that is not there.
        if (setup == Before::kRowWithoutHeader) state.findStrings = {"x"};
    }

    TempFolder folder;
};

// Runs one case from setup to result. The outcome and its text tell the endings apart, while the
// status line and the output field show what the user sees.
TEST_P(OutcomeTest, GivesItsOutcomeAndTheUsualStatus) {
    const OutcomeCase& c = GetParam();
    Prepare(c.setup);
    Analyze(c.text);
    EXPECT_EQ(analysis.Outcome(), c.outcome);
    EXPECT_EQ(analysis.OutcomeText(), Expected(c.outcomeText));
    EXPECT_EQ(window.Status(), Sjis(c.status));
    EXPECT_EQ(window.OutputFile(), c.output);
    // A series belongs to a named mail only; every other ending must leave none, including the one
    // where the series is full.
    EXPECT_EQ(analysis.Series().has_value(), c.outcome == AnalysisOutcome::kNamed);
    // This matters most for kAutoSaveAfterName: if the analysis did not clear the field before
    // saving, the new mail would be written under "OLD".
    EXPECT_FALSE(std::filesystem::exists(folder.Path() / "OLD.TXT"));  // never the last name
}

// Kept readable and passed through Sjis when compared. Blank mails, bad dates, a full series and a
// failed table all share this status, so the status alone cannot tell which of them happened.
const char* const kFailedStatus = "処理できませんでした";

// The expected output field shows how far each mail got. A blank mail ends before the field is
// touched, so "OLD" stays; a control byte such as \x01 counts as blank there. Every later ending
// without a name leaves the field empty. In JapaneseDateNotANumber the subject holds the year mark
// and is taken as the date line, so the analysis ends in kBadDate quoting it, although a valid
// Date line follows.
INSTANTIATE_TEST_SUITE_P(
    Ends, OutcomeTest,
    ::testing::Values(OutcomeCase{"Named",
                                  {"Date: 5 Jan 1998"},
                                  Before::kNone,
                                  AnalysisOutcome::kNamed,
                                  "",
                                  "",
                                  "980105"},
                      OutcomeCase{"EmptyText",
                                  {},
                                  Before::kNone,
                                  AnalysisOutcome::kBlank,
                                  "メールが空か、空白だけです",
                                  kFailedStatus,
                                  "OLD"},
                      OutcomeCase{"BlanksOnly",
                                  {"", "   ", "\t\x01", " "},
                                  Before::kNone,
                                  AnalysisOutcome::kBlank,
                                  "メールが空か、空白だけです",
                                  kFailedStatus,
                                  "OLD"},
                      OutcomeCase{"NoDateLine",
                                  {"Hello", "no date here"},
                                  Before::kNone,
                                  AnalysisOutcome::kNoDateLine,
                                  "日付行が見つかりません",
                                  "",
                                  ""},
                      OutcomeCase{"NoDateLineSavedAutomatically",
                                  {"Hello"},
                                  Before::kAutoSave,
                                  AnalysisOutcome::kNoDateLine,
                                  "日付行が見つかりません",
                                  "ファイル名が設定されていません",
                                  ""},
                      OutcomeCase{"NoDateLineAfterANamedMailSavedAutomatically",
                                  {"Hello"},
                                  Before::kAutoSaveAfterName,
                                  AnalysisOutcome::kNoDateLine,
                                  "日付行が見つかりません",
                                  "ファイル名が設定されていません",
                                  ""},
                      OutcomeCase{"DayNotInTheCalendar",
                                  {"Date: 31 Feb 1998", "body"},
                                  Before::kNone,
                                  AnalysisOutcome::kBadDate,
                                  "日付行 \"Date: 31 Feb 1998\" の日付が正しくありません",
                                  kFailedStatus,
                                  ""},
                      OutcomeCase{"DateWithoutYear",
                                  {"Date: 5 Jan"},
                                  Before::kNone,
                                  AnalysisOutcome::kBadDate,
                                  "日付行 \"Date: 5 Jan\" の日付が正しくありません",
                                  kFailedStatus,
                                  ""},
                      OutcomeCase{"JapaneseDateNotANumber",
                                  {Sjis("Subject: 2000年問題"), "Date: 5 Jan 1998"},
                                  Before::kNone,
                                  AnalysisOutcome::kBadDate,
                                  "日付行 \"Subject: 2000年問題\" の日付が正しくありません",
                                  kFailedStatus,
                                  ""},
                      OutcomeCase{"SeriesFull",
                                  {"Date: 5 Jan 1998"},
                                  Before::kSeriesTaken,
                                  AnalysisOutcome::kSeriesFull,
                                  "ファイル名の連番が尽きました: \"<mail>980105.TXT\"",
                                  kFailedStatus,
                                  ""},
                      OutcomeCase{"SeriesFullIsNotSaved",
                                  {"Date: 5 Jan 1998"},
                                  Before::kSeriesTakenSaved,
                                  AnalysisOutcome::kSeriesFull,
                                  "ファイル名の連番が尽きました: \"<mail>980105.TXT\"",
                                  kFailedStatus,
                                  ""},
                      OutcomeCase{"TableRowWithoutHeader",
                                  {"Date: 5 Jan 1998", "x"},
                                  Before::kRowWithoutHeader,
                                  AnalysisOutcome::kFailed,
                                  "設定の表の項目が足りないか、行数が範囲外です",
                                  kFailedStatus,
                                  ""}),
    [](const auto& info) { return std::string(info.param.name); });

// The outcome is the last analysis's: a named mail after a failed one has
// no text, and an analysis whose early step raises has ended in none.
TEST_F(AnalysisTest, EachAnalysisEndsInItsOwnOutcome) {
    // 31 February gives an outcome text, so the next analysis has something to clear.
    Analyze({"Date: 31 Feb 1998"});
    // An assertion that stops the test, because the checks after the second mail prove nothing
    // unless the first one failed.
    ASSERT_EQ(analysis.Outcome(), AnalysisOutcome::kBadDate);
    Analyze({"Date: 5 Jan 1998"});
    EXPECT_EQ(analysis.Outcome(), AnalysisOutcome::kNamed);
    EXPECT_EQ(analysis.OutcomeText(), "");

    // One complete row of the frame table, with the step switched on. No line of the mail contains
    // "web", yet the row still raises: its counts are converted before the service string is
    // looked for.
    state.removeFrame = true;
    state.serviceNames = {"web"};
    state.headerLines = {"abc"};  // no number: the frame step raises
    state.footerLines = {"1"};
    state.serviceStrings = {"web"};
    // This error leaves Analyze as an exception; it is not turned into kFailed as a short
    // file-header table is.
    EXPECT_THROW(Analyze({"a", "b", "c"}), ConvertError);
    // The outcome before this was kNamed, so kNone shows that the reset comes before the frame
    // step.
    EXPECT_EQ(analysis.Outcome(), AnalysisOutcome::kNone);
    EXPECT_EQ(analysis.OutcomeText(), "");
}

}  // namespace
}  // namespace scrivette::test
