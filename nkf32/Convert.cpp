#include "nkf32/Convert.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <string>

#include "codec/Cp932Tables.h"
#include "nkf32/Coding.h"
#include "nkf32/Mime.h"
#include "nkf32/Validate.h"

namespace scrivette::nkf {

namespace {

namespace tables = cp932::tables;

constexpr unsigned char kEsc = 0x1b, kSo = 0x0e, kSi = 0x0f;
constexpr std::uint16_t kGeta = 0x81ac;  // 〓

// Thrown when the output buffer is full; the caller then falls back.
struct Full {};
// Thrown when the main text turns out invalid in the coding detection took
// from its start: the text is then Shift_JIS after all.
struct NotThisCoding {};

class Writer {
public:
    Writer(char* out, std::size_t room) : p_(out), begin_(out), end_(out + room) {}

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
    void Geta() { Code(kGeta); }
    std::size_t Size() const { return static_cast<std::size_t>(p_ - begin_); }
    std::size_t Room() const { return static_cast<std::size_t>(end_ - p_); }

    // For the fast loops, which check the room once for a stretch of input.
    char* Cursor() const { return p_; }
    void MoveTo(char* p) { p_ = p; }

private:
    char* p_;
    char* begin_;
    char* end_;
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

bool Jis94(unsigned char b) { return b >= 0x21 && b <= 0x7e; }

// The CP932 code of every JIS X 0208 row/cell pair ("〓" where CP932 has no
// character), worked out once by the arithmetic that maps JIS rows onto
// Shift_JIS, so that converting a pair is one lookup.
class JisCells {
public:
    JisCells() {
        for (unsigned j1 = 0x21; j1 <= 0x7e; ++j1)
            for (unsigned j2 = 0x21; j2 <= 0x7e; ++j2) {
                const std::uint16_t code = Arithmetic(j1, j2);
                codes_[Index(j1, j2)] =
                    tables::DecodePair(static_cast<unsigned char>(code >> 8), code & 0xff) ? code
                                                                                           : kGeta;
            }
    }
    std::uint16_t Code(unsigned j1, unsigned j2) const { return codes_[Index(j1, j2)]; }

private:
    static std::uint16_t Arithmetic(unsigned j1, unsigned j2) {
        unsigned s1 = ((j1 - 0x21) >> 1) + 0x81;
        if (s1 > 0x9f) s1 += 0x40;
        const unsigned s2 = (j1 & 1) ? j2 + 0x1f + (j2 >= 0x60) : j2 + 0x7e;
        return static_cast<std::uint16_t>(s1 << 8 | s2);
    }
    static unsigned Index(unsigned j1, unsigned j2) { return (j1 - 0x21) * 94 + (j2 - 0x21); }
    std::uint16_t codes_[94 * 94] = {};
};

const JisCells kJisCells;

// A JIS X 0208 pair (0x21..0x7E each) as its CP932 code, or "〓". ISO-2022-JP
// and EUC-JP carry these row/cell codes.
inline std::uint16_t JisToCp932(unsigned char j1, unsigned char j2) {
    return kJisCells.Code(j1, j2);
}

// Writes a double-byte code; unlike PutCode the output position does not
// wait for the code, so consecutive characters convert in parallel.
inline char* PutPair(char* o, std::uint16_t code) {
    o[0] = static_cast<char>(code >> 8);
    o[1] = static_cast<char>(code & 0xff);
    return o + 2;
}

std::uint16_t Jis0212ToCp932(unsigned char j1, unsigned char j2) {
    const std::uint16_t code = tables::kJis0212[(j1 - 0x21) * 94 + (j2 - 0x21)];
    return code ? code : kGeta;
}

std::uint16_t UnicodeToCp932(char32_t c) {
    const std::uint16_t code = tables::CodeOf(c);
    return code ? code : kGeta;
}

// Writes one text in one coding. The main text (mime true) also has its
// encoded words decoded; the decoded words themselves are written with
// mime false.
class Decoder {
public:
    Decoder(Coding coding, Writer& out, bool mime) : coding_(coding), out_(out), mime_(mime) {}

