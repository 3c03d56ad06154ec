#pragma once
// An ordered list of byte strings that keeps duplicates and insertion order.
// Joining writes every line followed by CR LF; splitting breaks at CR LF,
// lone CR and lone LF and stops at the text's first NUL byte.
//
// The lines live side by side in one block of bytes, so that a mail of a
// million lines costs one allocation, not a million; a line replaced by a
// part of itself (a view into the list) is stored without a copy.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace scrivette {

class LineList {
public:
    LineList() = default;
    LineList(std::initializer_list<std::string_view> lines);

    std::size_t Count() const { return spans_.size() - first_; }
    bool Empty() const { return Count() == 0; }

    // Line i from 0; an index past the end raises an IndexError. The view
    // lasts until the list is next changed.
    std::string_view At(std::size_t i) const {
        if (i >= Count()) ThrowIndex(i);
        const Span& span = spans_[first_ + i];
        return {store_.Data() + span.offset, span.size};
    }
    std::string_view operator[](std::size_t i) const { return At(i); }

    // A line that is a part of a line in the list (a view into it) is
    // referred to where it is, without a copy.
    void Set(std::size_t i, std::string_view line) {
        if (i >= Count()) ThrowIndex(i);
        spans_[first_ + i] = Store(line);
    }
    // Line i without its first `front` bytes and without what follows its
    // first `size` bytes (both as far as the line reaches); the bytes stay
    // where they are.
    void CutFront(std::size_t i, std::size_t front) {
        if (i >= Count()) ThrowIndex(i);
        Span& span = spans_[first_ + i];
        const auto cut = static_cast<std::uint32_t>(std::min<std::size_t>(front, span.size));
        span.offset += cut;
        span.size -= cut;
    }
    void CutBack(std::size_t i, std::size_t size) {
        if (i >= Count()) ThrowIndex(i);
        Span& span = spans_[first_ + i];
        span.size = static_cast<std::uint32_t>(std::min<std::size_t>(size, span.size));
    }
    void Add(std::string_view line);
    void Delete(std::size_t i);
    // Deleting at either end costs the same whatever the list's length.
    void DeleteFirst();
    void DeleteLast();
    void Clear();
    void Assign(const LineList& other) { *this = other; }

    // Every line followed by CR LF; the empty list gives the empty text.
    std::string Text() const;
    // The same, calling between() after every `lines` lines: a window runs
    // its events there while a long text is joined.
    std::string Text(const std::function<void()>& between, std::size_t lines = 65536) const;
    // Replaces the content by the lines of the text up to its first NUL.
    void SetText(std::string_view text);
    // The same for a text of size bytes without NUL in a buffer the list
    // takes over, so that a mail-sized text is not copied.
    void AdoptText(std::unique_ptr<char[]> bytes, std::size_t size);
    // All bytes of the file as one text, split as above; raises a FileError.
    void LoadFromFile(const std::filesystem::path& file);

    class const_iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = std::string_view;
        using difference_type = std::ptrdiff_t;
        using pointer = void;
        using reference = std::string_view;

        const_iterator() = default;
        const_iterator(const LineList* list, std::size_t i) : list_(list), i_(i) {}
        std::string_view operator*() const { return list_->At(i_); }
        const_iterator& operator++() {
            ++i_;
            return *this;
        }
        const_iterator operator++(int) {
            const_iterator before = *this;
            ++i_;
            return before;
        }
        bool operator==(const const_iterator& other) const { return i_ == other.i_; }

    private:
        const LineList* list_ = nullptr;
        std::size_t i_ = 0;
    };

    const_iterator begin() const { return {this, 0}; }
    const_iterator end() const { return {this, Count()}; }
    bool operator==(const LineList& other) const;

private:
    // Eight bytes a line, so that a mail of a million lines notes them in
    // half the memory of two sizes: the store holds less than 4 GiB.
    struct Span {
        std::uint32_t offset;
        std::uint32_t size;
    };
    static constexpr std::size_t kMaxStore = UINT32_MAX;

    // A growable block of bytes that can take over an existing buffer.
    class Bytes {
    public:
        Bytes() = default;
        Bytes(std::unique_ptr<char[]> data, std::size_t size);
        Bytes(const Bytes& other);
        Bytes& operator=(const Bytes& other);
        Bytes(Bytes&&) noexcept = default;
        Bytes& operator=(Bytes&&) noexcept = default;

        const char* Data() const { return data_.get(); }
        std::size_t Size() const { return size_; }
        void Append(std::string_view bytes);

    private:
        std::unique_ptr<char[]> data_;
        std::size_t size_ = 0;
        std::size_t capacity_ = 0;
    };

    [[noreturn]] void ThrowIndex(std::size_t i) const;
    [[noreturn]] static void ThrowTooBig(std::size_t bytes);
    // Where the line stands in the store: where it is already, or appended.
    Span Store(std::string_view line) {
        const auto at = reinterpret_cast<std::uintptr_t>(line.data());
        const auto begin = reinterpret_cast<std::uintptr_t>(store_.Data());
        if (!line.empty() && at >= begin && at - begin <= store_.Size() &&
            line.size() <= store_.Size() - (at - begin))
            return Span{static_cast<std::uint32_t>(at - begin),
                        static_cast<std::uint32_t>(line.size())};
        return Append(line);
    }
    Span Append(std::string_view line);
    void SplitStore();

    Bytes store_;              // the bytes of every line, and of replaced ones
    std::vector<Span> spans_;  // where each line stands in store_
    std::size_t first_ = 0;    // spans_ before it are deleted lines
};

}  // namespace scrivette
