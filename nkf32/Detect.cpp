#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <string>

#include "codec/AsciiRun.h"
#include "codec/BestFit.h"
#include "codec/Cp932Tables.h"
#include "nkf32/Coding.h"
#include "nkf32/Scan.h"
#include "nkf32/Validate.h"

namespace scrivette::nkf {

namespace {

namespace tables = cp932::tables;

constexpr unsigned char kEsc = 0x1b, kSo = 0x0e;

// What a character that is invalid in a coding, and one that is valid but
// unlikely, count against it.
constexpr std::uint32_t kInvalid = 2, kUnlikely = 1;

// A text of up to this many EUC-JP characters that Shift_JIS reads without
// fault as well is taken for EUC-JP: short replies in EUC-JP are far more
// common in files than such Shift_JIS (a paste is Shift_JIS anyway).
constexpr std::uint32_t kShortText = 3;

// Past this many invalid characters a coding is clearly behind one that
// has none, and past this many characters the leader is clearly ahead.
constexpr std::uint32_t kClearlyBehind = 16;
constexpr std::uint32_t kClearlyAhead = 256;
// The early decision is tested behind every this many 8-bit bytes.
constexpr std::uint32_t kCheckEvery = 64;

// The evidence for one coding, gathered character by character.
struct Evidence {
    Byte next = nullptr;      // where its next character starts
    std::uint32_t bad = 0;    // invalid or unlikely characters
    std::uint32_t multi = 0;  // valid multi-byte characters

    // Catches up with p, the next 8-bit byte; true when a character starts
    // there. Everything in between is ASCII, valid in every coding.
    bool Reach(Byte p) {
        if (next < p) next = p;
        return next == p;
    }
};

bool IsAsciiLetter(unsigned char b) { return (b | 0x20) >= 'a' && (b | 0x20) <= 'z'; }

// Shift_JIS. The user-defined codes and the NEC-selected rows (which CP932
// writes in the IBM form) are unlikely, and so is a kanji of the second
// level right behind a half-width katakana: the likely reading of such bytes
// is EUC-JP.
struct SjisEvidence : Evidence {
    bool afterKana = false;  // the last character was half-width katakana
};

// Inlined into the walks, which call them for every 8-bit character.
[[gnu::always_inline]] inline void StepSjis(SjisEvidence& e, Byte p, Byte end) {
    const bool adjacent = e.next == p;
    if (!e.Reach(p)) return;
    const bool afterKana = adjacent && e.afterKana;
    e.afterKana = false;
    Byte q = StepShiftJis(p, end);
    if (!q) {
        e.bad += kInvalid;
        e.next = p + 1;
        return;
    }
    if (q == p + 2) {
        ++e.multi;
        const unsigned char lead = *p;
        if ((lead >= 0xed && lead <= 0xee) || (lead >= 0xf0 && lead <= 0xf9) ||
            (lead >= 0xe0 && afterKana))
            e.bad += kUnlikely;
    } else {
        e.afterKana = *p >= 0xa1 && *p <= 0xdf;
    }
    e.next = q;
}

// EUC-JP, counting the pairs and those of the symbol and kana rows.
struct EucEvidence : Evidence {
    std::uint32_t pairs = 0, kanaPairs = 0;
};

[[gnu::always_inline]] inline void StepEuc(EucEvidence& e, Byte p, Byte end) {
    if (!e.Reach(p)) return;
    Byte q = StepEucJp(p, end);
    if (!q) {
        e.bad += kInvalid;
        e.next = p + 1;
        return;
    }
    ++e.multi;
    if (q == p + 2 && *p != 0x8e) {
        ++e.pairs;
        if (*p <= 0xa5) ++e.kanaPairs;
        if (*p >= 0xf5 || tables::kEucToCp932[(*p - 0xa1) * 94 + (p[1] - 0xa1)] == 0)
            e.bad += kUnlikely;
    }
    e.next = q;
}

// UTF-8. A two-byte character proves little, since its bytes are as often
// Shift_JIS katakana or an EUC-JP pair: one that CP932 lacks counts as
// unlikely, unless it is a Latin letter right behind an ASCII letter (as in
// "café"), or it has a best-fit form (or is a combining mark) and the text
// has longer UTF-8 characters too. A malformed sequence counts once.
struct Utf8Evidence : Evidence {
    std::uint32_t weak = 0;  // unlikely unless there are longer characters
    std::uint32_t longer = 0;

