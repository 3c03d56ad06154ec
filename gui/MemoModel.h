#pragma once
// The memo's text as the analysis sees it: the lines the analysis filled
// in, byte for byte (invalid Shift_JIS and doubly encoded characters
// included), until the user edits the document; from then on the
// document's lines, encoded to CP932 when first asked for. A big mail is
// shown and edited in the big-mail view instead: its lines are then the
// view's (ViewLines), the filled ones with the edits laid over them.
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "gui/MailLines.h"
#include "support/LineList.h"

class QTextDocument;

namespace scrivette {

class MemoModel {
public:
    explicit MemoModel(const QTextDocument& document) : document_(&document) {}

    // New lines from the analysis; the document is no longer the text.
    // inView: the big-mail view shows and edits them.
    void Fill(LineList lines, bool inView = false);
    bool InView() const { return inView_; }
    MailLines& ViewLines() { return viewLines_; }
    // The document changed by the user's hand: it is the text from now on.
    void NoteEdit();
    bool Edited() const { return edited_ || viewLines_.Edited(); }
    // The lines as filled, whatever the document holds now.
    const LineList& FilledLines() const { return filled_; }

    std::size_t LineCount() const;
    std::string_view Line(std::size_t i) const;
    // Every line followed by CR LF; yield runs now and then while a big
    // unedited text is joined.
    std::string Text(const std::function<void()>& yield = {}) const;

private:
    const LineList& EditedLines() const;

    const QTextDocument* document_;
    LineList filled_;
    bool edited_ = false;
    bool inView_ = false;
    MailLines viewLines_;
    mutable std::optional<LineList> editedLines_;  // encoded once per edit
};

}  // namespace scrivette
