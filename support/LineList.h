#pragma once
// An ordered list of byte strings that keeps duplicates and insertion order.
// Joining writes every line followed by CR LF; splitting breaks at CR LF,
// lone CR and lone LF and stops at the text's first NUL byte.
#include <cstddef>
#include <deque>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <string_view>

namespace scrivette {

class LineList {
public:
    LineList() = default;
    LineList(std::initializer_list<std::string> lines) : lines_(lines) {}

    std::size_t Count() const { return lines_.size(); }
    bool Empty() const { return lines_.empty(); }

    // Line i from 0; an index past the end raises an IndexError.
    const std::string& At(std::size_t i) const;
    std::string& At(std::size_t i);
    const std::string& operator[](std::size_t i) const { return At(i); }
    void Set(std::size_t i, std::string line) { At(i) = std::move(line); }

    void Add(std::string line) { lines_.push_back(std::move(line)); }
    void Delete(std::size_t i);
    // Deleting at either end costs the same whatever the list's length.
    void DeleteFirst();
    void DeleteLast();
    void Clear() { lines_.clear(); }
    void Assign(const LineList& other) { lines_ = other.lines_; }

    // Every line followed by CR LF; the empty list gives the empty text.
    std::string Text() const;
    // Replaces the content by the lines of the text up to its first NUL.
    void SetText(std::string_view text);
    // All bytes of the file as one text, split as above; raises a FileError.
    void LoadFromFile(const std::filesystem::path& file);

    auto begin() const { return lines_.begin(); }
    auto end() const { return lines_.end(); }
    bool operator==(const LineList&) const = default;

private:
    std::deque<std::string> lines_;
};

}  // namespace scrivette