    std::uint32_t Bad() const { return bad + (longer > 0 ? 0 : weak); }
};

[[gnu::always_inline]] inline void StepUtf8(Utf8Evidence& e, Byte p, Byte end, Byte begin) {
    if (!e.Reach(p)) return;
    Byte q = nkf::StepUtf8(p, end);
    if (!q) {
        e.bad += kInvalid;
        e.next = SkipMalformedUtf8(p, end);
        return;
    }
    ++e.multi;
    if (q > p + 2) {
        ++e.longer;
    } else {
        const char32_t c = char32_t{p[0] & 0x1fu} << 6 | (p[1] & 0x3fu);
        const bool latin = c >= 0xc0 && c <= 0x24f && p > begin && IsAsciiLetter(p[-1]);
        if (tables::CodeOf(c) || latin) {
        } else if (cp932::BestFit(c) || cp932::IsCombiningMark(c)) {
            e.weak += kUnlikely;
        } else {
            e.bad += kUnlikely;
        }
    }
    e.next = q;
}

}  // namespace

bool IsDesignation(Byte p, Byte end) {
    // ESC $ @, ESC $ B, ESC $ ( D and the like, ESC ( I, ESC ) I, ESC ( J
    if (end - p < 3) return false;
    if (p[1] == '$') return p[2] == '@' || p[2] == 'B' || p[2] == '(';
    return (p[1] == '(' && (p[2] == 'I' || p[2] == 'J')) || (p[1] == ')' && p[2] == 'I');
}

namespace {

// Whether the text designates a JIS set or shifts out to katakana.
bool HasDesignation(Byte p, Byte end, bool& hasEscape) {
    for (; (p = FindAny(p, end, kEsc, kSo, kSo)) < end; ++p) {
        if (*p == kSo) return true;
        hasEscape = true;
        if (IsDesignation(p, end)) return true;
    }
    return false;
}

struct Scan {
    SjisEvidence sjis;
    Utf8Evidence utf8;
    EucEvidence euc;
    bool high = false;
};

// The best of the three codings by the evidence gathered.
Coding Best(const Scan& s, bool jisContext) {
    const std::uint32_t least = std::min({s.sjis.bad, s.euc.bad, s.utf8.Bad()});
    if (jisContext && s.sjis.bad == least) return Coding::ShiftJis;  // 8-bit katakana
    if (s.utf8.Bad() == least && s.utf8.multi > 0) return Coding::Utf8;
    if (s.euc.bad == least && s.euc.multi > 0) {
        if (s.sjis.bad > least) return Coding::EucJp;
        // Shift_JIS reads it without fault as well.
        const bool kanaRows = s.euc.kanaPairs > 0 && s.euc.kanaPairs * 4 >= s.euc.pairs;
        if (kanaRows || s.euc.multi <= kShortText) return Coding::EucJp;
    }
    return Coding::ShiftJis;
}

// Whether one coding is so far ahead that the rest of the text cannot
// change the answer: no bad character in it, and the others clearly behind
// (EUC-JP, which Shift_JIS often reads without fault, by its kana rows).
bool ClearlyDecided(const Scan& s) {
    auto behind = [](std::uint32_t bad) { return bad >= kClearlyBehind; };
    if (s.sjis.bad == 0 && behind(s.euc.bad) && behind(s.utf8.Bad())) return true;
    if (s.utf8.Bad() == 0 && s.utf8.multi >= kClearlyBehind && behind(s.sjis.bad) &&
        behind(s.euc.bad))
        return true;
    return s.euc.bad == 0 && behind(s.utf8.Bad()) && s.euc.kanaPairs >= kClearlyAhead &&
           s.euc.kanaPairs * 3 > s.euc.pairs;
}

// The answer from the evidence gathered. A text whose coding is clear early
// is not searched for designations here: its decoder looks for them on its
// way.
Detection Decide(const Scan& s, bool decided, Byte begin, Byte end) {
    Detection d;
    if (decided) {
        d.coding = Best(s, false);
        d.escapesChecked = false;
        return d;
    }
    const bool jis = HasDesignation(begin, end, d.hasEscape);
    if (jis) {
        d.coding = Coding::Iso2022Jp;
        d.eightBit = s.high ? Best(s, true) : Coding::ShiftJis;
    } else {
        d.coding = s.high ? Best(s, false) : Coding::ShiftJis;
    }
    return d;
}

// Whether the text has an 8-bit byte; past the n-th one at or behind p.
using scan::builtin::HasHighByte;
using scan::builtin::PastHighBytes;

// The first 8-bit byte at or behind p, or limit, as AsciiRunEnd finds it.
// A walk is most often at one already (in a run of multi-byte characters),
// and the byte in a word is found by its bit, not byte by byte.
Byte NextHighByte(Byte p, Byte limit) {
    if (p < limit && *p >= 0x80) return p;
    for (; limit - p >= 8; p += 8) {
        std::uint64_t word;
        std::memcpy(&word, p, sizeof word);
        if (const std::uint64_t high = word & 0x8080808080808080u) {
            if constexpr (std::endian::native == std::endian::little)
                return p + std::countr_zero(high) / 8;  // the first byte is the lowest
            break;                                      // found byte by byte below
        }
    }
    while (p < limit && *p < 0x80) ++p;
    return p;
}

// Gathers one coding's evidence from the characters that start before
// limit, stepping from one to the next, until enough is against it; true
// when it got to limit.
template <typename Evidence, typename Step>
bool Gather(Evidence& evidence, Byte limit, std::uint32_t enough, Step step) {
    Evidence e = evidence;  // a local, which the table reads of a step cannot alias
    bool there = true;
    for (Byte p = e.next; (p = NextHighByte(p, limit)) < limit; p = e.next) {
        if (e.bad >= enough) {
            there = false;
            break;
        }
        step(e, p);
    }
    evidence = e;
    return there;
}

// A coding that is clearly behind (kClearlyBehind invalid or unlikely
// characters) can neither pass the early test nor make another pass it; its
// walk rests until the answer may hinge on it, that is until its count so
// far does not exceed the least count of a coding walked to the end.
struct Walks {
    Scan& s;
    Byte begin, end;
    Byte reached[3] = {};  // how far each coding has been walked

