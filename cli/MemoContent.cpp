#include "cli/MemoContent.h"

#include <cstdint>
#include <string_view>
#include <utility>

#include "support/Word.h"

namespace scrivette::cli {

MemoContent::MemoContent(const LineList& lines) : lines_(&lines) {
    for (std::string_view line : lines) size_ += line.size() + 2;
}

MemoContent::MemoContent(const std::string& text, std::optional<std::size_t> hash)
    : joined_(&text), size_(text.size()), hash_(hash) {}

namespace {

// The line's bytes and size mixed into the running hash, in two lanes of
// eight bytes (the last word may overlap the one before it). Inline and
// word-wise: std::hash costs a call and a setup per line, which for a mail
// of a million short lines was most of the duplicate check.
std::uint64_t MixLine(std::uint64_t hash, std::string_view line) {
    constexpr std::uint64_t kOdd1 = 0x9E3779B97F4A7C15;
    constexpr std::uint64_t kOdd2 = 0xC2B2AE3D27D4EB4F;
    const char* bytes = line.data();
    std::size_t left = line.size();
    std::uint64_t a = (hash ^ left) * kOdd1;
    std::uint64_t b = hash + kOdd2;
    for (; left > 16; bytes += 16, left -= 16) {
        a = (a ^ Load8(bytes)) * kOdd1;
        b = (b ^ Load8(bytes + 8)) * kOdd2;
    }
    if (left >= 8) {
        a = (a ^ Load8(bytes)) * kOdd1;
        b = (b ^ Load8(bytes + left - 8)) * kOdd2;
    } else if (left > 0) {
        std::uint64_t word = 0;
        for (std::size_t i = 0; i < left; ++i)
            word = word << 8 | static_cast<unsigned char>(bytes[i]);
        a = (a ^ word) * kOdd1;
    }
    const std::uint64_t mixed = a ^ (b << 31 | b >> 33);
    return mixed ^ (mixed >> 29);
}

}  // namespace

// The lines' sizes are mixed in with their bytes, so lines that join to
// the same text are the only ones that hash alike by construction.
std::size_t MemoContent::Hash() const {
    if (!hash_) {
        std::uint64_t hash = lines_->Count();
        for (std::string_view line : *lines_) hash = MixLine(hash, line);
        hash_ = static_cast<std::size_t>(hash);
    }
    return *hash_;
}

const std::string& MemoContent::Text() const {
    if (joined_) return *joined_;
    if (!text_) text_ = lines_->Text();
    return *text_;
}

std::string MemoContent::TakeText() && {
    if (joined_) return *joined_;
    Text();
    return std::move(*text_);
}

}  // namespace scrivette::cli
