#include "nkf32/Convert.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <string>

#include "codec/BestFit.h"
#include "codec/Cp932Tables.h"
#include "nkf32/Coding.h"
#include "nkf32/Mime.h"
#include "nkf32/Scan.h"
#include "nkf32/Validate.h"

namespace scrivette::nkf {

namespace {

namespace tables = cp932::tables;
namespace blocks = scan::builtin;

constexpr unsigned char kEsc = 0x1b, kSo = 0x0e, kSi = 0x0f;
constexpr std::uint16_t kGeta = 0x81ac;  // 〓

// Thrown when the output buffer is full; the caller then falls back.
struct Full {};
// Thrown when a text turns out to designate JIS sets: it is then converted
// again as ISO-2022-JP, its 8-bit bytes in the coding it was taken for.
struct StartOver {
    Coding eightBit;
};

class Writer {
public:
    Writer(char* out, std::size_t room, LossReport& report)
        : p_(out), begin_(out), end_(out + room), report_(report) {}

    void Bytes(Byte from, std::size_t n) {
        if (n > Room()) throw Full{};
        std::memcpy(p_, from, n);
        p_ += n;
    }
    void Byte1(unsigned char b) {
        if (Room() < 1) throw Full{};
        *p_++ = static_cast<char>(b);
    }
    void Code(std::uint16_t code) {  // a byte below 0x100, else a pair
        if (Room() < 2) throw Full{};
        p_ = tables::PutCode(p_, code);
    }
    // A code from the tables, or "〓" for what (a character or an invalid
    // byte) when it is 0.
    void CodeOr(std::uint16_t code, char32_t what) {
        if (code)
            Code(code);
        else
            Lost(what);
    }
    void Lost(char32_t what) {
        if (report_.kept < LossReport::kKept) report_.first[report_.kept++] = {Size(), what};
        ++report_.lost;
        Code(kGeta);
    }
    void LostByte(unsigned char b) { Lost(LossReport::kInvalidByte + b); }
    // A Unicode character: its CP932 form, its best-fit form or "〓".
    void Unicode(char32_t c) {
        if (c < 0x80) return Byte1(static_cast<unsigned char>(c));
        if (const std::uint16_t code = tables::CodeOf(c)) return Code(code);
        if (const auto fit = cp932::BestFit(c)) {
            Approximated(c);
            return Bytes(reinterpret_cast<Byte>(fit->data()), fit->size());
        }
        Lost(c);
    }
    // what is written as its best-fit form from here on, or dropped. Rare:
    // kept out of the loops that call it.
    [[gnu::cold, gnu::noinline]] void Approximated(char32_t what) {
        if (report_.keptApproximated < LossReport::kKept)
            report_.firstApproximated[report_.keptApproximated++] = {Size(), what};
        ++report_.approximated;
    }
    // Replaces the code just written, old, by code; false when the output
    // does not end in old.
    bool Replace(std::uint16_t old, std::uint16_t code) {
        const std::size_t n = old >= 0x100 ? 2 : 1;
        if (Size() < n) return false;
        const auto* last = reinterpret_cast<const unsigned char*>(p_ - n);
        if ((n == 2 ? (last[0] << 8 | last[1]) : last[0]) != old) return false;
        p_ -= n;
        Code(code);
        return true;
    }

    std::size_t Size() const { return static_cast<std::size_t>(p_ - begin_); }
    std::size_t Room() const { return static_cast<std::size_t>(end_ - p_); }

