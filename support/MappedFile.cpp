#include "support/MappedFile.h"

#include <signal.h>
#include <sys/mman.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <mutex>

namespace scrivette {

namespace {

// The mappings alive, for the bus-error handler, which may only read
// lock-free atomics. A mapping that finds no free entry is not made.
struct Entry {
    std::atomic<bool> taken{false};
    std::atomic<std::uintptr_t> begin{0};
    std::atomic<std::uintptr_t> end{0};
    std::atomic<bool> cut{false};
};
constexpr std::size_t kEntries = 16;
std::array<Entry, kEntries> entries;

std::uintptr_t pageSize = 4096;
struct sigaction previousHandler {};

// The handler of the signals it found when it was installed.
void PassOn(int signal, siginfo_t* info, void* context) {
    if (previousHandler.sa_flags & SA_SIGINFO) {
        previousHandler.sa_sigaction(signal, info, context);
        return;
    }
    if (previousHandler.sa_handler != SIG_DFL && previousHandler.sa_handler != SIG_IGN) {
        previousHandler.sa_handler(signal);
        return;
    }
    // The process ends as it would have without this handler.
    ::signal(signal, SIG_DFL);
    ::raise(signal);
}

// A touch past the end of a file cut shorter, or of a page the device could
// not read: zero pages replace the mapping from that page on, and the
// access that faulted runs again on them.
void OnBusError(int signal, siginfo_t* info, void* context) {
    const auto address = reinterpret_cast<std::uintptr_t>(info->si_addr);
    for (Entry& entry : entries) {
        if (info->si_code != BUS_ADRERR) break;  // no access past a file's end
        const std::uintptr_t begin = entry.begin.load(std::memory_order_acquire);
        const std::uintptr_t end = entry.end.load(std::memory_order_acquire);
        if (address < begin || address >= end) continue;
        const std::uintptr_t page = address & ~(pageSize - 1);
        void* zeros = ::mmap(reinterpret_cast<void*>(page), end - page, PROT_READ,
                             MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED, -1, 0);
        if (zeros == MAP_FAILED) break;
        entry.cut.store(true, std::memory_order_release);
        return;
    }
    PassOn(signal, info, context);
}

void InstallHandler() {
    pageSize = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
    struct sigaction action {};
    action.sa_sigaction = OnBusError;
    action.sa_flags = SA_SIGINFO | SA_NODEFER;
    sigemptyset(&action.sa_mask);
    ::sigaction(SIGBUS, &action, &previousHandler);
}

std::optional<std::size_t> TakeEntry() {
    for (std::size_t i = 0; i < kEntries; ++i) {
        bool expected = false;
        if (entries[i].taken.compare_exchange_strong(expected, true)) return i;
    }
    return std::nullopt;
}

void ReleaseEntry(std::size_t i) {
    entries[i].begin.store(0, std::memory_order_release);
    entries[i].end.store(0, std::memory_order_release);
    entries[i].cut.store(false, std::memory_order_relaxed);
    entries[i].taken.store(false, std::memory_order_release);
}

}  // namespace

std::optional<MappedFile> MappedFile::Map(int fd, std::size_t size) {
    static std::once_flag installed;
    std::call_once(installed, InstallHandler);
    if (size == 0 || size > SIZE_MAX - 2 * pageSize) return std::nullopt;
    const std::optional<std::size_t> entry = TakeEntry();
    if (!entry) return std::nullopt;
    // Zero pages first, one more than the file needs: the file's bytes are
    // mapped over them, and the zeros behind them end the text.
    const std::size_t length = (size / pageSize + 1) * pageSize;
    void* area = ::mmap(nullptr, length, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (area == MAP_FAILED) {
        ReleaseEntry(*entry);
        return std::nullopt;
    }
    // Not populated at once: a populate on a device that fails its reads
    // can retry for ever, where a touch of a page that cannot be read is a
    // bus error that ends the read at once. The readahead is only asked for.
    if (::mmap(area, size, PROT_READ, MAP_PRIVATE | MAP_FIXED, fd, 0) == MAP_FAILED) {
        ::munmap(area, length);
        ReleaseEntry(*entry);
        return std::nullopt;
    }
    ::madvise(area, size, MADV_WILLNEED);
    const auto begin = reinterpret_cast<std::uintptr_t>(area);
    entries[*entry].begin.store(begin, std::memory_order_release);
    entries[*entry].end.store(begin + length, std::memory_order_release);
    return MappedFile(static_cast<const char*>(area), size, *entry);
}

MappedFile::MappedFile(MappedFile&& other) noexcept
    : data_(other.data_), size_(other.size_), slot_(other.slot_) {
    other.data_ = nullptr;
    other.size_ = 0;
}

MappedFile& MappedFile::operator=(MappedFile&& other) noexcept {
    if (this != &other) {
        Unmap();
        data_ = other.data_;
        size_ = other.size_;
        slot_ = other.slot_;
        other.data_ = nullptr;
        other.size_ = 0;
    }
    return *this;
}

MappedFile::~MappedFile() { Unmap(); }

bool MappedFile::Cut() const {
    return data_ != nullptr && entries[slot_].cut.load(std::memory_order_acquire);
}

void MappedFile::Unmap() {
    if (data_ == nullptr) return;
    const Entry& entry = entries[slot_];
    const std::uintptr_t begin = entry.begin.load(std::memory_order_relaxed);
    const std::uintptr_t end = entry.end.load(std::memory_order_relaxed);
    ReleaseEntry(slot_);
    ::munmap(reinterpret_cast<void*>(begin), end - begin);
    data_ = nullptr;
    size_ = 0;
}

}  // namespace scrivette