    void Run(Byte p, Byte end) {
        switch (coding_) {
            case Coding::ShiftJis:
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
                return Loop(
                    p, end, [this](Byte q, Byte e) { return Utf8(q, e); }, FastUtf8);
            case Coding::Latin1:
                return Loop(
                    p, end, [this](Byte q, Byte) { return Latin1(q); }, NoFastPath);
        }
    }

private:
    enum class Set { Ascii, Kanji, Kanji0212, Kana };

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
        const auto& stop = coding_ == Coding::Iso2022Jp ? kStopJis : kStop;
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

    static Byte FastEucJp(Byte p, Byte end, char*& out) {
        char* o = out;  // a local, so that the byte stores cannot alias it
        while (p < end) {
            const unsigned char b = *p;
            if (b < 0x80 && b != '=') {
                *o++ = static_cast<char>(b);
                ++p;
                continue;
            }
            if (b < 0xa1 || b == 0xff || end - p < 2 || p[1] < 0xa1 || p[1] == 0xff) break;
            const std::uint16_t code = JisToCp932(b & 0x7f, p[1] & 0x7f);
            if (code == kGeta) break;  // the careful path tells an empty row from a gap
            o = PutPair(o, code);
            p += 2;
        }
        out = o;
        return p;
    }

    static Byte FastUtf8(Byte p, Byte end, char*& out) {
        char* o = out;  // a local, so that the byte stores cannot alias it
        while (p < end) {
            const unsigned char b = *p;
            if (b < 0x80 && b != '=') {
                *o++ = static_cast<char>(b);
                ++p;
                continue;
            }
            // The three-byte form of the BMP, kana and kanji among it.
            if (b < 0xe1 || b > 0xef || b == 0xed || end - p < 3 || (p[1] & 0xc0) != 0x80 ||
                (p[2] & 0xc0) != 0x80)
                break;
            const char32_t c =
                char32_t{b & 0x0fu} << 12 | char32_t{p[1] & 0x3fu} << 6 | (p[2] & 0x3fu);
            o = tables::PutCode(o, UnicodeToCp932(c));
            p += 3;
        }
        out = o;
        return p;
    }

