/*
 * Splits the list in two: store_ holds the bytes, spans_ an offset and size for each line. Add
 * goes through Store, which reuses bytes already in the block or appends them, while SetText,
 * AdoptText and LoadFromFile replace the block and rebuild the spans in SplitStore. Deleting
 * touches only the spans, so bytes of deleted lines stay in the block until Clear or a new text
 * drops them. Live lines begin at first_, by which a caller's index is shifted.
 */
#include "support/LineList.h"

#include <algorithm>
#include <cstring>
#include <functional>

#include "support/Errors.h"
#include "support/FileIO.h"
#include "support/HugePages.h"
#include "support/LineBreaks.h"

namespace scrivette {

namespace {
constexpr std::size_t kUsualLineBytes = 32;
}  // namespace

LineList::LineList(std::initializer_list<std::string_view> lines) {
    for (std::string_view line : lines) Add(line);
}

void LineList::ThrowTooBig(std::size_t bytes) {
    throw OverflowError("Integer overflow: " + std::to_string(bytes) + " bytes of lines");
}

void LineList::ThrowIndex(std::size_t i) const {
    throw IndexError("List index out of bounds (" + std::to_string(i) + "), count " +
                     std::to_string(Count()));
}

// Appending never moves a line the caller passed in, since that line is
// not in the store.
LineList::Span LineList::Append(std::string_view line) {
    // Subtracting from the limit keeps the test itself from overflowing. Past the limit an offset
    // would no longer fit the 32 bits of a Span.
    if (line.size() > kMaxStore - store_.Size()) ThrowTooBig(store_.Size() + line.size());
    // Taken before the append, while Size() is still the offset at which the new bytes will start.
    const Span span{static_cast<std::uint32_t>(store_.Size()),
                    static_cast<std::uint32_t>(line.size())};
    store_.Append(line);
    return span;
}

void LineList::Add(std::string_view line) { spans_.push_back(Store(line)); }

void LineList::Delete(std::size_t i) {
    if (i >= Count()) ThrowIndex(i);
    spans_.erase(spans_.begin() + static_cast<std::ptrdiff_t>(first_ + i));
}

void LineList::DeleteFirst() {
    if (Empty()) ThrowIndex(0);
    // The span stays in front of first_, so no other span moves; loops over spans_ must therefore
    // start at first_, not at 0.
    ++first_;
}

void LineList::DeleteLast() {
    if (Empty()) ThrowIndex(0);
    spans_.pop_back();
}

void LineList::Clear() {
    spans_ = std::vector<Span>();
    first_ = 0;
    store_ = Bytes();
}

std::string LineList::Text() const {
    // With pieces of spans_.size() lines the callback is never due: the count can reach that only
    // at the last line, which the test on i + 1 excludes.
    return Text([] {}, spans_.size());
}

std::string LineList::Text(const std::function<void()>& between, std::size_t lines) const {
    std::size_t size = 0;
    for (std::size_t i = first_; i < spans_.size(); ++i) size += spans_[i].size + 2;
    std::string text;
    text.reserve(size);
    AdviseHugePages(text.data(), text.capacity());
    std::size_t inPiece = 0;
    for (std::size_t i = first_; i < spans_.size(); ++i) {
        text.append(store_.Data() + spans_[i].offset, spans_[i].size);
        text.append("\r\n", 2);
        // Runs between pieces but not after the last line: five lines with lines = 2 give calls
        // after the second and the fourth.
        if (++inPiece == lines && i + 1 < spans_.size()) {
            between();
            inPiece = 0;
        }
    }
    return text;
}

void LineList::SetText(std::string_view text) {
    text = BeforeNul(text);
    std::unique_ptr<char[]> bytes(new char[text.size() == 0 ? 1 : text.size()]);
    AdviseHugePages(bytes.get(), text.size());
    std::memcpy(bytes.get(), text.data(), text.size());
    AdoptText(std::move(bytes), text.size());
}

void LineList::AdoptText(std::unique_ptr<char[]> bytes, std::size_t size) {
    // Checked before store_ is touched, so a text that is too big leaves the old lines in place.
    if (size > kMaxStore) ThrowTooBig(size);
    store_ = Bytes(std::move(bytes), size);
    SplitStore();
}

void LineList::SplitStore() {
    const std::string_view text(store_.Data(), store_.Size());
    spans_ = std::vector<Span>();
    first_ = 0;
    // Room for lines of the usual mail length, so that the spans are rarely
    // moved while they are noted.
    spans_.reserve(text.size() / kUsualLineBytes + 1);
    AdviseHugePages(spans_.data(), spans_.capacity() * sizeof(Span));
    const char* const data = store_.Data();
    ForEachLine(text, [this, data](std::string_view line) {
        // The offset is a pointer distance, so ForEachLine must hand out views into the store
        // itself.
        spans_.push_back(Span{static_cast<std::uint32_t>(line.data() - data),
                              static_cast<std::uint32_t>(line.size())});
    });
}

LineList::Bytes::Bytes(std::unique_ptr<char[]> data, std::size_t size)
    : data_(std::move(data)), size_(size), capacity_(size) {}

LineList::Bytes::Bytes(const Bytes& other) { Append(std::string_view(other.Data(), other.Size())); }

LineList::Bytes& LineList::Bytes::operator=(const Bytes& other) {
    // The copy is made first and then moved in, so a failed allocation leaves this block as it
    // was.
    if (this != &other) *this = Bytes(other);
    return *this;
}

void LineList::Bytes::Append(std::string_view bytes) {
    if (bytes.size() > capacity_ - size_) {
        // A full 64-byte block grows to 128 for 10 more bytes, but to 264 for 200 more.
        const std::size_t capacity =
            std::max({std::size_t{64}, 2 * capacity_, size_ + bytes.size()});
        std::unique_ptr<char[]> grown(new char[capacity]);
        AdviseHugePages(grown.get(), capacity);
        if (size_) std::memcpy(grown.get(), data_.get(), size_);
        // This frees the old block before bytes is copied, so bytes must not lie in it; Store
        // appends only non-empty lines from outside the block.
        data_ = std::move(grown);
        capacity_ = capacity;
    }
    if (!bytes.empty()) std::memcpy(data_.get() + size_, bytes.data(), bytes.size());
    size_ += bytes.size();
}

void LineList::LoadFromFile(const std::filesystem::path& file) { SetText(ReadFileBytes(file)); }

bool LineList::operator==(const LineList& other) const {
    if (Count() != other.Count()) return false;
    for (std::size_t i = 0; i < Count(); ++i)
        if (At(i) != other.At(i)) return false;
    return true;
}

}  // namespace scrivette
