/*
 * Advises huge pages for the whole 2 MiB blocks inside a large buffer.
 */
#include "support/HugePages.h"

#include <sys/mman.h>

#include <cstdint>

namespace scrivette {

void AdviseHugePages(void* data, std::size_t size) {
    constexpr std::uintptr_t kHuge = std::uintptr_t{2} << 20;
    if (size < 2 * kHuge) return;
    const auto begin = reinterpret_cast<std::uintptr_t>(data);
    // The start rounds up and the end down, so no block reaches outside the buffer.
    const std::uintptr_t first = (begin + kHuge - 1) & ~(kHuge - 1);
    const std::uintptr_t last = (begin + size) & ~(kHuge - 1);
    if (last > first) ::madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
}

}  // namespace scrivette
