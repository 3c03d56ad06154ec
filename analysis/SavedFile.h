#pragma once
// A file as the save command left it: its identity and its bytes, so that
// taking the save back touches it only while it is still exactly that.
// Qt-free; the window moves it to the trash.
#include <sys/types.h>

#include <cstdint>
#include <ctime>
#include <filesystem>
#include <optional>
#include <string>

namespace scrivette {

// Which file a name stands for, and its size and change time: another
// file under the name, or a write to it, changes one of them.
struct FileIdentity {
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    int64_t modifiedSeconds = 0;
    int64_t modifiedNanoseconds = 0;
    bool operator==(const FileIdentity&) const = default;
};

// The identity of the file the path names itself (a symbolic link is not
// followed); nullopt when there is none, or it is no regular file.
std::optional<FileIdentity> IdentityOf(const std::filesystem::path& path);

class SavedFile {
public:
    // The file just written with text; nullopt when it cannot be looked at.
    static std::optional<SavedFile> Record(std::filesystem::path path, const std::string& text);

    enum class State {
        kUnchanged,  // same identity, same bytes
        kChanged,    // another file under the name, or other bytes
        kGone,       // no file under the name
    };
    State Check() const;

    const std::filesystem::path& Path() const { return path_; }
    const FileIdentity& Identity() const { return identity_; }

private:
    // The bytes themselves up to this size, above it their size and hash.
    static constexpr std::size_t kKeptBytes = 16 << 20;

    std::filesystem::path path_;
    FileIdentity identity_;
    std::optional<std::string> bytes_;
    std::size_t hash_ = 0;
};

}  // namespace scrivette
