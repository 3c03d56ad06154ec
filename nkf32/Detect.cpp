#include <array>
#include <cstdint>
#include <cstring>
#include <string>

#include "codec/AsciiRun.h"
#include "codec/Cp932Tables.h"
#include "nkf32/Coding.h"
#include "nkf32/Validate.h"

namespace scrivette::nkf {

namespace {

constexpr unsigned char kEsc = 0x1b, kSo = 0x0e;

// One candidate coding, followed character by character through the text.
struct Track {
    Byte (*step)(Byte, Byte);
    Byte next;  // where its next character starts; nullptr once ruled out

    // Catches up with p, the next 8-bit byte (or the end); true when a
    // character starts there. Everything between the last 8-bit byte and p is
    // ASCII, one valid character a byte in every coding, so it is skipped
    // whole.
    bool Reach(Byte p) {
        if (next && next < p) next = p;
        return next == p;
    }
    // Steps over the character at p too.
    void Over(Byte p, Byte end) {
        if (Reach(p)) next = step(p, end);
    }
};

bool IsDesignation(Byte p, Byte end) {
    // ESC $ @, ESC $ B, ESC $ ( D and the like, ESC ( I, ESC ) I, ESC ( J
    if (end - p < 3) return false;
    if (p[1] == '$') return p[2] == '@' || p[2] == 'B' || p[2] == '(';
    return (p[1] == '(' && (p[2] == 'I' || p[2] == 'J')) || (p[1] == ')' && p[2] == 'I');
}

// Whether the text designates a JIS set or shifts out to katakana.
bool HasDesignation(Byte p, Byte end) {
    if (std::memchr(p, kSo, static_cast<std::size_t>(end - p))) return true;
    while (const void* esc = std::memchr(p, kEsc, static_cast<std::size_t>(end - p))) {
        p = static_cast<Byte>(esc);
        if (IsDesignation(p, end)) return true;
        ++p;
    }
    return false;
}

}  // namespace

Coding Detect(std::string_view text) {
    Byte p = reinterpret_cast<Byte>(text.data());
    Byte const begin = p;
    Byte const end = p + text.size();
    if (text.size() >= 3 && text.substr(0, 3) == "\xef\xbb\xbf") return Coding::Utf8;

    Track sjis{StepShiftJis, p}, euc{StepEucJp, p}, utf8{StepUtf8, p};
    bool high = false, onlyKanaHigh = true;
    // EUC-JP characters of the symbol, hiragana and katakana rows (leads
    // 0xA1..0xA5): most of any Japanese text, rare as aligned pairs of
    // half-width katakana punctuation in Shift_JIS.
    std::uint64_t eucPairs = 0, eucKanaPairs = 0;
    for (; (p = scrivette::AsciiRunEnd(p, end)) < end; ++p) {
        const unsigned char b = *p;
        high = true;
        if (b < 0xa1 || b > 0xdf) onlyKanaHigh = false;
        sjis.Over(p, end);
        utf8.Over(p, end);
        if (euc.Reach(p)) {
            euc.next = StepEucJp(p, end);
            if (euc.next == p + 2 && b != 0x8e) {
                ++eucPairs;
                if (b <= 0xa5) ++eucKanaPairs;
            }
        }
        // Shift_JIS is the answer once the others are out. Once it is out
        // itself, the one of EUC-JP and UTF-8 left is taken; the decoder
        // checks the rest of the text and falls back to Shift_JIS.
        if (!euc.next && !utf8.next && !onlyKanaHigh) return Coding::ShiftJis;
        if (!sjis.next && !euc.next) return Coding::Utf8;
        if (!sjis.next && !utf8.next) return Coding::EucJp;
    }
    if (onlyKanaHigh && HasDesignation(begin, end))
        return Coding::Iso2022Jp;  // also 8-bit katakana
    if (!high) return Coding::ShiftJis;
    sjis.Reach(end);
    euc.Reach(end);
    utf8.Reach(end);
    if (utf8.next) return Coding::Utf8;
    if (euc.next && !sjis.next) return Coding::EucJp;
    // Text that reads wholly as half-width katakana is Shift_JIS.
    if (onlyKanaHigh) return Coding::ShiftJis;
    if (euc.next && eucKanaPairs > 0 && eucKanaPairs * 8 >= eucPairs) return Coding::EucJp;
    return Coding::ShiftJis;
}

std::optional<Coding> CodingOfCharset(std::string_view label) {
    std::string key;
    for (char c : label) {
        if (c == '-' || c == '_') continue;
        key += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
        if (key.size() > 32) return std::nullopt;
    }
    struct Name {
        std::string_view key;
        Coding coding;
    };
    static constexpr std::array<Name, 30> kNames{{
        {"iso2022jp", Coding::Iso2022Jp},
        {"iso2022jpms", Coding::Iso2022Jp},
        {"iso2022jp1", Coding::Iso2022Jp},
        {"iso2022jp2", Coding::Iso2022Jp},
        {"iso2022jp3", Coding::Iso2022Jp},
        {"csiso2022jp", Coding::Iso2022Jp},
        {"jis", Coding::Iso2022Jp},
        {"shiftjis", Coding::ShiftJis},
        {"xsjis", Coding::ShiftJis},
        {"sjis", Coding::ShiftJis},
        {"windows31j", Coding::ShiftJis},
        {"cp932", Coding::ShiftJis},
        {"ms932", Coding::ShiftJis},
        {"mskanji", Coding::ShiftJis},
        {"csshiftjis", Coding::ShiftJis},
        {"xmscp932", Coding::ShiftJis},
        {"shiftjisx0213", Coding::ShiftJis},
        {"usascii", Coding::ShiftJis},
        {"ascii", Coding::ShiftJis},
        {"eucjp", Coding::EucJp},
        {"xeucjp", Coding::EucJp},
        {"eucjpms", Coding::EucJp},
        {"cseucpkdfmtjapanese", Coding::EucJp},
        {"cp51932", Coding::EucJp},
        {"utf8", Coding::Utf8},
        {"xunicode20utf8", Coding::Utf8},
        {"iso88591", Coding::Latin1},
        {"latin1", Coding::Latin1},
        {"l1", Coding::Latin1},
        {"cp819", Coding::Latin1},
    }};
    for (const Name& n : kNames)
        if (n.key == key) return n.coding;
    return std::nullopt;
}

}  // namespace scrivette::nkf
