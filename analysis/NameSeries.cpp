/*
 * Gives the search for a free name a memory: the wrapped test notes each path it finds taken, and
 * IdenticalFile looks through such a list for a file with the same bytes. The list keeps the order
 * of the tests, so the earliest match wins.
 */
#include "analysis/NameSeries.h"

#include <system_error>

#include "analysis/Texts.h"
#include "support/ErrorText.h"
#include "support/Errors.h"
#include "support/FileIO.h"
#include "support/FileNames.h"

namespace scrivette {

NameTest RecordingNameTest(NameTest test, std::vector<std::string>& taken) {
    // Holds taken by reference, so the vector must outlive the returned test and every copy of it.
    return [test = std::move(test), &taken](const std::string& path) {
        const bool isTaken = test(path);
        if (isTaken) taken.push_back(path);
        return isTaken;
    };
}

std::string SeriesFullText(const NameSeries& series) {
    return WithQuotedName(texts::kSeriesFull, series.folder + series.name + series.ext);
}

namespace {

// Compared by size first, so a series of other mails costs one stat each.
bool HoldsExactly(const std::string& cp932Path, std::string_view content) {
    try {
        const std::filesystem::path path = NativePath(cp932Path);
        std::error_code error;
        // With an error code, file_size reports a missing file through error instead of throwing,
        // so it ends here as no match.
        if (std::filesystem::file_size(path, error) != content.size() || error) return false;
        const std::optional<std::string> bytes = ReadFileBytesIfExists(path);
        return bytes && *bytes == content;
    } catch (const Error&) {
        return false;
    }
}

}  // namespace

std::optional<std::string> IdenticalFile(const std::vector<std::string>& paths,
                                         std::string_view content) {
    for (const std::string& path : paths)
        if (HoldsExactly(path, content)) return path;
    return std::nullopt;
}

}  // namespace scrivette
