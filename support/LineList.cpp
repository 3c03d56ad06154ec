#include "support/LineList.h"

#include <cstring>

#include "support/Errors.h"
#include "support/FileIO.h"

namespace scrivette {

namespace {
[[noreturn]] void ThrowIndex(std::size_t i, std::size_t count) {
    throw IndexError("List index out of bounds (" + std::to_string(i) + "), count " +
                     std::to_string(count));
}
}  // namespace

const std::string& LineList::At(std::size_t i) const {
    if (i >= lines_.size()) ThrowIndex(i, lines_.size());
    return lines_[i];
}

std::string& LineList::At(std::size_t i) {
    if (i >= lines_.size()) ThrowIndex(i, lines_.size());
    return lines_[i];
}

void LineList::Delete(std::size_t i) {
    if (i >= lines_.size()) ThrowIndex(i, lines_.size());
    lines_.erase(lines_.begin() + static_cast<std::ptrdiff_t>(i));
}

void LineList::DeleteFirst() {
    if (lines_.empty()) ThrowIndex(0, 0);
    lines_.pop_front();
}

void LineList::DeleteLast() {
    if (lines_.empty()) ThrowIndex(0, 0);
    lines_.pop_back();
}

std::string LineList::Text() const {
    std::size_t size = 0;
    for (const auto& line : lines_) size += line.size() + 2;
    std::string text;
    text.reserve(size);
    for (const auto& line : lines_) {
        text += line;
        text += "\r\n";
    }
    return text;
}

void LineList::SetText(std::string_view text) {
    lines_.clear();
    if (const void* nul = std::memchr(text.data(), '\0', text.size()))
        text = text.substr(0, static_cast<const char*>(nul) - text.data());
    std::size_t start = 0;
    const std::size_t n = text.size();
    while (start < n) {
        std::size_t end = start;  // a plain scan: find_first_of costs a memchr per byte
        while (end < n && text[end] != '\r' && text[end] != '\n') ++end;
        if (end == n) {
            lines_.emplace_back(text.substr(start));
            return;
        }
        lines_.emplace_back(text.substr(start, end - start));
        start = end + ((text[end] == '\r' && end + 1 < n && text[end + 1] == '\n') ? 2 : 1);
    }
}

void LineList::LoadFromFile(const std::filesystem::path& file) {
    SetText(ReadFileBytes(file));
}

}  // namespace scrivette