    // For the fast loops, which check the room once for a stretch of input.
    char* Cursor() const { return p_; }
    void MoveTo(char* p) { p_ = p; }

private:
    char* p_;
    char* begin_;
    char* end_;
    LossReport& report_;
};

// Bytes that end a run of plain ASCII: everything from 0x80, '=' (a MIME
// word may start there) and, in ISO-2022-JP, the escape, the shifts and the
// line ends that reset the shift state of a broken text.
constexpr std::array<bool, 256> StopTable(bool jis) {
    std::array<bool, 256> stop{};
    for (int b = 0x80; b < 0x100; ++b) stop[b] = true;
    stop['='] = true;
    if (jis) stop[kEsc] = stop[kSo] = stop[kSi] = stop['\r'] = stop['\n'] = true;
    return stop;
}
constexpr auto kStop = StopTable(false);
constexpr auto kStopJis = StopTable(true);
// For a Shift_JIS text with escapes, or not searched for them: ESC and SO
// too.
constexpr std::array<bool, 256> StopAtEscape() {
    std::array<bool, 256> stop = StopTable(false);
    stop[kEsc] = stop[kSo] = true;
    return stop;
}
constexpr auto kStopEsc = StopAtEscape();

// The bytes the fast loops copy as they are: ASCII but for '=' (a MIME word
// may start there), ESC and SO (a JIS designation may start there).
constexpr std::array<bool, 256> PlainTable() {
    std::array<bool, 256> plain{};
    for (int b = 0; b < 0x80; ++b) plain[b] = b != '=' && b != kEsc && b != kSo;
    return plain;
}
constexpr auto kPlain = PlainTable();

bool Jis94(unsigned char b) { return b >= 0x21 && b <= 0x7e; }

unsigned Cell(unsigned char j1, unsigned char j2) { return (j1 - 0x21u) * 94 + (j2 - 0x21u); }

// A JIS row/cell pair (0x21..0x7E each) as its CP932 code, 0 where none.
inline std::uint16_t JisToCp932(unsigned char j1, unsigned char j2) {
    return tables::kJisToCp932[Cell(j1, j2)];
}
inline std::uint16_t EucToCp932(unsigned char j1, unsigned char j2) {
    return tables::kEucToCp932[Cell(j1, j2)];
}
// What a JIS pair without a form is reported as: its two bytes.
char32_t JisWhat(unsigned char j1) { return LossReport::kInvalidByte + j1; }

// Writes a double-byte code; unlike PutCode the output position does not
// wait for the code, so consecutive characters convert in parallel.
inline char* PutPair(char* o, std::uint16_t code) {
    o[0] = static_cast<char>(code >> 8);
    o[1] = static_cast<char>(code & 0xff);
    return o + 2;
}

// The UTF-8 character that ends right before p (not before begin), 0 when
// there is none.
char32_t CharBefore(Byte begin, Byte p) {
    for (int n = 1; n <= 4 && p - n >= begin; ++n) {
        Byte start = p - n;
        if ((*start & 0xc0) == 0x80) continue;  // a continuation byte
        if (StepUtf8(start, p) != p) return 0;
        if (n == 1) return *start;
        char32_t c = *start & (0x7f >> n);
        for (Byte q = start + 1; q < p; ++q) c = c << 6 | (*q & 0x3f);
        return c;
    }
    return 0;
}

// Writes one text in one coding. The main text (mime true) also has its
// encoded words decoded; the decoded words themselves are written with
// mime false.
class Decoder {
public:
    Decoder(Coding coding, Writer& out, bool mime, Detection detection = {})
        : coding_(coding), out_(out), mime_(mime), detection_(detection) {}

    void Run(Byte p, Byte end) {
        begin_ = p;
        switch (coding_) {
            case Coding::ShiftJis:
                if (!mime_)
                    return Loop(
                        p, end, [this](Byte q, Byte e) { return ShiftJisWord(q, e); }, NoFastPath);
                return Loop(
                    p, end, [this](Byte q, Byte e) { return ShiftJis(q, e); }, NoFastPath);
            case Coding::EucJp:
                return Loop(
                    p, end, [this](Byte q, Byte e) { return EucJp(q, e); }, FastEucJp);
            case Coding::Iso2022Jp:
                return Loop(
                    p, end, [this](Byte q, Byte e) { return Iso2022Jp(q, e); },
                    [this](Byte q, Byte e, char*& o) { return FastIso2022Jp(q, e, o); });
            case Coding::Utf8:
                if (end - p >= 3 && std::memcmp(p, "\xef\xbb\xbf", 3) == 0) p += 3;  // the BOM
                begin_ = p;
                return Loop(
                    p, end, [this](Byte q, Byte e) { return Utf8(q, e); }, FastUtf8);
            case Coding::Ascii:
            case Coding::Latin1:
            case Coding::Windows1252:
            case Coding::Koi8R:
                return Loop(
                    p, end, [this](Byte q, Byte) { return SingleByte(q); }, NoFastPath);
            case Coding::Gb2312:
                return Loop(
                    p, end, [this](Byte q, Byte e) { return Gb2312(q, e); }, NoFastPath);
        }
    }

private:
    enum class Set { Ascii, Kanji, Kanji0212, Plane1, Plane2, Kana };

