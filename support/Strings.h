#pragma once
// String utilities: lead-byte test, blank trims, quoted fields and lists,
// and a hand-written reader of one INI value. Texts are CP932 byte strings;
// every function is bounded by the text's length and safe on any bytes.
#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

#include "support/LineList.h"

namespace scrivette {

// The code page 932 lead bytes: 0x81-0x9F and 0xE0-0xFC.
constexpr bool IsLeadByte(unsigned char byte) {
    return (byte >= 0x81 && byte <= 0x9f) || (byte >= 0xe0 && byte <= 0xfc);
}

// The program's substring test: byte-wise and case-sensitive; an empty
// pattern is never found.
constexpr bool Contains(std::string_view text, std::string_view pattern) {
    return !pattern.empty() && text.find(pattern) != std::string_view::npos;
}

// Blanks are the space and the tab only; CR, LF and the full-width space
// stay.
std::string TrimLeftBlank(std::string_view text);
std::string TrimRightBlank(std::string_view text);
std::string TrimBlank(std::string_view text);
// The same without a copy: the part of text between its blanks.
std::string_view WithoutBlanks(std::string_view text);

// Clears the list and adds one field per separator met at a token boundary;
// a last field only when the text does not end with a separator. Quoted
// runs (with their quotes, a doubled quote kept once) and double-byte
// characters are never cut.
void SplitFields(std::string_view text, char separator, char quote, LineList& fields);

// The fields of SplitFields one at a time, so that a caller that only
// looks at them needs no list: the field at pos (0-based) goes into field,
// and pos past its separator. False, with nothing read, once pos is at the
// end of the text.
bool ReadField(std::string_view text, char separator, char quote, std::size_t& pos,
               std::string& field);

// The item in double quotes, each double quote inside it doubled.
std::string QuotedItem(std::string_view item);
// Every item quoted so, joined by ","; the empty list gives the empty text.
std::string JoinQuoted(const LineList& list);

// The text after the first "=" of the first line "key=..." below the first
// line that is exactly "[section]", up to the next line starting with "[".
// Names match case-sensitively and untrimmed. A missing file, section or
// key gives the default; an existing file that cannot be read raises a
// FileError.
std::string ReadIniString(const std::filesystem::path& file, std::string_view section,
                          std::string_view key, std::string_view defaultValue);
// The same rules on the text of a settings file already read, so that one
// read serves every key.
std::string ReadIniStringOfText(std::string_view text, std::string_view section,
                                std::string_view key, std::string_view defaultValue);

// A UTF-8 byte order mark that an editor put at the start of a settings
// file: it is no part of the first line.
inline constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";
std::string_view WithoutUtf8Bom(std::string_view text);

// The line's text before its first "=" equals the key (a line without "="
// has none and matches no key).
bool IsKeyLine(std::string_view key, std::string_view line);
// The text after the line's first "=", or the empty text without one.
std::string ValueOfLine(std::string_view line);

}  // namespace scrivette
