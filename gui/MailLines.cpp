/*
 * Represents an edited text as an ordered list of pieces, each either a range of the base lines or
 * lines owned by the piece. Reset starts with one piece over the whole base; Replace cuts at both
 * ends of a range with SplitAt, drops what lies between and inserts the new lines. The piece
 * counts always add up to count_, and no piece is empty. Line and Text walk the pieces in order,
 * so the base must outlive their use.
 */
#include "gui/MailLines.h"

#include <iterator>
#include <utility>

#include "support/Errors.h"

namespace scrivette {

void MailLines::Reset(const LineList* base) {
    base_ = base;
    pieces_.clear();
    count_ = base ? base->Count() : 0;
    if (count_ > 0) pieces_.push_back({0, count_, false, {}});
    edited_ = false;
}

std::string_view MailLines::Line(std::size_t i) const {
    std::size_t start = 0;
    for (const Piece& piece : pieces_) {
        if (i < start + piece.count)
            return piece.own ? std::string_view(piece.lines[i - start])
                             : base_->At(piece.from + i - start);
        start += piece.count;
    }
    throw IndexError("List index out of bounds (" + std::to_string(i) + ")");
}

std::size_t MailLines::SplitAt(std::size_t at) {
    std::size_t start = 0;
    for (std::size_t p = 0; p < pieces_.size(); ++p) {
        Piece& piece = pieces_[p];
        if (at == start) return p;
        if (at < start + piece.count) {
            const std::size_t head = at - start;
            Piece tail{piece.from + head, piece.count - head, piece.own, {}};
            if (piece.own) {
                tail.lines.assign(std::make_move_iterator(piece.lines.begin() + head),
                                  std::make_move_iterator(piece.lines.end()));
                piece.lines.resize(head);
            }
            // Set before the insert, which may move the pieces in memory and leave the reference
            // dangling.
            piece.count = head;
            pieces_.insert(pieces_.begin() + static_cast<std::ptrdiff_t>(p) + 1, std::move(tail));
            return p + 1;
        }
        start += piece.count;
    }
    return pieces_.size();
}

void MailLines::Replace(std::size_t first, std::size_t count, std::vector<std::string> lines) {
    if (first + count > count_)
        throw IndexError("List index out of bounds (" + std::to_string(first + count) + ")");
    const std::size_t from = SplitAt(first);
    // Cut second, because a cut at the later line leaves the index in from valid; in the reverse
    // order the first cut could shift to.
    const std::size_t to = SplitAt(first + count);
    pieces_.erase(pieces_.begin() + static_cast<std::ptrdiff_t>(from),
                  pieces_.begin() + static_cast<std::ptrdiff_t>(to));
    count_ = count_ - count + lines.size();
    if (!lines.empty()) {
        const std::size_t n = lines.size();
        pieces_.insert(pieces_.begin() + static_cast<std::ptrdiff_t>(from),
                       Piece{0, n, true, std::move(lines)});
    }
    edited_ = true;
}

std::string MailLines::Text(const std::function<void()>& yield) const {
    // An untouched base builds its own text; without a base the loops below give an empty string.
    if (!edited_ && base_) return yield ? base_->Text(yield) : base_->Text();
    std::string text;
    std::size_t size = 0;
    for (const Piece& piece : pieces_)
        for (std::size_t i = 0; i < piece.count; ++i)
            size += (piece.own ? piece.lines[i].size() : base_->At(piece.from + i).size()) + 2;
    text.reserve(size);
    std::size_t sinceYield = 0;
    for (const Piece& piece : pieces_) {
        for (std::size_t i = 0; i < piece.count; ++i) {
            text.append(piece.own ? std::string_view(piece.lines[i]) : base_->At(piece.from + i));
            text.append("\r\n", 2);
            // Counts lines, not bytes. The callback must not call Reset or Replace, as the loop
            // still holds a reference into pieces_.
            if (yield && ++sinceYield == 65536) {
                sinceYield = 0;
                yield();
            }
        }
    }
    return text;
}

}  // namespace scrivette