    bool WatchEscapes() const { return detection_.hasEscape || !detection_.escapesChecked; }

    bool InAscii() const {
        return coding_ != Coding::Iso2022Jp || (set_ == Set::Ascii && !shifted_);
    }

    // Plain ASCII runs are copied whole; step writes one character (or one
    // byte that is no part of one) and returns what follows it. Where the
    // room left holds the rest of the input, fast converts the common
    // characters without checking the room each time (it writes at most one
    // byte per byte it reads) and stops at anything else.
    template <typename Step, typename Fast>
    void Loop(Byte p, Byte end, Step step, Fast fast) {
        const auto& stop = coding_ == Coding::Iso2022Jp ? kStopJis
                           : WatchEscapes()             ? kStopEsc
                                                        : kStop;
        // stop holds every byte a fast loop stops at but 8-bit ones, which
        // the ASCII runs below stop at anyway.
        while (p < end) {
            if (out_.Room() >= static_cast<std::size_t>(end - p)) {
                char* o = out_.Cursor();
                p = fast(p, end, o);
                out_.MoveTo(o);
                if (p == end) break;
            }
            if (!stop[*p] && InAscii()) {
                Byte q = p + 1;
                while (q < end && !stop[*q]) ++q;
                out_.Bytes(p, static_cast<std::size_t>(q - p));
                p = q;
                continue;
            }
            if (*p == '=' && mime_ && InAscii()) {
                if (Byte behind = MimeRun(p, end)) {
                    p = behind;
                    continue;
                }
            }
            p = step(p, end);
        }
    }

    static Byte NoFastPath(Byte p, Byte, char*&) { return p; }

    // Copies the plain bytes the block at p starts with to o (the whole block
    // is stored; the room is there) and steps past them; false for none.
    static bool TakePlainPrefix(blocks::TBlock block, Byte& p, char*& o) {
        const int plain = blocks::PlainPrefix(block);
        if (plain == 0) return false;
        blocks::Store(o, block);
        o += plain;
        p += plain;
        return true;
    }

    static Byte FastEucJp(Byte p, Byte end, char*& out) {
        char* o = out;  // a local, so that the byte stores cannot alias it
        while (p < end) {
            if (end - p >= 16) {  // the plain bytes or the pairs a block starts with
                const blocks::TBlock block = blocks::Load(p);
                if (TakePlainPrefix(block, p, o)) continue;
                Byte const pairsEnd = p + blocks::EucPrefix(block) / 2 * 2;
                if (pairsEnd > p) {
                    for (; p < pairsEnd; p += 2) {
                        const std::uint16_t code = EucToCp932(p[0] & 0x7f, p[1] & 0x7f);
                        if (code == 0) break;
                        o = PutPair(o, code);
                    }
                    if (p < pairsEnd) break;  // the careful path reports the loss
                    continue;
                }
            }
            const unsigned char b = *p;
            if (kPlain[b]) {
                *o++ = static_cast<char>(b);
                ++p;
                continue;
            }
            if (b < 0xa1 || b == 0xff || end - p < 2 || p[1] < 0xa1 || p[1] == 0xff) break;
            const std::uint16_t code = EucToCp932(b & 0x7f, p[1] & 0x7f);
            if (code == 0) break;  // the careful path reports the loss
            o = PutPair(o, code);
            p += 2;
        }
        out = o;
        return p;
    }

    static Byte FastUtf8(Byte p, Byte end, char*& out) {
        char* o = out;  // a local, so that the byte stores cannot alias it
        while (p < end) {
            if (end - p >= 16) {  // the plain bytes a block starts with
                if (TakePlainPrefix(blocks::Load(p), p, o)) continue;
            } else if (kPlain[*p]) {
                *o++ = static_cast<char>(*p++);
                continue;
            }
            // The three-byte form of the BMP, kana and kanji among it.
            Byte const before = p;
            while (end - p >= 3) {
                const unsigned char b = *p;
                if (b < 0xe1 || b > 0xef || b == 0xed || (p[1] & 0xc0) != 0x80 ||
                    (p[2] & 0xc0) != 0x80)
                    break;
                const char32_t c =
                    char32_t{b & 0x0fu} << 12 | char32_t{p[1] & 0x3fu} << 6 | (p[2] & 0x3fu);
                const std::uint16_t code = tables::CodeOf(c);
                if (code == 0) break;  // best-fit, a combining mark or a loss
                o = tables::PutCode(o, code);
                p += 3;
            }
            if (p == before) break;
        }
        out = o;
        return p;
    }

