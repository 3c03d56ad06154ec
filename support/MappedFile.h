#pragma once
// A regular file's bytes mapped read-only where the system keeps them, with
// a NUL behind them, so that a reader that stops at a NUL never reads past
// them. A read into a buffer of its own costs a copy and, worse, memory the
// process has not touched before, which the system clears page by page; a
// mapping of a file in the page cache costs neither.
//
// A file cut shorter while it is mapped would end the process at the first
// touch of a page past its new end (SIGBUS), and so would a page the device
// fails to read. Those pages read as zero bytes instead, and Cut() tells
// the reader that the bytes it read are not the file's.
#include <cstddef>
#include <optional>
#include <string_view>

namespace scrivette {

class MappedFile {
public:
    // Nullopt when the file cannot be mapped (its file system does not map
    // files, or too many are mapped at once): the caller reads it then.
    // The mapping holds the file's first `size` bytes; fd may be closed.
    static std::optional<MappedFile> Map(int fd, std::size_t size);

    MappedFile(MappedFile&& other) noexcept;
    MappedFile& operator=(MappedFile&& other) noexcept;
    MappedFile(const MappedFile&) = delete;
    MappedFile& operator=(const MappedFile&) = delete;
    ~MappedFile();

    std::string_view Bytes() const { return {data_, size_}; }
    const char* CStr() const { return data_; }
    // True once a page past the file's end, or one that could not be read,
    // was touched: that page and all after it read as zeros.
    bool Cut() const;

private:
    MappedFile(const char* data, std::size_t size, std::size_t slot)
        : data_(data), size_(size), slot_(slot) {}
    void Unmap();

    const char* data_ = nullptr;
    std::size_t size_ = 0;
    std::size_t slot_ = 0;  // its entry in the table the bus-error handler reads
};

}  // namespace scrivette
