// The analysis of any text, without a conversion module: it ends with an
// empty working list and one of its own status texts, and leaves cleaned
// lines in the memo. The date-line parser on every line either gives a
// valid date or raises one of its two errors.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "analysis/Analysis.h"
#include "analysis/DateLine.h"
#include "analysis/HeadlessWindow.h"
#include "analysis/Texts.h"
#include "codec/Cp932.h"
#include "support/Errors.h"

using namespace scrivette;

namespace {

const std::string kIdeographicSpace = cp932::FromUtf8("\u3000");

void CheckDateLines(const LineList& lines) {
    for (std::string_view line : lines) {
        const DateLineStyle kind = DateLineKind(line);
        if (kind != DateLineStyle::kJapanese && kind != DateLineStyle::kEnglish &&
            kind != DateLineStyle::kNone)
            std::abort();
        if (kind == DateLineStyle::kNone) continue;
        try {
            const CalendarDate date = ParseMailDate(kind, line);
            if (date.Year < 1 || date.Month < 1 || date.Month > 12 || date.Day < 1) std::abort();
        } catch (const ConvertError&) {
        } catch (const RangeError&) {
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    MainState state;
    state.extension = ".TXT";
    state.dateFormat = "YYMMDD";
    state.lineLimit = 10;
    state.removeFrame = true;
    state.findStrings = {"[ML]", "a"};
    state.fileHeaders = {"ML_", "A_"};
    state.magazineFlags = {"true", "false"};
    state.serviceNames = {"w", "x"};
    state.headerLines = {"2", "0"};
    state.footerLines = {"1", "3"};
    state.serviceStrings = {"Web", kIdeographicSpace};
    state.mailFolder = "/nonexistent/";
    state.magazineFolder = "/nonexistent/";
    HeadlessWindow window;
    MailAnalysis analysis(state, window, "");
    analysis.InputText(text);

    if (!state.workLines.Empty() || analysis.Busy()) std::abort();
    if (window.Status() != "" && window.Status() != texts::kFailed) std::abort();
    for (std::size_t i = 0; i < window.MemoLineCount(); ++i) {
        const std::string line = window.MemoLine(i);
        if (!line.empty() && static_cast<unsigned char>(line.back()) <= 0x20) std::abort();
    }
    if (size < 4096) {
        LineList lines;
        lines.SetText(text);
        CheckDateLines(lines);
    }
    return 0;
}
