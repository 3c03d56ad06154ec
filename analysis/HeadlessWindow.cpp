#include "analysis/HeadlessWindow.h"

#include "analysis/Texts.h"
#include "support/Errors.h"

namespace scrivette {

HeadlessWindow::HeadlessWindow() : title_(texts::kTitle) {}

void HeadlessWindow::SetStatus(const std::string& text) {
    status_ = text;
    statusHistory_.push_back(text);
}

void HeadlessWindow::FillMemo(LineList lines) {
    lines_ = std::move(lines);
    edited_ = false;
    editedText_.clear();
}

// The memo's lines are those of its text, split at CR LF, CR and LF.
void HeadlessWindow::EditMemo(const std::string& text) {
    editedText_ = text;
    edited_ = true;
    lines_.SetText(text);
}

}  // namespace scrivette
