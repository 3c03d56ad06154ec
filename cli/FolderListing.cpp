#include "cli/FolderListing.h"

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string_view>
#include <system_error>
#include <utility>

#include "support/FileIO.h"
#include "support/FileNames.h"

namespace scrivette::cli {

namespace {

// The CP932 path split into its folder (up to and with the last "/"; no
// CP932 trail byte is a "/") and its name made native, into the strings
// given. An ASCII name is its own native form, and costs no conversion.
void SplitFolderAndNativeName(const std::string& path, std::string& folder, std::string& native) {
    const std::size_t slash = path.rfind('/');
    const std::size_t at = slash == std::string::npos ? 0 : slash + 1;
    folder.assign(path, 0, at);
    const std::string_view name = std::string_view(path).substr(at);
    if (std::all_of(name.begin(), name.end(),
                    [](char c) { return static_cast<unsigned char>(c) < 0x80; }))
        native.assign(name);
    else
        native = NativePath(name).native();
}

// The folder's names FileExists would call taken: not those of folders. A
// dangling link counts as taken too, as it is to the creation.
std::optional<std::unordered_set<std::string>> ListFiles(const std::string& folder) {
    const std::filesystem::path native = folder.empty() ? "." : NativePath(folder);
    std::error_code error;
    std::unordered_set<std::string> names;
    for (std::filesystem::directory_iterator it(native, error), end; !error && it != end;
         it.increment(error))
        if (std::error_code unknown; !it->is_directory(unknown))  // a dangling link is taken
            names.insert(it->path().filename().native());
    if (error) return std::nullopt;
    return names;
}

}  // namespace

bool FolderListing::Exists(const std::string& path) {
    SplitFolderAndNativeName(path, folderKey_, nameKey_);
    auto known = folders_.find(folderKey_);
    if (known == folders_.end()) known = folders_.emplace(folderKey_, FolderFiles{}).first;
    FolderFiles& files = known->second;
    if (!files.listed && ++files.tests > kListingAfter) {
        if (auto names = ListFiles(folderKey_)) {
            files.names = std::move(*names);
            files.listed = true;
        } else {
            files.tests = 0;  // tested one by one for a while more
        }
    }
    return files.listed ? files.names.contains(nameKey_) : FileExists(path);
}

void FolderListing::NoteCreated(const std::string& path) {
    std::string folder, name;
    SplitFolderAndNativeName(path, folder, name);
    const auto files = folders_.find(folder);
    if (files != folders_.end() && files->second.listed)
        files->second.names.insert(std::move(name));
}

bool FolderListing::FolderMissing(const std::string& folder) {
    if (folder.empty()) return false;  // the current folder
    const auto known = folderMissing_.find(folder);
    if (known != folderMissing_.end()) return known->second;
    std::error_code error;
    const bool missing = !std::filesystem::is_directory(NativePath(folder), error);
    folderMissing_.emplace(folder, missing);
    return missing;
}

}  // namespace scrivette::cli
