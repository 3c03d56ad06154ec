#include "support/FileNames.h"

#include <sys/stat.h>
#include <unistd.h>

#include <system_error>

#include "codec/Cp932.h"
#include "support/Errors.h"
#include "support/stru3.h"

namespace scrivette {

namespace {

// Position just behind the last separator, or 0 when there is none.
std::size_t FolderLength(std::string_view name) {
    std::size_t behind = 0;
    for (std::size_t i = 0; i < name.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(name[i]);
        if (IsLeadByte(c))
            ++i;
        else if (c == '/')
            behind = i + 1;
    }
    return behind;
}

}  // namespace

std::filesystem::path NativePath(std::string_view cp932Name) {
    auto utf8 = cp932::ToUtf8Strict(cp932Name);
    if (!utf8)
        throw FileError("The file name \"" + std::string(cp932Name) +
                        "\" cannot be converted to a file-system name");
    return std::filesystem::path(*utf8);
}

std::string Cp932Name(const std::filesystem::path& path) {
    auto name = cp932::FromUtf8Strict(path.native());
    if (!name)
        throw FileError("The file name \"" + cp932::FromUtf8(path.native()) +
                        "\" has characters that Shift_JIS cannot hold");
    return *name;
}

bool FileExists(std::string_view cp932Name) {
    struct stat st {};
    return ::stat(NativePath(cp932Name).c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

std::string ExtractFilePath(std::string_view name) {
    return std::string(name.substr(0, FolderLength(name)));
}

std::string ExtractFileDir(std::string_view name) {
    const std::size_t n = FolderLength(name);
    return std::string(name.substr(0, n > 1 ? n - 1 : n));
}

std::string ExtractFileName(std::string_view name) {
    return std::string(name.substr(FolderLength(name)));
}

std::filesystem::path ProgramFile() {
    std::error_code ec;
    auto self = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) throw FileError("Cannot find the program's own file: " + ec.message());
    return self;
}

std::filesystem::path ProgramFolder() { return ProgramFile().parent_path(); }

}  // namespace scrivette
