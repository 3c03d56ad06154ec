// scrivette-cli: see cli/Cli.h.
#include <malloc.h>

#include <iostream>
#include <string>
#include <vector>

#include "cli/Cli.h"

int main(int argc, char** argv) {
    std::ios::sync_with_stdio(false);
    // The analysis of a large mail frees and allocates buffers of the mail's
    // size several times: keep freed memory for reuse instead of handing it
    // back to the system and faulting fresh pages in again.
    mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
    mallopt(M_TRIM_THRESHOLD, 256 * 1024 * 1024);
    const std::vector<std::string> args(argv + 1, argv + argc);
    return scrivette::cli::Main(args, std::cin, std::cout, std::cerr);
}
