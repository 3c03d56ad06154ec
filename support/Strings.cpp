/*
 * Trims blanks, cuts delimited text into fields, quotes lists and looks up INI values. ReadField
 * does the cutting: it moves the caller's position through AppendToken one token at a time, and
 * SplitFields repeats it until the text is used up. The scan goes by whole CP932 characters, so a
 * position must start on a character boundary. ReadIniString loads the file and leaves the search
 * to ReadIniStringOfText.
 */
#include "support/Strings.h"

#include "support/FileIO.h"

namespace scrivette {

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

bool IsLeadAt(std::string_view text, std::size_t pos) {
    return IsLeadByte(static_cast<unsigned char>(text[pos]));
}

// The steps append to the field in place, so that a long line costs no
// string per byte.

// A double-byte character at pos, or the lone lead byte that ends the text.
void AppendDoubleByte(std::string_view text, std::size_t& pos, std::string& out) {
    // The substr stops at the end of the text, but pos still moves by two and can end one past it;
    // callers therefore compare with "<" or ">=", not for equality.
    out.append(text.substr(pos, 2));
    pos += 2;
}

// Appends the unit at pos; true when it was a doubled quote.
bool AppendQuotedChar(std::string_view text, char quote, std::size_t& pos, std::string& out) {
    // The lead byte is tested first, so that a trail byte equal to the quote is not taken for one.
    if (IsLeadAt(text, pos)) {
        AppendDoubleByte(text, pos, out);
        return false;
    }
    const bool doubled = text[pos] == quote && pos + 1 < text.size() && text[pos + 1] == quote;
    out.append(text.substr(pos, doubled ? 2 : 1));
    pos += doubled ? 2 : 1;
    return doubled;
}

// Needs pos inside the text and moves it by at least one byte, which ends the loop in ReadField. A
// quote opens a run in the middle of a field too: a"b,c"d stays one field at a comma.
void AppendToken(std::string_view text, char quote, std::size_t& pos, std::string& field) {
    if (text[pos] == quote) {
        field += quote;
        ++pos;
        // Up to the closing quote, which is kept; an unclosed run ends with
        // the text.
        while (pos < text.size()) {
            const std::size_t start = pos;
            // Both quotes were appended, so one is taken off again: "a""b" becomes "a"b".
            if (AppendQuotedChar(text, quote, pos, field)) field.pop_back();
            // A doubled quote moves pos by two, so a step of one from a quote is the closing one.
            if (pos == start + 1 && text[start] == quote) break;
        }
    } else if (IsLeadAt(text, pos)) {
        AppendDoubleByte(text, pos, field);
    } else {
        field += text[pos++];
    }
}

}  // namespace

std::string TrimLeftBlank(std::string_view text) {
    std::size_t first = 0;
    while (first < text.size() && IsBlank(text[first])) ++first;
    return std::string(text.substr(first));
}

// Going back byte by byte cannot cut a character: the space and the tab lie below the CP932 trail
// bytes.
std::string TrimRightBlank(std::string_view text) {
    std::size_t end = text.size();
    while (end > 0 && IsBlank(text[end - 1])) --end;
    return std::string(text.substr(0, end));
}

// The result points into the caller's text and is valid as long as that is.
std::string_view WithoutBlanks(std::string_view text) {
    while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
    return text;
}

std::string TrimBlank(std::string_view text) { return std::string(WithoutBlanks(text)); }

// With a comma, "a,,b" gives "a", an empty field and "b", while "a," gives "a" alone. When it
// returns false, field keeps its old content.
bool ReadField(std::string_view text, char separator, char quote, std::size_t& pos,
               std::string& field) {
    if (pos >= text.size()) return false;
    field.clear();
    while (pos < text.size() && text[pos] != separator) AppendToken(text, quote, pos, field);
    ++pos;  // over the separator, or past the end
    return true;
}

void SplitFields(std::string_view text, char separator, char quote, LineList& fields) {
    fields.Clear();
    std::size_t pos = 0;
    for (std::string field; ReadField(text, separator, quote, pos, field);) fields.Add(field);
}

// The item a"b becomes "a""b", and an empty item becomes two quotes.
std::string QuotedItem(std::string_view item) {
    std::string text = "\"";
    for (char c : item) {
        if (c == '"') text += '"';
        text += c;
    }
    return text + '"';
}

std::string JoinQuoted(const LineList& list) {
    std::string text;
    bool first = true;
    for (const auto& item : list) {
        if (!first) text += ',';
        first = false;
        text += QuotedItem(item);
    }
    return text;
}

bool IsKeyLine(std::string_view key, std::string_view line) {
    const std::size_t equals = line.find('=');
    return equals != std::string_view::npos && line.substr(0, equals) == key;
}

// A line without "=" and one with nothing after it give the same result; IsKeyLine tells them
// apart.
std::string ValueOfLine(std::string_view line) {
    const std::size_t equals = line.find('=');
    return equals == std::string_view::npos ? std::string() : std::string(line.substr(equals + 1));
}

std::string ReadIniString(const std::filesystem::path& file, std::string_view section,
                          std::string_view key, std::string_view defaultValue) {
    const auto bytes = ReadFileBytesIfExists(file);
    if (!bytes) return std::string(defaultValue);
    return ReadIniStringOfText(*bytes, section, key, defaultValue);
}

std::string_view WithoutUtf8Bom(std::string_view text) {
    if (text.starts_with(kUtf8Bom)) text.remove_prefix(kUtf8Bom.size());
    return text;
}

std::string ReadIniStringOfText(std::string_view text, std::string_view section,
                                std::string_view key, std::string_view defaultValue) {
    LineList lines;
    // With the mark left in place, a section header on the first line would not compare equal.
    lines.SetText(WithoutUtf8Bom(text));
    const std::string header = "[" + std::string(section) + "]";
    auto line = lines.begin();
    while (line != lines.end() && *line != header) ++line;
    if (line == lines.end()) return std::string(defaultValue);
    // Starts after the header, which itself begins with "[" and would end the search at once. A
    // later section of the same name is not searched.
    for (++line; line != lines.end(); ++line) {
        if ((*line).starts_with('[')) break;
        // A key with nothing after its "=" gives the empty text, not the default.
        if (IsKeyLine(key, *line)) return ValueOfLine(*line);
    }
    return std::string(defaultValue);
}

}  // namespace scrivette