    Byte FastIso2022Jp(Byte p, Byte end, char*& out) const {
        if (shifted_) return p;
        char* o = out;  // a local, so that the byte stores cannot alias it
        if (set_ == Set::Ascii) {
            while (p < end && !kStopJis[*p]) *o++ = static_cast<char>(*p++);
        } else if (set_ == Set::Kanji) {
            while (end - p >= 2 && Jis94(p[0]) && Jis94(p[1])) {
                o = PutPair(o, JisToCp932(p[0], p[1]));
                p += 2;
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

    Byte Latin1(Byte p) {
        out_.Code(*p < 0x80 ? *p : UnicodeToCp932(*p));
        return p + 1;
    }

    Byte ShiftJis(Byte p, Byte end) {
        // Passed through byte for byte, valid or not; only MIME words change.
        const void* equals = std::memchr(p + 1, '=', static_cast<std::size_t>(end - p - 1));
        Byte q = equals ? static_cast<Byte>(equals) : end;
        out_.Bytes(p, static_cast<std::size_t>(q - p));
        return q;
    }

    Byte EucJp(Byte p, Byte end) {
        const unsigned char b = *p;
        if (mime_ && b >= 0x80 && !StepEucJp(p, end)) throw NotThisCoding{};
        const std::ptrdiff_t left = end - p;
        if (b == 0x8e && left >= 2 && p[1] >= 0xa1 && p[1] <= 0xdf) {
            out_.Byte1(p[1]);
            return p + 2;
        }
        if (b == 0x8f && left >= 3 && p[1] >= 0xa1 && p[1] <= 0xfe && p[2] >= 0xa1 &&
            p[2] <= 0xfe) {
            out_.Code(Jis0212ToCp932(p[1] & 0x7f, p[2] & 0x7f));
            return p + 3;
        }
        if (b >= 0xa1 && b <= 0xfe && left >= 2 && p[1] >= 0xa1 && p[1] <= 0xfe) {
            out_.Code(JisToCp932(b & 0x7f, p[1] & 0x7f));
            return p + 2;
        }
        if (b < 0x80)
            out_.Byte1(b);  // '=' that starts no MIME word
        else
            out_.Geta();
        return p + 1;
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
        if (b >= 0xa1 && b <= 0xdf) {  // 8-bit half-width katakana
            out_.Byte1(b);
            return p + 1;
        }
        if (!Jis94(b)) {  // controls, space, DEL and other 8-bit bytes stay
            out_.Byte1(b);
            return p + 1;
        }
        if (shifted_ || set_ == Set::Kana) {
            if (b <= 0x5f)
                out_.Byte1(static_cast<unsigned char>(b + 0x80));
            else
                out_.Geta();
            return p + 1;
        }
        if (set_ == Set::Ascii) {
            out_.Byte1(b);
            return p + 1;
        }
        if (end - p < 2 || !Jis94(p[1])) {
            out_.Geta();
            return p + 1;
        }
        out_.Code(set_ == Set::Kanji ? JisToCp932(b, p[1]) : Jis0212ToCp932(b, p[1]));
        return p + 2;
    }

    Byte Escape(Byte p, Byte end) {
        struct Sequence {
            std::string_view bytes;
            Set set;
        };
        static constexpr Sequence kSequences[] = {
            {"\x1b(B", Set::Ascii},  {"\x1b(J", Set::Ascii},  // JIS X 0201 Roman: as ASCII
            {"\x1b(I", Set::Kana},   {"\x1b$B", Set::Kanji},
            {"\x1b$@", Set::Kanji},  {"\x1b&@\x1b$B", Set::Kanji},
            {"\x1b$(B", Set::Kanji}, {"\x1b$(Q", Set::Kanji},  // JIS X 0213 plane 1 over 0208
            {"\x1b$(O", Set::Kanji}, {"\x1b$(D", Set::Kanji0212},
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
        const unsigned char b = *p;
        int more = 0;
        char32_t c = 0;
        unsigned char lo = 0x80, hi = 0xbf;
        if (b >= 0xc2 && b <= 0xdf) {
            more = 1, c = b & 0x1f;
        } else if (b >= 0xe0 && b <= 0xef) {
            more = 2, c = b & 0x0f;
            if (b == 0xe0) lo = 0xa0;
            if (b == 0xed) hi = 0x9f;
        } else if (b >= 0xf0 && b <= 0xf4) {
            more = 3, c = b & 0x07;
            if (b == 0xf0) lo = 0x90;
            if (b == 0xf4) hi = 0x8f;
        } else {
            if (b >= 0x80 && mime_) throw NotThisCoding{};
            if (b < 0x80)
                out_.Byte1(b);
            else
                out_.Geta();
            return p + 1;
        }
        Byte q = p + 1;
        for (int i = 0; i < more; ++i, ++q) {
            if (q == end || *q < (i == 0 ? lo : 0x80) || *q > (i == 0 ? hi : 0xbf)) {
                if (mime_) throw NotThisCoding{};
                out_.Geta();  // one "〓" for the malformed start
                return q;
            }
            c = c << 6 | (*q & 0x3f);
        }
        out_.Code(UnicodeToCp932(c));
        return q;
    }

    Coding coding_;
    Writer& out_;
    bool mime_;
    Set set_ = Set::Ascii;
    bool shifted_ = false;  // SO ... SI: half-width katakana
};

}  // namespace

std::size_t Convert(std::string_view in, char* out, std::size_t capacity) {
    if (capacity == 0) return 0;
    const auto* begin = reinterpret_cast<Byte>(in.data());
    try {
        const auto run = [&](Coding coding) {
            Writer writer(out, capacity - 1);
            Decoder(coding, writer, true).Run(begin, begin + in.size());
            out[writer.Size()] = '\0';
            return writer.Size();
        };
        try {
            return run(Detect(in));
        } catch (const NotThisCoding&) {
            return run(Coding::ShiftJis);
        }
    } catch (...) {  // the result does not fit, or no memory for a MIME word
    }
    const std::size_t n = std::min(in.size(), capacity - 1);
    std::memcpy(out, in.data(), n);
    out[n] = '\0';
    return n;
}

}  // namespace scrivette::nkf
