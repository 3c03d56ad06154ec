#include "analysis/HeadlessWindow.h"

#include "analysis/Texts.h"
#include "support/Errors.h"

namespace scrivette {

HeadlessWindow::HeadlessWindow() : title_(texts::kTitle) {}

void HeadlessWindow::SetStatus(const std::string& text) {
    status_ = text;
    statusHistory_.push_back(text);
}

// Joins the lines as LineList::Text does, noting where each one lies.
void HeadlessWindow::FillMemo(const LineList& lines) {
    std::size_t size = 0;
    for (std::string_view line : lines) size += line.size() + 2;
    memo_.clear();
    memo_.reserve(size);
    starts_.clear();
    ends_.clear();
    starts_.reserve(lines.Count());
    ends_.reserve(lines.Count());
    for (std::string_view line : lines) {
        starts_.push_back(memo_.size());
        memo_ += line;
        ends_.push_back(memo_.size());
        memo_ += "\r\n";
    }
}

void HeadlessWindow::EditMemo(const std::string& text) {
    memo_ = text;
    IndexLines();
}

std::string HeadlessWindow::MemoLine(std::size_t i) const {
    if (i >= starts_.size())
        throw IndexError("List index out of bounds (" + std::to_string(i) + ")");
    return memo_.substr(starts_[i], ends_[i] - starts_[i]);
}

// The memo's lines are those of its text, split at CR LF, CR and LF; a break
// at the very end adds no line.
void HeadlessWindow::IndexLines() {
    starts_.clear();
    ends_.clear();
    std::size_t start = 0;
    for (std::size_t i = 0; i < memo_.size(); ++i) {
        if (memo_[i] != '\r' && memo_[i] != '\n') continue;
        starts_.push_back(start);
        ends_.push_back(i);
        if (memo_[i] == '\r' && i + 1 < memo_.size() && memo_[i + 1] == '\n') ++i;
        start = i + 1;
    }
    if (start < memo_.size()) {
        starts_.push_back(start);
        ends_.push_back(memo_.size());
    }
}

}  // namespace scrivette