    void Walk(int coding, Byte limit, std::uint32_t enough) {
        const Byte b = begin, e = end;
        bool there;
        if (coding == 0)
            there =
                Gather(s.sjis, limit, enough, [e](SjisEvidence& v, Byte p) { StepSjis(v, p, e); });
        else if (coding == 1)
            there = Gather(s.euc, limit, enough, [e](EucEvidence& v, Byte p) { StepEuc(v, p, e); });
        else
            there = Gather(s.utf8, limit, enough,
                           [b, e](Utf8Evidence& v, Byte p) { StepUtf8(v, p, e, b); });
        if (there) reached[coding] = limit;
    }

    void To(Byte limit) {
        Walk(0, limit, kClearlyBehind);
        Walk(1, limit, kClearlyBehind);
        Walk(2, limit, kClearlyBehind);
    }

    // Walks the resting codings that the answer at limit may hinge on to
    // limit: while one of them has not more against it than the least of
    // those walked to limit, it goes there too.
    void Settle(Byte limit) {
        for (;;) {
            const bool sjisDone = reached[0] == limit, eucDone = reached[1] == limit,
                       utf8Done = reached[2] == limit;
            constexpr std::uint32_t kNone = UINT32_MAX, kAll = UINT32_MAX;
            const std::uint32_t least =
                std::min({sjisDone ? s.sjis.bad : kNone, eucDone ? s.euc.bad : kNone,
                          utf8Done ? s.utf8.Bad() : kNone});
            // The resting coding with the least against it so far, if it may
            // be the least.
            std::uint32_t lowest = kNone;
            int which = -1;
            const std::uint32_t counts[] = {s.sjis.bad, s.euc.bad, s.utf8.bad};
            const bool done[] = {sjisDone, eucDone, utf8Done};
            for (int i = 0; i < 3; ++i)
                if (!done[i] && counts[i] <= least && counts[i] < lowest) {
                    lowest = counts[i];
                    which = i;
                }
            if (which < 0) return;
            Walk(which, limit, kAll);
        }
    }
};

}  // namespace

// Each coding walks the text on its own, from character to character, up to
// each place where the early decision is tested: behind every 64th 8-bit
// byte, where the byte-by-byte walk below tests it.
Detection Detect(std::string_view text) {
    Detection d;
    Byte const begin = reinterpret_cast<Byte>(text.data());
    Byte const end = begin + text.size();
    if (text.size() >= 3 && text.substr(0, 3) == "\xef\xbb\xbf") {
        d.coding = Coding::Utf8;
        return d;
    }
    Scan s;
    s.sjis.next = s.utf8.next = s.euc.next = begin;
    s.high = HasHighByte(begin, end);
    Walks walks{s, begin, end};
    bool decided = false;
    Byte limit = end;
    for (Byte from = begin; s.high && !decided;) {
        Byte const check = PastHighBytes(from, end, kCheckEvery);
        limit = check ? check : end;
        walks.To(limit);
        if (!check) break;
        decided = ClearlyDecided(s);
        from = check;
    }
    if (s.high) walks.Settle(limit);
    return Decide(s, decided, begin, end);
}

Detection DetectBytewise(std::string_view text) {
    Byte p = reinterpret_cast<Byte>(text.data());
    Byte const begin = p;
    Byte const end = p + text.size();
    if (text.size() >= 3 && text.substr(0, 3) == "\xef\xbb\xbf") {
        Detection d;
        d.coding = Coding::Utf8;
        return d;
    }
    Scan s;
    s.sjis.next = s.utf8.next = s.euc.next = begin;
    std::uint32_t sinceCheck = 0;
    bool decided = false;
    for (; (p = scrivette::AsciiRunEnd(p, end)) < end; ++p) {
        s.high = true;
        StepSjis(s.sjis, p, end);
        StepEuc(s.euc, p, end);
        StepUtf8(s.utf8, p, end, begin);
        if (++sinceCheck == kCheckEvery) {
            sinceCheck = 0;
            if ((decided = ClearlyDecided(s))) break;
        }
    }
    return Decide(s, decided, begin, end);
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
    static constexpr std::array<Name, 43> kNames{{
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
        {"usascii", Coding::Ascii},
        {"ascii", Coding::Ascii},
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
        {"windows1252", Coding::Windows1252},
        {"cp1252", Coding::Windows1252},
        {"xcp1252", Coding::Windows1252},
        {"koi8r", Coding::Koi8R},
        {"cskoi8r", Coding::Koi8R},
        {"koi8", Coding::Koi8R},
        {"gb2312", Coding::Gb2312},
        {"csgb2312", Coding::Gb2312},
        {"euccn", Coding::Gb2312},
        {"xeuccn", Coding::Gb2312},
        {"gbk", Coding::Gb2312},
        {"cp936", Coding::Gb2312},
        {"chinese", Coding::Gb2312},
    }};
    for (const Name& n : kNames)
        if (n.key == key) return n.coding;
    return std::nullopt;
}

}  // namespace scrivette::nkf
