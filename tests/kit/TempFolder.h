#pragma once
// The test kit's Qt-free part: a folder of one's own for each test, and the
// byte and text helpers every test uses.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "codec/Cp932.h"

namespace scrivette::test {

// The CP932 form of a readable (UTF-8) text.
inline std::string Sjis(const char* utf8) { return cp932::FromUtf8(utf8); }

// The text of these lines, each ended by CR LF.
inline std::string CrLfText(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) text += line + "\r\n";
    return text;
}

// The bytes quoted, each outside printable ASCII as \xNN, for a trace or a
// failure message: an empty text shows as "", and CP932, CR and NUL neither
// garble the terminal nor end the line.
inline std::string Quoted(std::string_view bytes) {
    std::string quoted = "\"";
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            quoted += '\\';
            quoted += c;
        } else if (byte >= 0x20 && byte < 0x7f) {
            quoted += c;
        } else {
            char escaped[5];
            std::snprintf(escaped, sizeof escaped, "\\x%02x", byte);
            quoted += escaped;
        }
    }
    return quoted + "\"";
}

inline void WriteBytes(const std::filesystem::path& file, const std::string& bytes) {
    std::ofstream(file, std::ios::binary) << bytes;
}

inline std::string ReadBytes(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// A fresh folder under the system's temporary folder, removed at the end.
class TempFolder {
public:
    TempFolder() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "scrivette-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr)
            throw std::runtime_error("cannot make a folder like " + pattern);
        path_ = pattern;
    }
    ~TempFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::filesystem::path& Path() const { return path_; }
    // The folder as the settings hold it: CP932, with its trailing separator.
    std::string Folder() const { return cp932::FromUtf8(path_.string()) + "/"; }
    // The settings file's name in the folder.
    std::filesystem::path Ini() const { return path_ / "scrivette.INI"; }

    std::filesystem::path Write(const std::string& name, const std::string& bytes) const {
        auto file = path_ / name;
        WriteBytes(file, bytes);
        return file;
    }
    // Writes the lines, each followed by CR LF, as the settings file.
    void WriteIni(std::initializer_list<std::string> lines) const {
        WriteBytes(Ini(), CrLfText(lines));
    }

private:
    std::filesystem::path path_;
};

}  // namespace scrivette::test
