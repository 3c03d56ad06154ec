#pragma once
// The contract of WindowOps as one table of cases, run against the main
// window (Qt Test, offscreen) and against HeadlessWindow (GoogleTest). Each
// case fills the memo, lets the user type, sets the output-file field, and
// then reads everything back through the window operations.
#include <algorithm>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "analysis/WindowOps.h"
#include "kit/TempFolder.h"
#include "support/Errors.h"
#include "support/LineList.h"

namespace scrivette::test {

// A window under test: its operations and the user's hands.
class WindowDriver {
public:
    virtual ~WindowDriver() = default;
    virtual WindowOps& Window() = 0;
    // As if the user had replaced the memo's text by this one (CP932).
    virtual void TypeIntoMemo(const std::string& text) = 0;
    // As if the user had replaced the output-file field's text (CP932).
    virtual void TypeIntoOutputFile(const std::string& text) = 0;
};

struct WindowCase {
    const char* name{};                        // a row name: letters only
    std::optional<std::string> typedBefore{};  // typed into the memo before the fill
    std::vector<std::string> filled{};         // the lines the memo is filled with
    std::optional<std::string> typed{};        // typed into the memo after the fill
    std::string output{};                      // set as the output file
    std::optional<std::string> typedOutput{};  // typed into the field after that
    // What the window gives back then.
    std::vector<std::string> lines{};
    std::string text{};
    std::string outputRead{};
};

inline void PrintTo(const WindowCase& c, std::ostream* out) { *out << c.name; }

// Lines that are not valid Shift_JIS, and characters that CP932 encodes
// twice (NEC and IBM forms of the same kanji).
inline const std::vector<std::string>& RawLines() {
    static const std::vector<std::string> lines = {"Date: Mon, 5 Jan 1998 12:34:56 +0900",
                                                   "\x80\xa0\xfd\xfe\xff",
                                                   "\xed\x40\xfa\x5c\x87\x90\x81\xe0", "end\x82"};
    return lines;
}

inline std::vector<WindowCase> WindowContractCases() {
    const std::string body = Sjis("本文です");
    const std::string added = Sjis("追加");
    return {
        {.name = "EmptyMemo"},
        {.name = "FilledBytesComeBackAsTheyAre",
         .filled = RawLines(),
         .lines = RawLines(),
         .text = CrLfText(RawLines())},
        {.name = "FilledBlankLinesStay",
         .filled = {"", "a", "", ""},
         .lines = {"", "a", "", ""},
         .text = "\r\na\r\n\r\n\r\n"},
        {.name = "FillAfterTypingIsNoEdit",
         .typedBefore = "typed",
         .filled = RawLines(),
         .lines = RawLines(),
         .text = CrLfText(RawLines())},
        {.name = "TypedLfBreaksReadBackAsCrLf",
         .typed = "typed by the user\nno CR here",
         .lines = {"typed by the user", "no CR here"},
         .text = "typed by the user\r\nno CR here\r\n"},
        {.name = "TypedCrAndCrLfBreaksAreBreaks",
         .typed = "a\rb\r\nc",
         .lines = {"a", "b", "c"},
         .text = "a\r\nb\r\nc\r\n"},
        {.name = "TypedBreakAtTheEndAddsNoLine",
         .typed = "a\nb\n",
         .lines = {"a", "b"},
         .text = "a\r\nb\r\n"},
        {.name = "TypedBlankLinesAreLines",
         .typed = "\na\n\n\nb",
         .lines = {"", "a", "", "", "b"},
         .text = "\r\na\r\n\r\n\r\nb\r\n"},
        {.name = "TypedLoneBreakIsOneBlankLine", .typed = "\n", .lines = {""}, .text = "\r\n"},
        {.name = "TypedKanjiIsCp932",
         .filled = {"old"},
         .typed = body + "\n" + added,
         .lines = {body, added},
         .text = body + "\r\n" + added + "\r\n"},
        {.name = "TypedEmptyTextEmptiesTheMemo", .filled = {"old"}, .typed = ""},
        {.name = "OutputSetComesBackAsItIs",
         .output = "bad\x81 name\xff",
         .outputRead = "bad\x81 name\xff"},
        {.name = "OutputTypedIsCp932",
         .output = "old",
         .typedOutput = added + ".txt",
         .outputRead = added + ".txt"},
    };
}

// Runs the case on the window; what differs from the contract, one text for
// each difference.
inline std::vector<std::string> ContractMismatches(WindowDriver& driver, const WindowCase& c) {
    WindowOps& window = driver.Window();
    if (c.typedBefore) driver.TypeIntoMemo(*c.typedBefore);
    LineList filled;
    for (const std::string& line : c.filled) filled.Add(line);
    window.FillMemo(std::move(filled));
    if (c.typed) driver.TypeIntoMemo(*c.typed);
    window.SetOutputFile(c.output);
    if (c.typedOutput) driver.TypeIntoOutputFile(*c.typedOutput);

    std::vector<std::string> mismatches;
    const auto expect = [&mismatches](bool holds, const std::string& what) {
        if (!holds) mismatches.push_back(what);
    };
    const std::size_t count = window.MemoLineCount();
    expect(count == c.lines.size(), "MemoLineCount " + std::to_string(count));
    std::string scratch;
    for (std::size_t i = 0; i < std::min(count, c.lines.size()); ++i) {
        expect(window.MemoLine(i) == c.lines[i], "MemoLine " + std::to_string(i));
        expect(window.MemoLineView(i, scratch) == c.lines[i], "MemoLineView " + std::to_string(i));
    }
    bool pastTheEnd = false;
    try {
        window.MemoLine(count);
    } catch (const IndexError&) {
        pastTheEnd = true;
    }
    expect(pastTheEnd, "MemoLine past the end gives no IndexError");
    bool viewPastTheEnd = false;
    try {
        window.MemoLineView(count, scratch);
    } catch (const IndexError&) {
        viewPastTheEnd = true;
    }
    expect(viewPastTheEnd, "MemoLineView past the end gives no IndexError");
    expect(window.MemoText() == c.text, "MemoText \"" + window.MemoText() + "\"");
    expect(window.OutputFile() == c.outputRead, "OutputFile \"" + window.OutputFile() + "\"");
    return mismatches;
}

}  // namespace scrivette::test
