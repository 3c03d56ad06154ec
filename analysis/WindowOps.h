#pragma once
// The window operations the analysis and the save command use. The main
// window implements them with widgets; HeadlessWindow without any. Both keep
// the same contract, which one table of cases checks against each:
//
// - Every text that crosses is CP932 bytes, also bytes that are not valid
//   CP932; no operation checks or repairs them.
// - A memo line holds no line break. The memo's text is its lines, each
//   followed by CR LF: the text of the empty memo is empty, and a filled or
//   typed text reads back with CR LF breaks whatever breaks it was typed with.
// - The memo gives back the lines it was filled with byte for byte until the
//   user edits it; from then on its lines are those of the edited text,
//   split at every line break (a break at the very end closes the last line
//   and adds none).
// - The output-file field gives back what was set byte for byte until the
//   user edits it.
#include <cstddef>
#include <string>
#include <string_view>

#include "support/LineList.h"

namespace scrivette {

class WindowOps {
public:
    virtual ~WindowOps() = default;

    // The window's title, shown as it is.
    virtual void SetTitle(const std::string& title) = 0;
    // The status line; the empty text clears it.
    virtual void SetStatus(const std::string& text) = 0;
    // Replaces the memo's whole content by the lines, puts its caret at the
    // start, and counts as no edit. Taken by value: the analysis hands its
    // lines over without a copy.
    virtual void FillMemo(LineList lines) = 0;
    virtual std::size_t MemoLineCount() const = 0;
    // Line i from 0, without its break; IndexError past the end.
    virtual std::string MemoLine(std::size_t i) const = 0;
    // The same line, read into scratch or seen where the window keeps it:
    // the view lasts until the memo or scratch changes. The analysis reads
    // the memo line by line through it, without a new string for each.
    virtual std::string_view MemoLineView(std::size_t i, std::string& scratch) const {
        return scratch = MemoLine(i);
    }
    // Every line followed by CR LF: what the save command writes.
    virtual std::string MemoText() const = 0;
    virtual std::string OutputFile() const = 0;
    virtual void SetOutputFile(const std::string& name) = 0;
    // Runs the pending window events, then returns. Commands may arrive
    // meanwhile: the caller keeps them off while its work is unfinished.
    virtual void Yield() = 0;
};

}  // namespace scrivette
