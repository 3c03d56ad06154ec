#pragma once
// The forms scrivette-cli writes texts in: JSON strings, tab-separated
// fields and printed mail text. Each takes any bytes.
#include <string>
#include <string_view>

namespace scrivette::cli {

// A JSON string literal that is valid UTF-8 whatever the bytes: control
// characters (C0, DEL and C1) as \u escapes, and a byte that is not part
// of valid UTF-8 as \udcXX (XX the byte), the "surrogate escape" that
// Python's os.fsencode turns back into the byte.
std::string JsonString(std::string_view bytes);

// A field of a tab-separated line: backslash, tab and line breaks as \\,
// \t, \n, \r, and any other control byte as \xHH.
std::string TsvField(std::string_view bytes);
// The same appended to out.
void AppendTsvField(std::string& out, std::string_view bytes);

// Mail text for a terminal: its CR LF breaks stay, a tab stays, and any
// other control character is shown as its Unicode control picture
// (ESC as U+241B, DEL as U+2421; C1 characters as U+FFFD).
std::string VisibleText(std::string_view utf8);

// The length of the valid UTF-8 sequence at the start of s; 0 for none.
std::size_t Utf8SequenceLength(std::string_view s);

}  // namespace scrivette::cli
