#include "support/LineList.h"

#include <cstring>
#include <functional>

#include "support/Errors.h"
#include "support/FileIO.h"
#include "support/HugePages.h"
#include "support/LineBreaks.h"

namespace scrivette {

LineList::LineList(std::initializer_list<std::string_view> lines) {
    for (std::string_view line : lines) Add(line);
}

void LineList::ThrowIndex(std::size_t i) const {
    throw IndexError("List index out of bounds (" + std::to_string(i) + "), count " +
                     std::to_string(Count()));
}

// A line that already lies in the store is referred to where it is; any
// other is appended. Appending never moves a line the caller passed in,
// since that line is not in the store.
LineList::Span LineList::Store(std::string_view line) {
    const char* begin = store_.data();
    const char* end = begin + store_.size();
    const std::less<const char*> before;
    if (!line.empty() && !before(line.data(), begin) && !before(end, line.data() + line.size()))
        return Span{static_cast<std::size_t>(line.data() - begin), line.size()};
    const Span span{store_.size(), line.size()};
    store_.append(line);
    return span;
}

void LineList::Set(std::size_t i, std::string_view line) {
    if (i >= Count()) ThrowIndex(i);
    spans_[first_ + i] = Store(line);
}

void LineList::Add(std::string_view line) { spans_.push_back(Store(line)); }

void LineList::Delete(std::size_t i) {
    if (i >= Count()) ThrowIndex(i);
    spans_.erase(spans_.begin() + static_cast<std::ptrdiff_t>(first_ + i));
}

void LineList::DeleteFirst() {
    if (Empty()) ThrowIndex(0);
    ++first_;
}

void LineList::DeleteLast() {
    if (Empty()) ThrowIndex(0);
    spans_.pop_back();
}

void LineList::Clear() {
    spans_ = std::vector<Span>();
    first_ = 0;
    store_ = std::string();
}

std::string LineList::Text() const {
    std::size_t size = 0;
    for (std::size_t i = first_; i < spans_.size(); ++i) size += spans_[i].size + 2;
    std::string text;
    text.reserve(size);
    for (std::size_t i = first_; i < spans_.size(); ++i) {
        text.append(store_, spans_[i].offset, spans_[i].size);
        text += "\r\n";
    }
    return text;
}

void LineList::SetText(std::string_view text) {
    std::string bytes;
    bytes.reserve(text.size());
    AdviseHugePages(bytes.data(), bytes.capacity());
    bytes.assign(text);
    SetText(std::move(bytes));
}

void LineList::SetText(std::string&& text) {
    store_ = std::move(text);
    if (const void* nul = std::memchr(store_.data(), '\0', store_.size()))
        store_.resize(static_cast<const char*>(nul) - store_.data());
    SplitStore();
}

void LineList::SplitStore() {
    std::size_t count = 0;
    ForEachLine(store_, [&count](std::string_view) { ++count; });
    spans_ = std::vector<Span>();
    first_ = 0;
    spans_.reserve(count);
    AdviseHugePages(spans_.data(), count * sizeof(Span));
    const char* const data = store_.data();
    ForEachLine(store_, [this, data](std::string_view line) {
        spans_.push_back(Span{static_cast<std::size_t>(line.data() - data), line.size()});
    });
}

void LineList::LoadFromFile(const std::filesystem::path& file) { SetText(ReadFileBytes(file)); }

bool LineList::operator==(const LineList& other) const {
    if (Count() != other.Count()) return false;
    for (std::size_t i = 0; i < Count(); ++i)
        if (At(i) != other.At(i)) return false;
    return true;
}

}  // namespace scrivette
