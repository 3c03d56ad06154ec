/*
 * Converts names between CP932 and the file system's UTF-8, and splits CP932 names behind their
 * last slash. Both conversions are strict and end in a FileError when they fail, also when a name
 * is only tested for existence. The splitting functions share one scan, so folder part and file
 * name join to the input again.
 */
#include "support/FileNames.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

#include "codec/Cp932.h"
#include "support/Errors.h"
#include "support/Strings.h"
#include "support/SystemReason.h"
#include "texts/Cp932Texts.h"

namespace scrivette {

namespace {

// The messages; "%s" stands for the name.
using texts::filenames::kNoCp932Name;
using texts::filenames::kNoNativeName;
using texts::filenames::kNoProgramFile;

// The message with the name in double quotes in place of "%s".
std::string WithName(std::string_view message, std::string_view name) {
    std::string text(message);
    // The message must hold "%s": without it, replace would throw std::out_of_range.
    text.replace(text.find("%s"), 2, "\"" + std::string(name) + "\"");
    return text;
}

// Position just behind the last separator, or 0 when there is none.
std::size_t FolderLength(std::string_view name) {
    std::size_t behind = 0;
    for (std::size_t i = 0; i < name.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(name[i]);
        // A lead byte at the very end is harmless: the index just passes the size.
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
    if (!utf8) throw FileError(WithName(kNoNativeName, cp932Name));
    return std::filesystem::path(*utf8);
}

std::string Cp932Name(const std::filesystem::path& path) {
    auto name = cp932::FromUtf8Strict(path.native());
    // The strict form failed, so the message shows the name in the lenient conversion.
    if (!name) throw FileError(WithName(kNoCp932Name, cp932::FromUtf8(path.native())));
    return *name;
}

bool FileExists(std::string_view cp932Name) {
    const std::filesystem::path path = NativePath(cp932Name);
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0) return !S_ISDIR(st.st_mode);
    // stat follows links, so a dangling one gives ENOENT while lstat still finds it; other errors
    // count as no file.
    return errno == ENOENT && ::lstat(path.c_str(), &st) == 0;
}

std::string ExtractFilePath(std::string_view name) {
    return std::string(name.substr(0, FolderLength(name)));
}

std::string ExtractFileDir(std::string_view name) {
    const std::size_t n = FolderLength(name);
    // "a/b" has n = 2 and gives "a"; "/b" has n = 1 and keeps "/".
    return std::string(name.substr(0, n > 1 ? n - 1 : n));
}

std::string ExtractFileName(std::string_view name) {
    return std::string(name.substr(FolderLength(name)));
}

std::filesystem::path ProgramFile() {
    std::error_code ec;
    auto self = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) throw FileError(std::string(kNoProgramFile) + SystemReason(ec.value()));
    return self;
}

std::filesystem::path ProgramFolder() { return ProgramFile().parent_path(); }

}  // namespace scrivette
