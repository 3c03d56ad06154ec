#pragma once
// Names taken on the disk: a series whose name and every suffixed form
// (N, NA, NB, ... up to the last suffix byte) is a file already. Needs
// the analysis (link scrivette_analysis, or a layer above it).
#include <filesystem>
#include <string>

#include "analysis/Analysis.h"
#include "kit/TempFolder.h"
#include "support/Errors.h"
#include "support/FileNames.h"

namespace scrivette::test {

// folder: CP932, with its trailing separator. The suffix "/" puts its
// member into a folder of the name's (N/ + ext).
inline void TakeEveryName(const std::string& folder, const std::string& name,
                          const std::string& ext) {
    for (SuffixPlace place = 0;;) {
        const std::filesystem::path file = NativePath(folder + SuffixedName(name, place) + ext);
        std::filesystem::create_directories(file.parent_path());
        WriteBytes(file, "taken\r\n");
        try {
            place = NextSuffixPlace(place);
        } catch (const OverflowError&) {
            return;
        }
    }
}

}  // namespace scrivette::test
