/*
 * Tells whether a file is still the one that was saved, comparing its metadata first and its
 * content after that. Record takes the identity and the bytes, or just their hash; Check looks
 * again later and counts whatever it cannot confirm as changed.
 */
#include "analysis/SavedFile.h"

#include <sys/stat.h>

#include <functional>
#include <string_view>

#include "support/FileIO.h"

namespace scrivette {

std::optional<FileIdentity> IdentityOf(const std::filesystem::path& path) {
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return std::nullopt;
    return FileIdentity{info.st_dev, info.st_ino, info.st_size, info.st_mtim.tv_sec,
                        info.st_mtim.tv_nsec};
}

std::optional<SavedFile> SavedFile::Record(std::filesystem::path path, const std::string& text) {
    const std::optional<FileIdentity> identity = IdentityOf(path);
    // Another size than the text's means the file does not hold what was written, so there is
    // nothing to record.
    if (!identity || static_cast<std::size_t>(identity->size) != text.size()) return std::nullopt;
    SavedFile saved;
    saved.path_ = std::move(path);
    saved.identity_ = *identity;
    // The limit is 16,777,216 bytes, itself included; above it bytes_ stays empty, which tells
    // Check to compare hashes.
    if (text.size() <= kKeptBytes)
        saved.bytes_ = text;
    else
        saved.hash_ = std::hash<std::string_view>{}(text);
    return saved;
}

SavedFile::State SavedFile::Check() const {
    const std::optional<FileIdentity> now = IdentityOf(path_);
    if (!now) {
        std::error_code error;
        const auto type = std::filesystem::symlink_status(path_, error).type();
        return type == std::filesystem::file_type::not_found ? State::kGone : State::kChanged;
    }
    if (*now != identity_) return State::kChanged;
    std::string bytes;
    try {
        bytes = ReadFileBytes(path_);
    } catch (const std::exception&) {
        return State::kChanged;  // cannot be read back: not known to be the same
    }
    const bool same = bytes_ ? bytes == *bytes_ : std::hash<std::string_view>{}(bytes) == hash_;
    // The identity is taken again because the file may be written or replaced while it is being
    // read.
    if (!same || IdentityOf(path_) != identity_) return State::kChanged;
    return State::kUnchanged;
}

}  // namespace scrivette