    // ASCII and JIS X 0208 runs, the usual designations between them and
    // the line ends, which go back to ASCII.
    Byte FastIso2022Jp(Byte p, Byte end, char*& out) {
        if (shifted_) return p;
        char* o = out;  // a local, so that the byte stores cannot alias it
        for (;;) {
            if (set_ == Set::Ascii) {
                for (int plain = 16; plain == 16 && end - p >= 16;) {  // a block at a time
                    const blocks::TBlock block = blocks::Load(p);
                    blocks::Store(o, block);
                    plain = blocks::JisPlainPrefix(block);
                    o += plain;
                    p += plain;
                }
                while (p < end && !kStopJis[*p]) *o++ = static_cast<char>(*p++);
            } else if (set_ == Set::Kanji) {
                while (end - p >= 2 && Jis94(p[0]) && Jis94(p[1])) {
                    const std::uint16_t code = JisToCp932(p[0], p[1]);
                    if (code == 0) break;
                    o = PutPair(o, code);
                    p += 2;
                }
            } else {
                break;
            }
            if (p == end) break;
            if (end - p >= 3 && p[0] == kEsc && p[2] == 'B' && (p[1] == '$' || p[1] == '(')) {
                set_ = p[1] == '$' ? Set::Kanji : Set::Ascii;
                p += 3;
            } else if (*p == '\r' || *p == '\n') {
                set_ = Set::Ascii;
                *o++ = static_cast<char>(*p++);
            } else {
                break;
            }
        }
        out = o;
        return p;
    }

    // Decodes the run of encoded words at p; nullptr when there is none.
    Byte MimeRun(Byte p, Byte end) {
        EncodedRun run;
        if (!ParseEncodedRun(p, end, run)) return nullptr;
        for (const EncodedRun::Part& part : run.parts) {
            Decoder word(part.coding, out_, false);
            const auto* bytes = reinterpret_cast<Byte>(part.bytes.data());
            word.Run(bytes, bytes + part.bytes.size());
        }
        return run.end;
    }

    // US-ASCII, Latin-1, windows-1252 and KOI8-R: one character a byte.
    Byte SingleByte(Byte p) {
        const unsigned char b = *p;
        if (b < 0x80) {
            out_.Byte1(b);
        } else if (coding_ == Coding::Ascii) {
            out_.LostByte(b);
        } else {
            const char32_t c = coding_ == Coding::Latin1        ? char32_t{b}
                               : coding_ == Coding::Windows1252 ? tables::kWindows1252[b - 0x80]
                                                                : tables::kKoi8R[b - 0x80];
            if (c)
                out_.Unicode(c);
            else
                out_.LostByte(b);
        }
        return p + 1;
    }

    Byte Gb2312(Byte p, Byte end) {
        const unsigned char b = *p;
        if (b < 0x80) {
            out_.Byte1(b);
            return p + 1;
        }
        if (b >= 0xa1 && b <= 0xfe && end - p >= 2 && p[1] >= 0xa1 && p[1] <= 0xfe) {
            if (const char16_t c = tables::kGb2312[(b - 0xa1) * 94 + (p[1] - 0xa1)])
                out_.Unicode(c);
            else
                out_.LostByte(b);
            return p + 2;
        }
        out_.LostByte(b);
        return p + 1;
    }

    Byte ShiftJis(Byte p, Byte end) {
        // Passed through byte for byte, valid or not; only MIME words change,
        // and a lone return to ASCII (ESC ( B) goes.
        if (WatchEscapes()) {
            WatchDesignation(p, end);
            if (end - p >= 3 && std::memcmp(p, "\x1b(B", 3) == 0) return p + 3;
            return PassThrough(p, end, '=', kEsc, kSo);
        }
        return PassThrough(p, end, '=', '=', '=');
    }

