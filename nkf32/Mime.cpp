/*
 * Decodes a run of MIME encoded words into byte strings, each tagged with its coding; converting
 * those bytes is left to the caller. ParseEncodedRun has ParseWord read the first word, then
 * alternates SkipFoldingSpace and ParseWord until no further word follows. ParseWord checks the
 * framing, looks up the charset, and passes the text to DecodeB or DecodeQ. Nothing is kept
 * between calls.
 */
#include "nkf32/Mime.h"

#include <cstring>
#include <string_view>

namespace scrivette::nkf {

namespace {

using Byte = const unsigned char*;

constexpr std::size_t kMaxCharset = 64;

bool CharsetChar(unsigned char c) {
    // The range test must come first: strchr also matches the terminating NUL, so a zero byte
    // would count as found. '*' passes here because ParseWord cuts the language suffix off later.
    return c > 0x20 && c < 0x7f && !std::strchr("()<>@,;:\"/[]?.=", c);
}

int Hex(char ch) {
    const unsigned char c = static_cast<unsigned char>(ch);
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

int Base64Value(unsigned char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
}

bool DecodeB(std::string_view text, std::string& out) {
    std::size_t i = 0;
    unsigned bits = 0;
    int count = 0;
    for (; i < text.size() && text[i] != '='; ++i) {
        const int v = Base64Value(static_cast<unsigned char>(text[i]));
        if (v < 0) return false;
        // Each character adds six bits, and a byte leaves as soon as eight are waiting. For "TW",
        // 19 and 22 give 1238 with count 12; count drops to 4 and 1238 >> 4 is 77, 'M'. Bits left
        // over at the end are dropped.
        bits = (bits << 6 | static_cast<unsigned>(v)) & 0xffffff;
        if ((count += 6) >= 8) {
            count -= 8;
            out += static_cast<char>(bits >> count & 0xff);
        }
    }
    for (; i < text.size(); ++i)  // only padding may follow
        if (text[i] != '=') return false;
    return true;
}

bool DecodeQ(std::string_view text, std::string& out) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c == '_') {
            // A '=' without two hex digits behind it is kept as a literal, so this decoder never
            // fails. "=41" gives 4 * 16 + 1 = 65, 'A'.
            out += ' ';
        } else if (c == '=' && i + 2 < text.size() && Hex(text[i + 1]) >= 0 &&
                   Hex(text[i + 2]) >= 0) {
            out += static_cast<char>(Hex(text[i + 1]) * 16 + Hex(text[i + 2]));
            i += 2;
        } else {
            out += static_cast<char>(c);
        }
    }
    return true;
}

struct Word {
    Coding coding;
    std::string bytes;
    Byte end;
};

// The encoded word at p, decoded; false when there is none we can decode.
bool ParseWord(Byte p, Byte end, Word& word) {
    if (end - p < 2 || p[0] != '=' || p[1] != '?') return false;
    Byte q = p + 2;
    Byte const charsetBegin = q;
    while (q < end && CharsetChar(*q) &&
           q - charsetBegin <= static_cast<std::ptrdiff_t>(kMaxCharset))
        ++q;
    std::string_view charset(reinterpret_cast<const char*>(charsetBegin),
                             static_cast<std::size_t>(q - charsetBegin));
    charset = charset.substr(0, charset.find('*'));  // =?charset*language?...
    if (end - q < 4 || q[0] != '?' || q[2] != '?') return false;
    const unsigned char encoding = q[1];
    q += 3;
    Byte const textBegin = q;
    while (q<end&& * q> 0x20 && *q < 0x7f && *q != '?') ++q;
    if (end - q < 2 || q[0] != '?' || q[1] != '=') return false;
    const std::string_view text(reinterpret_cast<const char*>(textBegin),
                                static_cast<std::size_t>(q - textBegin));

    const auto coding = CodingOfCharset(charset);
    if (!coding) return false;
    word.coding = *coding;
    // ParseEncodedRun reuses one Word, whose bytes it may have moved away or appended already.
    word.bytes.clear();
    bool ok = false;
    if (encoding == 'B' || encoding == 'b')
        ok = DecodeB(text, word.bytes);
    else if (encoding == 'Q' || encoding == 'q')
        ok = DecodeQ(text, word.bytes);
    if (!ok || word.bytes.find('\0') != std::string::npos) return false;
    word.end = q + 2;
    return true;
}

// Behind the linear white space at p: blanks, and line breaks that fold the
// line (followed by a blank); p itself when there is none.
Byte SkipFoldingSpace(Byte p, Byte end) {
    Byte q = p;
    for (;;) {
        while (q < end && (*q == ' ' || *q == '\t')) ++q;
        Byte r = q;
        if (r < end && *r == '\r') ++r;
        if (r < end && *r == '\n') ++r;
        // A line break counts only when a blank follows it; otherwise the result stays before the
        // break, which remains in the text.
        if (r == q || r == end || (*r != ' ' && *r != '\t')) return q;
        q = r;
    }
}

}  // namespace

bool ParseEncodedRun(Byte p, Byte end, EncodedRun& run) {
    Word word;
    if (!ParseWord(p, end, word)) return false;
    run.parts.clear();
    run.parts.push_back({word.coding, std::move(word.bytes)});
    run.end = word.end;
    for (;;) {
        Byte next = SkipFoldingSpace(run.end, end);
        // Words with no white space between them end the run. Since run.end moves only after a
        // successful parse, white space behind the last word is left to the caller.
        if (next == run.end || !ParseWord(next, end, word)) break;
        if (word.coding == run.parts.back().coding)
            run.parts.back().bytes += word.bytes;
        else
            run.parts.push_back({word.coding, std::move(word.bytes)});
        run.end = word.end;
    }
    return true;
}

}  // namespace scrivette::nkf
