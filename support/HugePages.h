#pragma once
// Large buffers of a mail's size are touched once, page by page; backing
// them with huge pages saves most of the page faults, which otherwise cost
// more than the copying itself.
#include <cstddef>

namespace scrivette {

// Asks the kernel for huge pages behind the not yet touched buffer (a hint:
// nothing happens where the system does not offer them).
void AdviseHugePages(void* data, std::size_t size);

}  // namespace scrivette
