/*
 * Turns the text of the best-fit data into sorted entries and throws at the first error it meets.
 * ParseBestFitFile cuts off a line at a time and hands the same view to CodePoint and then Quoted;
 * each consumes its field from the front, so the calls must follow the order of the fields.
 * Duplicates are looked for once all lines are read.
 */
#include "codec/BestFitFile.h"

#include <algorithm>
#include <cstdio>

namespace scrivette::cp932 {

namespace {

// Counted in UTF-8 bytes after escapes are resolved, so five three-byte characters fit and six do
// not.
constexpr std::size_t kMaxReplacement = 16;

// Counting '\r' as blank lets lines that end in CR LF parse like those that end in LF.
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

std::string_view SkipBlanks(std::string_view s) {
    while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
    return s;
}

[[noreturn]] void Fail(std::size_t line, const std::string& what) {
    throw BestFitFileError("bestfit.txt line " + std::to_string(line) + ": " + what);
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// "U+XXXX" at the start of s; moves s behind it.
char32_t CodePoint(std::string_view& s, std::size_t line) {
    if (s.size() < 3 || s[0] != 'U' || s[1] != '+') Fail(line, "expected U+XXXX");
    s.remove_prefix(2);
    char32_t value = 0;
    std::size_t digits = 0;
    for (; !s.empty() && HexDigit(s.front()) >= 0; s.remove_prefix(1), ++digits) {
        // Checked before a seventh digit is shifted in, so value stays within 24 bits and cannot
        // overflow.
        if (digits == 6) Fail(line, "code point too long");
        value = value << 4 | static_cast<char32_t>(HexDigit(s.front()));
    }
    if (digits < 4) Fail(line, "expected four to six hex digits");
    if (value > 0x10ffff || (value >= 0xd800 && value <= 0xdfff)) Fail(line, "not a character");
    return value;
}

// The quoted text at the start of s; moves s behind it.
std::string Quoted(std::string_view& s, std::size_t line) {
    if (s.empty() || s.front() != '"') Fail(line, "expected a quoted replacement");
    s.remove_prefix(1);
    std::string out;
    for (;;) {
        if (s.empty()) Fail(line, "unclosed quote");
        char c = s.front();
        s.remove_prefix(1);
        if (c == '"') break;
        if (c == '\\') {
            if (s.empty() || (s.front() != '"' && s.front() != '\\')) Fail(line, "bad escape");
            c = s.front();
            s.remove_prefix(1);
        }
        out += c;
        if (out.size() > kMaxReplacement) Fail(line, "replacement too long");
    }
    return out;
}

}  // namespace

std::vector<BestFitEntry> ParseBestFitFile(std::string_view text) {
    std::vector<BestFitEntry> entries;
    std::size_t number = 0;
    while (!text.empty()) {
        const std::size_t eol = text.find('\n');
        std::string_view line = text.substr(0, eol);
        // A last line without a newline gives npos: substr took all the rest, and this empties
        // text to end the loop.
        text.remove_prefix(eol == std::string_view::npos ? text.size() : eol + 1);
        ++number;
        line = SkipBlanks(line);
        if (line.empty() || line.front() == '#') continue;
        BestFitEntry entry;
        entry.from = CodePoint(line, number);
        line = SkipBlanks(line);
        entry.to = Quoted(line, number);
        line = SkipBlanks(line);
        // Quoted has already consumed any '#' inside the quotes, so one found here starts a
        // comment.
        if (!line.empty() && line.front() != '#') Fail(number, "unexpected text after the mapping");
        entries.push_back(std::move(entry));
    }
    std::sort(entries.begin(), entries.end(),
              [](const BestFitEntry& a, const BestFitEntry& b) { return a.from < b.from; });
    // Sorting has lost the line numbers, so the error names the code point instead.
    const auto twice = std::adjacent_find(
        entries.begin(), entries.end(),
        [](const BestFitEntry& a, const BestFitEntry& b) { return a.from == b.from; });
    if (twice != entries.end()) {
        char name[16];
        std::snprintf(name, sizeof name, "U+%04X", static_cast<unsigned>(twice->from));
        throw BestFitFileError(std::string("bestfit.txt: ") + name + " is mapped twice");
    }
    return entries;
}

}  // namespace scrivette::cp932
