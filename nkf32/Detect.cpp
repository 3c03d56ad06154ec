#include <array>
#include <cstdint>
#include <string>

#include "nkf32/Coding.h"
#include "support/tables/Cp932Tables.h"

namespace scrivette::nkf {

namespace {

constexpr unsigned char kEsc = 0x1b, kSo = 0x0e;

// A validator steps over one character at p and returns the position behind
// it, or nullptr when the bytes there are no character of its coding.
using Byte = const unsigned char*;

Byte StepShiftJis(Byte p, Byte end) {
    const unsigned char b = *p;
    if (b < 0x80) return p + 1;
    if (cp932::tables::IsLead(b))
        return end - p >= 2 && cp932::tables::DecodePair(b, p[1]) ? p + 2 : nullptr;
    return cp932::tables::kDecodeSingle[b - 0x80] ? p + 1 : nullptr;
}

bool EucByte(unsigned char b) { return b >= 0xa1 && b <= 0xfe; }

Byte StepEucJp(Byte p, Byte end) {
    const unsigned char b = *p;
    if (b < 0x80) return p + 1;
    if (b == 0x8e) return end - p >= 2 && p[1] >= 0xa1 && p[1] <= 0xdf ? p + 2 : nullptr;
    if (b == 0x8f) return end - p >= 3 && EucByte(p[1]) && EucByte(p[2]) ? p + 3 : nullptr;
    // JIS X 0208 leaves rows 9 to 12, 14 and 15 empty (row 13 holds the NEC
    // specials): those leads are far likelier Shift_JIS half-width katakana.
    if (!EucByte(b) || (b >= 0xa9 && b <= 0xaf && b != 0xad)) return nullptr;
    return end - p >= 2 && EucByte(p[1]) ? p + 2 : nullptr;
}

Byte StepUtf8(Byte p, Byte end) {
    const unsigned char b = *p;
    if (b < 0x80) return p + 1;
    int more;
    unsigned char lo = 0x80, hi = 0xbf;
    if (b >= 0xc2 && b <= 0xdf) {
        more = 1;
    } else if (b >= 0xe0 && b <= 0xef) {
        more = 2;
        if (b == 0xe0) lo = 0xa0;
        if (b == 0xed) hi = 0x9f;
    } else if (b >= 0xf0 && b <= 0xf4) {
        more = 3;
        if (b == 0xf0) lo = 0x90;
        if (b == 0xf4) hi = 0x8f;
    } else {
        return nullptr;
    }
    if (end - p <= more || p[1] < lo || p[1] > hi) return nullptr;
    for (int i = 2; i <= more; ++i)
        if ((p[i] & 0xc0) != 0x80) return nullptr;
    return p + 1 + more;
}

// One candidate coding, followed character by character through the text.
struct Track {
    Byte (*step)(Byte, Byte);
    Byte next;  // where its next character starts; nullptr once ruled out

    // Steps over the characters that start before p; true when one starts at p.
    bool Reach(Byte p, Byte end) {
        while (next && next < p) next = step(next, end);
        return next == p;
    }
    // Steps over the character at p too.
    void Over(Byte p, Byte end) {
        if (Reach(p, end)) next = step(p, end);
    }
};

bool IsDesignation(Byte p, Byte end) {
    // ESC $ @, ESC $ B, ESC $ ( D and the like, ESC ( I, ESC ) I, ESC ( J
    if (end - p < 3) return false;
    if (p[1] == '$') return p[2] == '@' || p[2] == 'B' || p[2] == '(';
    return (p[1] == '(' && (p[2] == 'I' || p[2] == 'J')) || (p[1] == ')' && p[2] == 'I');
}

}  // namespace

Coding Detect(std::string_view text) {
    Byte p = reinterpret_cast<Byte>(text.data());
    Byte const end = p + text.size();
    if (text.size() >= 3 && text.substr(0, 3) == "\xef\xbb\xbf") return Coding::Utf8;

    Track sjis{StepShiftJis, p}, euc{StepEucJp, p}, utf8{StepUtf8, p};
    bool designation = false, high = false, onlyKanaHigh = true;
    // EUC-JP characters of the symbol, hiragana and katakana rows (leads
    // 0xA1..0xA5): most of any Japanese text, rare as aligned pairs of
    // half-width katakana punctuation in Shift_JIS.
    std::uint64_t eucPairs = 0, eucKanaPairs = 0;
    for (; p < end; ++p) {
        const unsigned char b = *p;
        if (b < 0x80) {
            if (!designation) designation = b == kSo || (b == kEsc && IsDesignation(p, end));
            continue;
        }
        high = true;
        if (b < 0xa1 || b > 0xdf) onlyKanaHigh = false;
        sjis.Over(p, end);
        utf8.Over(p, end);
        if (euc.Reach(p, end)) {
            euc.next = StepEucJp(p, end);
            if (euc.next == p + 2 && b != 0x8e) {
                ++eucPairs;
                if (b <= 0xa5) ++eucKanaPairs;
            }
        }
        // Shift_JIS is the answer once the others are out; EUC-JP and UTF-8
        // are only taken when the whole text is valid in them.
        if (!euc.next && !utf8.next && !onlyKanaHigh) return Coding::ShiftJis;
    }
    sjis.Reach(end, end);
    euc.Reach(end, end);
    utf8.Reach(end, end);
    if (designation && onlyKanaHigh) return Coding::Iso2022Jp;  // also 8-bit katakana
    if (!high) return Coding::ShiftJis;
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
        {"iso2022jp", Coding::Iso2022Jp},   {"iso2022jpms", Coding::Iso2022Jp},
        {"iso2022jp1", Coding::Iso2022Jp},  {"iso2022jp2", Coding::Iso2022Jp},
        {"iso2022jp3", Coding::Iso2022Jp},  {"csiso2022jp", Coding::Iso2022Jp},
        {"jis", Coding::Iso2022Jp},         {"shiftjis", Coding::ShiftJis},
        {"xsjis", Coding::ShiftJis},        {"sjis", Coding::ShiftJis},
        {"windows31j", Coding::ShiftJis},   {"cp932", Coding::ShiftJis},
        {"ms932", Coding::ShiftJis},        {"mskanji", Coding::ShiftJis},
        {"csshiftjis", Coding::ShiftJis},   {"xmscp932", Coding::ShiftJis},
        {"shiftjisx0213", Coding::ShiftJis}, {"usascii", Coding::ShiftJis},
        {"ascii", Coding::ShiftJis},        {"eucjp", Coding::EucJp},
        {"xeucjp", Coding::EucJp},          {"eucjpms", Coding::EucJp},
        {"cseucpkdfmtjapanese", Coding::EucJp}, {"cp51932", Coding::EucJp},
        {"utf8", Coding::Utf8},             {"xunicode20utf8", Coding::Utf8},
        {"iso88591", Coding::Latin1},       {"latin1", Coding::Latin1},
        {"l1", Coding::Latin1},             {"cp819", Coding::Latin1},
    }};
    for (const Name& n : kNames)
        if (n.key == key) return n.coding;
    return std::nullopt;
}

}  // namespace scrivette::nkf
