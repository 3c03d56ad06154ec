#pragma once
// The input codings the conversion module knows, how it tells them apart,
// and the MIME charset labels that name them.
#include <optional>
#include <string_view>

namespace scrivette::nkf {

enum class Coding {
    ShiftJis,  // also CP932 and plain ASCII: passed through byte for byte
    EucJp,
    Iso2022Jp,
    Utf8,
    Latin1,  // only as a MIME charset
};

// The coding of a whole text, judged in one scan that stops as soon as the
// answer is clear. A byte sequence that is invalid in a coding rules that
// coding out. When no coding is left, or the evidence is even, the text is
// Shift_JIS, so a Shift_JIS mail never loses a byte. Once Shift_JIS is ruled
// out and only one of EUC-JP and UTF-8 is left, the scan stops there: Convert
// checks the rest while decoding and takes the text as Shift_JIS when it is
// not valid to its end. ISO-2022-JP is a text with a JIS designation (or SO)
// and no 8-bit bytes but half-width katakana.
Coding Detect(std::string_view text);

// The coding a MIME charset label names (case-insensitive, with or without
// "-" and "_", "x-" spellings included); nullopt for one we do not know.
std::optional<Coding> CodingOfCharset(std::string_view label);

}  // namespace scrivette::nkf
