#include "support/FileNames.h"

#include <sys/stat.h>
#include <unistd.h>

#include <system_error>

#include "codec/Cp932.h"
#include "support/Errors.h"
#include "support/SystemReason.h"
#include "support/stru3.h"

namespace scrivette {

namespace {

// The messages, CP932; "%s" stands for the name.
// ファイル名 "%s" はファイルシステムの名前に変換できません
constexpr std::string_view kNoNativeName =
    "\x83t\x83@\x83"
    "C\x83\x8b\x96\xbc \"%s\" \x82\xcd\x83t\x83@\x83"
    "C\x83\x8b\x83V\x83X\x83"
    "e\x83\x80\x82\xcc\x96\xbc\x91O\x82\xc9\x95\xcf\x8a\xb7\x82\xc5\x82\xab\x82\xdc\x82\xb9\x82"
    "\xf1";
// ファイル名 "%s" には Shift_JIS で表せない文字があります
constexpr std::string_view kNoCp932Name =
    "\x83t\x83@\x83"
    "C\x83\x8b\x96\xbc \"%s\" \x82\xc9\x82\xcd Shift_JIS "
    "\x82\xc5\x95\\\x82\xb9\x82\xc8\x82\xa2\x95\xb6\x8e\x9a\x82\xaa\x82\xa0\x82\xe8\x82\xdc\x82"
    "\xb7";
// プログラム自身のファイルが見つかりません:
constexpr std::string_view kNoProgramFile =
    "\x83v\x83\x8d\x83O\x83\x89\x83\x80\x8e\xa9\x90g\x82\xcc\x83t\x83@\x83"
    "C\x83\x8b\x82\xaa\x8c\xa9\x82\xc2\x82\xa9\x82\xe8\x82\xdc\x82\xb9\x82\xf1: ";

std::string WithName(std::string_view message, std::string_view name) {
    std::string text(message);
    text.replace(text.find("%s"), 2, name);
    return text;
}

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
    if (!utf8) throw FileError(WithName(kNoNativeName, cp932Name));
    return std::filesystem::path(*utf8);
}

std::string Cp932Name(const std::filesystem::path& path) {
    auto name = cp932::FromUtf8Strict(path.native());
    if (!name) throw FileError(WithName(kNoCp932Name, cp932::FromUtf8(path.native())));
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
    if (ec) throw FileError(std::string(kNoProgramFile) + SystemReason(ec.value()));
    return self;
}

std::filesystem::path ProgramFolder() { return ProgramFile().parent_path(); }

}  // namespace scrivette
