/*
 * Holds the window's state in plain members: SetStatus keeps the current status and its history in
 * step, and the memo is replaced whole, by moved lines or by a text split anew.
 */
#include "analysis/HeadlessWindow.h"

#include "analysis/Texts.h"
#include "support/Errors.h"

namespace scrivette {

HeadlessWindow::HeadlessWindow() : title_(texts::kTitle) {}

void HeadlessWindow::SetStatus(const std::string& text) {
    status_ = text;
    statusHistory_.push_back(text);
}

void HeadlessWindow::FillMemo(LineList lines) { lines_ = std::move(lines); }

void HeadlessWindow::Reset() {
    title_ = texts::kTitle;
    status_.clear();
    statusHistory_.clear();
    lines_.Clear();
    outputFile_.clear();
    // A handler left from one mail would run in the next one's yields.
    onYield_ = nullptr;
}

void HeadlessWindow::EditMemo(const std::string& text) { lines_.SetText(text); }

}  // namespace scrivette
