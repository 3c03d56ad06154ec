#pragma once
// The INI accessor of the settings file: the file's lines in memory, read
// and changed key by key, and written back whole.
//
// How a value is found, the same as ReadIniString's so that both find the
// same value:
// - a section begins at the first line that is exactly "[" name "]" and
//   ends before the next line that begins with "["; a later section line of
//   the same name is not seen;
// - a key line is the key, "=" and the value; names match case-sensitively
//   and no blanks are trimmed around "="; the value is everything after the
//   first "="; the first key line of the section counts.
// Writing changes the key's line in place, or adds a key line after the
// section's last non-empty line, or adds an empty line (when the text is
// not empty), the section line and the key line at the end. Every other
// line keeps its bytes; every line ends with CR LF when written. A UTF-8
// byte order mark in front of the text is no part of its first line and is
// written back in front of it.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace scrivette {

class IniFile {
public:
    // Reads the file; a missing file is empty, one that cannot be read
    // raises a FileError.
    explicit IniFile(std::filesystem::path file);
    // Works on the given text of the file; nothing is read.
    IniFile(std::filesystem::path file, std::string_view text);

    std::string ReadString(std::string_view section, std::string_view key,
                           std::string_view defaultValue) const;
    // A value that is not an integer (StrToInt) gives the default.
    int32_t ReadInteger(std::string_view section, std::string_view key, int32_t defaultValue) const;
    // An integer, true when not 0; a value that is not an integer gives the
    // default.
    bool ReadBool(std::string_view section, std::string_view key, bool defaultValue) const;

    // A value holding CR, LF or NUL cannot be kept on its line, nor a name
    // holding them, a key holding "=" or beginning with "[": each raises a
    // FileError and the text stays unchanged.
    void WriteString(std::string_view section, std::string_view key, std::string_view value);
    void WriteInteger(std::string_view section, std::string_view key, int32_t value);
    void WriteBool(std::string_view section, std::string_view key, bool value);

    // The whole text, every line followed by CR LF.
    std::string Text() const;
    // Replaces the file atomically by Text(); raises a FileError.
    void UpdateFile() const;

private:
    struct Place {
        std::size_t header;  // index of the section line
        std::size_t end;     // index behind the section's last line
    };
    void Parse(std::string_view text);
    std::optional<Place> FindSection(std::string_view section) const;
    std::optional<std::size_t> FindKey(const Place& place, std::string_view key) const;
    const std::string* FindValueLine(std::string_view section, std::string_view key) const;

    std::filesystem::path file_;
    std::vector<std::string> lines_;
    bool bom_ = false;
};

}  // namespace scrivette
