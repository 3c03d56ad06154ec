#include "gui/MemoModel.h"

#include <QTextBlock>
#include <QTextDocument>
#include <utility>

#include "gui/QtText.h"

namespace scrivette {

void MemoModel::Fill(LineList lines, bool inView) {
    filled_ = std::move(lines);
    edited_ = false;
    editedLines_.reset();
    inView_ = inView;
    viewLines_.Reset(inView ? &filled_ : nullptr);
}

void MemoModel::NoteEdit() {
    edited_ = true;
    editedLines_.reset();
}

std::size_t MemoModel::LineCount() const {
    if (inView_) return viewLines_.Count();
    return edited_ ? EditedLines().Count() : filled_.Count();
}

std::string_view MemoModel::Line(std::size_t i) const {
    if (inView_) return viewLines_.Line(i);
    return edited_ ? EditedLines().At(i) : filled_.At(i);
}

std::string MemoModel::Text(const std::function<void()>& yield) const {
    if (inView_) return viewLines_.Text(yield);
    if (edited_) return EditedLines().Text();
    return yield ? filled_.Text(yield) : filled_.Text();
}

const LineList& MemoModel::EditedLines() const {
    if (editedLines_) return *editedLines_;
    LineList lines;
    for (QTextBlock block = document_->begin(); block.isValid(); block = block.next()) {
        // A soft line break (Shift+Enter) breaks the line as well.
        for (const QString& part : block.text().split(QChar::LineSeparator))
            lines.Add(ToCp932(part));
    }
    // The document always has a last block; when it is empty it is the end
    // of the text, not a line.
    if (!lines.Empty() && lines.At(lines.Count() - 1).empty()) lines.DeleteLast();
    editedLines_ = std::move(lines);
    return *editedLines_;
}

}  // namespace scrivette