    // Copies the byte at p and those behind it up to the first a, b or c.
    Byte PassThrough(Byte p, Byte end, unsigned char a, unsigned char b, unsigned char c) {
        const auto n = static_cast<std::size_t>(end - p);
        if (out_.Room() < n) {
            Byte q = FindAny(p + 1, end, a, b, c);
            out_.Bytes(p, static_cast<std::size_t>(q - p));
            return q;
        }
        char* o = out_.Cursor();
        *o = static_cast<char>(*p);
        Byte q = CopyUntilAny(p + 1, end, o + 1, a, b, c);
        out_.MoveTo(o + (q - p));
        return q;
    }

    // One character of Shift_JIS in a MIME word, or in the 8-bit bytes of an
    // ISO-2022-JP text: a byte that is no character becomes "〓" and cannot
    // take the next character with it.
    Byte ShiftJisWord(Byte p, Byte end) {
        Byte q = StepShiftJis(p, end);
        if (!q) {
            out_.LostByte(*p);
            return p + 1;
        }
        out_.Bytes(p, static_cast<std::size_t>(q - p));
        return q;
    }

    Byte EucJp(Byte p, Byte end) {
        const unsigned char b = *p;
        const std::ptrdiff_t left = end - p;
        if (b == 0x8e && left >= 2 && p[1] >= 0xa1 && p[1] <= 0xdf) {
            out_.Byte1(p[1]);
            return p + 2;
        }
        if (b == 0x8f && left >= 3 && EucByte(p[1]) && EucByte(p[2])) {
            out_.CodeOr(tables::kJis0212[Cell(p[1] & 0x7f, p[2] & 0x7f)], JisWhat(b));
            return p + 3;
        }
        if (EucByte(b) && left >= 2 && EucByte(p[1])) {
            out_.CodeOr(EucToCp932(b & 0x7f, p[1] & 0x7f), JisWhat(b));
            return p + 2;
        }
        if (b < 0x80) {
            WatchDesignation(p, end);
            out_.Byte1(b);  // '=' that starts no MIME word, ESC, SO
        } else {
            out_.LostByte(b);
        }
        return p + 1;
    }

    // In a text not searched for them: a JIS designation or SO at p starts
    // the conversion over as ISO-2022-JP.
    void WatchDesignation(Byte p, Byte end) const {
        if (detection_.escapesChecked || !mime_) return;
        if (*p == kSo || (*p == kEsc && IsDesignation(p, end))) throw StartOver{coding_};
    }

    Byte Iso2022Jp(Byte p, Byte end) {
        const unsigned char b = *p;
        if (b == kEsc) return Escape(p, end);
        if (b == kSo || b == kSi) {
            shifted_ = b == kSo;
            return p + 1;
        }
        if (b == '\r' || b == '\n') {  // a line never carries its shift state on
            set_ = Set::Ascii;
            shifted_ = false;
            out_.Byte1(b);
            return p + 1;
        }
        if (b >= 0x80) return EightBit(p, end);
        if (!Jis94(b)) {  // controls, space and DEL stay
            out_.Byte1(b);
            return p + 1;
        }
        if (shifted_ || set_ == Set::Kana) {
            if (b <= 0x5f)
                out_.Byte1(static_cast<unsigned char>(b + 0x80));
            else
                out_.LostByte(b);
            return p + 1;
        }
        if (set_ == Set::Ascii) {
            out_.Byte1(b);
            return p + 1;
        }
        if (end - p < 2 || !Jis94(p[1])) {
            out_.LostByte(b);
            return p + 1;
        }
        const unsigned cell = Cell(b, p[1]);
        out_.CodeOr(set_ == Set::Kanji       ? tables::kJisToCp932[cell]
                    : set_ == Set::Kanji0212 ? tables::kJis0212[cell]
                    : set_ == Set::Plane1    ? tables::kJis0213Plane1[cell]
                                             : tables::kJis0213Plane2[cell],
                    JisWhat(b));
        return p + 2;
    }

    // An 8-bit byte in an ISO-2022-JP text: half-width katakana, or a
    // character of the coding the text's 8-bit bytes are in.
    Byte EightBit(Byte p, Byte end) {
        switch (detection_.eightBit) {
            case Coding::EucJp:
                return EucJp(p, end);
            case Coding::Utf8:
                return Utf8(p, end);
            default:
                return ShiftJisWord(p, end);
        }
    }

