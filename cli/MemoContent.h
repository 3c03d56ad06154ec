#pragma once
// A mail's text as its save writes it (every memo line and CR LF), taken
// from the lines: its size and hash cost no copy of a mail-sized text, and
// the text itself is joined only when a save or a comparison needs it.
#include <cstddef>
#include <optional>
#include <string>

#include "support/LineList.h"

namespace scrivette::cli {

class MemoContent {
public:
    explicit MemoContent(const LineList& lines);
    // A text joined already, with the hash its lines gave if it was taken.
    MemoContent(const std::string& text, std::optional<std::size_t> hash);
    std::size_t Size() const { return size_; }
    // Whether Hash() can be asked: a joined text knows only the hash it
    // was given.
    bool Hashed() const { return lines_ != nullptr || hash_.has_value(); }
    std::size_t Hash() const;
    const std::string& Text() const;
    // The text, moved out of a content joined from lines.
    std::string TakeText() &&;

private:
    const LineList* lines_ = nullptr;
    const std::string* joined_ = nullptr;
    std::size_t size_ = 0;
    mutable std::optional<std::size_t> hash_;
    mutable std::optional<std::string> text_;
};

}  // namespace scrivette::cli
