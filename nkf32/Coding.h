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
    // only as MIME charsets:
    Ascii,
    Latin1,
    Windows1252,
    Koi8R,
    Gb2312,
};

// What the detection found out about a text.
struct Detection {
    Coding coding = Coding::ShiftJis;
    // In an ISO-2022-JP text: the coding of its 8-bit bytes (Shift_JIS half-
    // width katakana, or a segment in another coding).
    Coding eightBit = Coding::ShiftJis;
    bool hasEscape = false;  // the text holds an ESC byte
    // False when the text was not searched for ESC and SO (its coding was
    // clear early): its decoder then watches for them and starts over as
    // ISO-2022-JP at a designation.
    bool escapesChecked = true;
};

// Whether a JIS designation (ESC $ B, ESC ( I and the like) starts at p.
bool IsDesignation(const unsigned char* p, const unsigned char* end);

// The coding of a whole text, judged by the evidence over all of it: for
// each of Shift_JIS, EUC-JP and UTF-8, the characters that are invalid in it
// (it resynchronises behind each) and those valid but unlikely (no CP932
// form; in Shift_JIS the user-defined and NEC-selected codes, and a second-
// level kanji right behind half-width katakana). The coding with the least
// against it wins. On a tie UTF-8 goes first, then EUC-JP when its kana rows
// (leads 0xA1-0xA5) make a quarter of its pairs or the text has at most
// three characters, else Shift_JIS, which is passed through byte for byte.
// The scan stops early once one coding is clearly ahead. ISO-2022-JP is a
// text with a JIS kanji or katakana designation (or SO); its 8-bit bytes are
// judged the same way.
Detection Detect(std::string_view text);
// The same judgement made byte by byte, all three codings at once: the
// plain form that Detect is checked against.
Detection DetectBytewise(std::string_view text);

// The coding a MIME charset label names (case-insensitive, with or without
// "-" and "_", "x-" spellings included); nullopt for one we do not know.
std::optional<Coding> CodingOfCharset(std::string_view label);

}  // namespace scrivette::nkf