    Byte Escape(Byte p, Byte end) {
        struct Sequence {
            std::string_view bytes;
            Set set;
        };
        static constexpr Sequence kSequences[] = {
            {"\x1b(B", Set::Ascii},   {"\x1b(J", Set::Ascii},  // JIS X 0201 Roman: as ASCII
            {"\x1b(I", Set::Kana},    {"\x1b$B", Set::Kanji},
            {"\x1b$@", Set::Kanji},   {"\x1b&@\x1b$B", Set::Kanji},
            {"\x1b$(B", Set::Kanji},  {"\x1b$(Q", Set::Plane1},  // JIS X 0213 plane 1
            {"\x1b$(O", Set::Plane1}, {"\x1b$(D", Set::Kanji0212},
            {"\x1b$(P", Set::Plane2},
        };
        if (end - p >= 3 && p[2] == 'B' && (p[1] == '$' || p[1] == '(')) {  // the usual pair
            set_ = p[1] == '$' ? Set::Kanji : Set::Ascii;
            return p + 3;
        }
        const std::string_view rest(reinterpret_cast<const char*>(p),
                                    static_cast<std::size_t>(end - p));
        if (rest.substr(0, 3) == "\x1b)I")
            return p + 3;  // katakana for SO: the only set SO selects
        for (const Sequence& s : kSequences) {
            if (rest.substr(0, s.bytes.size()) == s.bytes) {
                set_ = s.set;
                return p + s.bytes.size();
            }
        }
        out_.Byte1(*p);  // an escape we do not know stays in the text
        return p + 1;
    }

    Byte Utf8(Byte p, Byte end) {
        if (*p < 0x80) {
            WatchDesignation(p, end);
            out_.Byte1(*p);  // '=' that starts no MIME word, ESC, SO
            return p + 1;
        }
        Byte q = StepUtf8(p, end);
        if (!q) {
            out_.LostByte(*p);  // one "〓" for a malformed sequence
            return SkipMalformedUtf8(p, end);
        }
        const auto n = static_cast<int>(q - p);
        char32_t c = n == 1 ? *p : *p & (0x7f >> n);
        for (Byte r = p + 1; r < q; ++r) c = c << 6 | (*r & 0x3f);
        if (cp932::IsCombiningMark(c)) {
            Mark(CharBefore(begin_, p), c);
        } else {
            out_.Unicode(c);
        }
        return q;
    }

    // A combining mark behind base: composed with it where CP932 has the
    // result, else dropped; "〓" with no base to stand on.
    void Mark(char32_t base, char32_t mark) {
        if (base <= 0x20 || base == 0x7f) return out_.Lost(mark);
        const std::uint16_t composed = cp932::Compose(base, mark);
        const std::uint16_t written =
            base < 0x80 ? static_cast<std::uint16_t>(base) : tables::CodeOf(base);
        if (!composed || !written || !out_.Replace(written, composed)) out_.Approximated(mark);
    }

    Coding coding_;
    Writer& out_;
    bool mime_;
    Detection detection_;
    Byte begin_ = nullptr;
    Set set_ = Set::Ascii;
    bool shifted_ = false;  // SO ... SI: half-width katakana
};

}  // namespace

std::size_t Convert(std::string_view in, char* out, std::size_t capacity,
                    std::optional<Coding> known, LossReport* report) {
    LossReport local;
    LossReport& loss = report ? *report : local;
    loss = LossReport{};
    if (capacity == 0) return 0;
    const auto* begin = reinterpret_cast<Byte>(in.data());
    try {
        Detection detection;
        if (known) {
            detection.coding = *known;
            detection.hasEscape = std::memchr(in.data(), kEsc, in.size()) != nullptr;
        } else {
            detection = Detect(in);
        }
        const auto run = [&] {
            loss = LossReport{};
            Writer writer(out, capacity - 1, loss);
            Decoder(detection.coding, writer, true, detection).Run(begin, begin + in.size());
            out[writer.Size()] = '\0';
            return writer.Size();
        };
        try {
            return run();
        } catch (const StartOver& jis) {
            detection = Detection{Coding::Iso2022Jp, jis.eightBit, true, true};
            return run();
        }
    } catch (...) {  // the result does not fit, or no memory for a MIME word
    }
    loss = LossReport{};
    const std::size_t n = std::min(in.size(), capacity - 1);
    std::memcpy(out, in.data(), n);
    out[n] = '\0';
    return n;
}

}  // namespace scrivette::nkf
