/*
 * Holds an INI text as a vector of lines without their line breaks and answers each request by
 * scanning that vector from the top, so there is no index to keep in step. Both constructors go
 * through Parse. A read narrows down from section to key line to value text; a write uses the same
 * two lookups to choose the line to replace or the place to insert. Writes change memory only, so
 * a caller that wants them on disk has to finish with UpdateFile.
 */
#include "settings/IniFile.h"

#include "codec/Cp932.h"
#include "support/Errors.h"
#include "support/FileIO.h"
#include "support/LineBreaks.h"
#include "support/Runtime.h"
#include "support/Strings.h"
#include "texts/Cp932Texts.h"

namespace scrivette {

namespace {

// Splits at CR LF, lone CR and lone LF. Unlike the line list it goes on
// past a NUL byte, so that rewriting a damaged file loses none of its lines.
std::vector<std::string> SplitLines(std::string_view text) {
    std::vector<std::string> lines;
    ForEachLine(text, [&lines](std::string_view line) { lines.emplace_back(line); });
    return lines;
}

bool HasLineBreakOrNul(std::string_view text) {
    // The explicit length 3 is needed: built from the bare literal, the set would end at its NUL
    // and a NUL in the text would go unnoticed.
    return text.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos;
}

}  // namespace

IniFile::IniFile(std::filesystem::path file) : file_(std::move(file)) {
    if (auto bytes = ReadFileBytesIfExists(file_)) Parse(*bytes);
}

IniFile::IniFile(std::filesystem::path file, std::string_view text) : file_(std::move(file)) {
    Parse(text);
}

void IniFile::Parse(std::string_view text) {
    const std::string_view body = WithoutUtf8Bom(text);
    // A shorter body is the only sign that a byte order mark was cut off; Text() relies on this
    // flag to put it back.
    bom_ = body.size() != text.size();
    lines_ = SplitLines(body);
}

std::optional<IniFile::Place> IniFile::FindSection(std::string_view section) const {
    const std::string header = "[" + std::string(section) + "]";
    for (std::size_t i = 0; i < lines_.size(); ++i) {
        if (lines_[i] != header) continue;
        // The end stops at any line starting with "[", even one that is no exact header. With the
        // lines "[A]", "x=1", "", "[B]", section A gives header 0 and end 3, so the empty line
        // belongs to A.
        std::size_t end = i + 1;
        while (end < lines_.size() && !lines_[end].starts_with('[')) ++end;
        return Place{i, end};
    }
    return std::nullopt;
}

std::optional<std::size_t> IniFile::FindKey(const Place& place, std::string_view key) const {
    for (std::size_t i = place.header + 1; i < place.end; ++i)
        if (IsKeyLine(key, lines_[i])) return i;
    return std::nullopt;
}

// The pointer leads into lines_, so it must be used before the next write, which may move or
// replace the line. Null stands for a missing section as well as a missing key.
const std::string* IniFile::FindValueLine(std::string_view section, std::string_view key) const {
    const auto place = FindSection(section);
    if (!place) return nullptr;
    const auto line = FindKey(*place, key);
    return line ? &lines_[*line] : nullptr;
}

std::string IniFile::ReadString(std::string_view section, std::string_view key,
                                std::string_view defaultValue) const {
    const std::string* line = FindValueLine(section, key);
    // A key that is present with nothing after its "=" gives an empty string, not the default.
    return line ? ValueOfLine(*line) : std::string(defaultValue);
}

int32_t IniFile::ReadInteger(std::string_view section, std::string_view key,
                             int32_t defaultValue) const {
    const std::string* line = FindValueLine(section, key);
    if (!line) return defaultValue;
    try {
        return StrToInt(ValueOfLine(*line));
    } catch (const ConvertError&) {
        return defaultValue;
    }
}

namespace {

// The message for a key that cannot be stored, after "[section] key ".
std::string CannotStore(std::string_view message, const std::filesystem::path& file) {
    std::string text(message);
    // The message must contain "%s"; without it find gives npos and replace throws
    // std::out_of_range instead of the intended FileError.
    text.replace(text.find("%s"), 2, "\"" + cp932::FromUtf8(file.native()) + "\"");
    return text;
}

}  // namespace

bool IniFile::ReadBool(std::string_view section, std::string_view key, bool defaultValue) const {
    // The default travels as 1 or 0 and comes back unchanged when ReadInteger falls back to it.
    // Stored values such as 2 or -1 read as true.
    return ReadInteger(section, key, defaultValue ? 1 : 0) != 0;
}

void IniFile::WriteString(std::string_view section, std::string_view key, std::string_view value) {
    // A name that would read as another line form could not be found again.
    const bool badName = HasLineBreakOrNul(section) || HasLineBreakOrNul(key) ||
                         key.find('=') != std::string_view::npos || key.starts_with('[');
    // All checks come before the first change to lines_. When name and value are both unusable,
    // the message is the one about the name.
    if (badName || HasLineBreakOrNul(value))
        throw FileError(
            "[" + std::string(section) + "] " + std::string(key) + " " +
            CannotStore(badName ? texts::inifile::kBadKeyName : texts::inifile::kBadValue, file_));
    std::string line = std::string(key) + "=" + std::string(value);
    const auto place = FindSection(section);
    if (!place) {
        if (!lines_.empty()) lines_.emplace_back();
        lines_.push_back("[" + std::string(section) + "]");
        lines_.push_back(std::move(line));
        return;
    }
    if (const auto existing = FindKey(*place, key)) {
        lines_[*existing] = std::move(line);
        return;
    }
    // After the section's last non-empty line, so that an empty line that
    // separates it from the next section stays in front of that section.
    std::size_t at = place->end;
    while (at > place->header + 1 && lines_[at - 1].empty()) --at;
    // With "[A]", "x=1", "", "[B]" the index falls from 3 to 2, and the new line lands between
    // "x=1" and the empty line. In a section without any non-empty line it stops right behind the
    // header.
    lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(at), std::move(line));
}

void IniFile::WriteInteger(std::string_view section, std::string_view key, int32_t value) {
    WriteString(section, key, IntToStr(value));
}

void IniFile::WriteBool(std::string_view section, std::string_view key, bool value) {
    WriteString(section, key, value ? "1" : "0");
}

std::string IniFile::Text() const {
    std::size_t size = kUtf8Bom.size();
    for (const auto& line : lines_) size += line.size() + 2;
    std::string text;
    text.reserve(size);
    if (bom_) text = kUtf8Bom;
    for (const auto& line : lines_) {
        text += line;
        text += "\r\n";
    }
    return text;
}

void IniFile::UpdateFile() const { ReplaceFileAtomically(file_, Text()); }

}  // namespace scrivette
