#pragma once
// File names. Names in the core are CP932 byte strings; each file operation
// converts them to the file system's UTF-8, and a name that has no form on
// the other side is a FileError, never a silently different file.
#include <filesystem>
#include <string>
#include <string_view>

namespace scrivette {

std::filesystem::path NativePath(std::string_view cp932Name);
std::string Cp932Name(const std::filesystem::path& path);

// True when a file (not a folder) exists at the CP932 path, or a link that
// points nowhere: no file can be created under its name either.
bool FileExists(std::string_view cp932Name);

// The folder part with its trailing separator, and without it (the root
// keeps its separator). A byte that is the trail byte of a double-byte
// character is never a separator.
std::string ExtractFilePath(std::string_view name);
std::string ExtractFileDir(std::string_view name);
// The name without its folder.
std::string ExtractFileName(std::string_view name);

// The running program's own file, and its folder.
std::filesystem::path ProgramFile();
std::filesystem::path ProgramFolder();

}  // namespace scrivette
