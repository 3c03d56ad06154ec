#pragma once
// The lines of a big mail as the big-mail view edits them: the analysed
// lines, not copied, with the user's edits laid over them as pieces, so
// that an edit costs what its lines cost whatever the mail's size, and
// every line the user did not touch keeps its bytes (invalid Shift_JIS and
// doubly encoded characters included).
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "support/LineList.h"

namespace scrivette {

class MailLines {
public:
    // The analysed lines (not copied: they must stay while shown), unedited.
    void Reset(const LineList* base);
    std::size_t Count() const { return count_; }
    // Line i from 0; the view lasts until the next change.
    std::string_view Line(std::size_t i) const;
    // Replaces `count` lines from `first` by `lines` (CP932).
    void Replace(std::size_t first, std::size_t count, std::vector<std::string> lines);
    bool Edited() const { return edited_; }
    // Every line followed by CR LF; yield runs now and then on a long text.
    std::string Text(const std::function<void()>& yield = {}) const;

private:
    // A run of the analysed lines, or lines of the user's own.
    struct Piece {
        std::size_t from = 0;  // of the analysed lines; unused for own lines
        std::size_t count = 0;
        bool own = false;
        std::vector<std::string> lines;
    };
    // The index of the piece that starts at line `at`, splitting the piece
    // that holds it; pieces_.size() at the end.
    std::size_t SplitAt(std::size_t at);

    const LineList* base_ = nullptr;
    std::vector<Piece> pieces_;
    std::size_t count_ = 0;
    bool edited_ = false;
};

}  // namespace scrivette
