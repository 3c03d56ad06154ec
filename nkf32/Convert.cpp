#include "nkf32/Convert.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <string>

#include "nkf32/Coding.h"
#include "nkf32/Mime.h"
#include "support/tables/Cp932Tables.h"

namespace scrivette::nkf {

namespace {

namespace tables = cp932::tables;
using Byte = const unsigned char*;

constexpr unsigned char kEsc = 0x1b, kSo = 0x0e, kSi = 0x0f;
constexpr std::uint16_t kGeta = 0x81ac;  // 〓

// Thrown when the output buffer is full; the caller then falls back.
struct Full {};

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

private:
    std::size_t Room() const { return static_cast<std::size_t>(end_ - p_); }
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

// A JIS X 0208 row/cell pair (0x21..0x7E each) as its Shift_JIS code, or
// "〓" when CP932 has no character there.
std::uint16_t JisToCp932(unsigned char j1, unsigned char j2) {
    unsigned s1 = ((j1 - 0x21u) >> 1) + 0x81;
    if (s1 > 0x9f) s1 += 0x40;
    const unsigned s2 = (j1 & 1) ? j2 + 0x1f + (j2 >= 0x60) : j2 + 0x7e;
    return tables::DecodePair(static_cast<unsigned char>(s1), static_cast<unsigned char>(s2))
               ? static_cast<std::uint16_t>(s1 << 8 | s2)
               : kGeta;
}

std::uint16_t Jis0212ToCp932(unsigned char j1, unsigned char j2) {
    const std::uint16_t code = tables::kJis0212[(j1 - 0x21) * 94 + (j2 - 0x21)];
    return code ? code : kGeta;
}

std::uint16_t UnicodeToCp932(char32_t c) {
    const std::uint16_t code = tables::CodeOf(c);
    return code ? code : kGeta;
}

bool Jis94(unsigned char b) { return b >= 0x21 && b <= 0x7e; }

// Writes one text in one coding. The main text (mime true) also has its
// encoded words decoded; the decoded words themselves are written with
// mime false.
class Decoder {
public:
    Decoder(Coding coding, Writer& out, bool mime) : coding_(coding), out_(out), mime_(mime) {}

    void Run(Byte p, Byte end) {
        if (coding_ == Coding::Utf8 && end - p >= 3 && std::memcmp(p, "\xef\xbb\xbf", 3) == 0) p += 3;
        while (p < end) {
            p = AsciiRun(p, end);
            if (p == end) break;
            if (*p == '=' && mime_ && InAscii()) {
                if (Byte behind = MimeRun(p, end)) {
                    p = behind;
                    continue;
                }
            }
            p = One(p, end);
        }
    }

private:
    enum class Set { Ascii, Kanji, Kanji0212, Kana };

    bool InAscii() const { return coding_ != Coding::Iso2022Jp || (set_ == Set::Ascii && !shifted_); }

    Byte AsciiRun(Byte p, Byte end) {
        if (!InAscii()) return p;
        const auto& stop = coding_ == Coding::Iso2022Jp ? kStopJis : kStop;
        Byte q = p;
        while (q < end && !stop[*q]) ++q;
        out_.Bytes(p, static_cast<std::size_t>(q - p));
        return q;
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

    // One character, or one byte that is no part of one; returns what follows.
    Byte One(Byte p, Byte end) {
        switch (coding_) {
        case Coding::ShiftJis: return ShiftJis(p, end);
        case Coding::EucJp: return EucJp(p, end);
        case Coding::Iso2022Jp: return Iso2022Jp(p, end);
        case Coding::Utf8: return Utf8(p, end);
        case Coding::Latin1: out_.Code(*p < 0x80 ? *p : UnicodeToCp932(*p)); return p + 1;
        }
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
        const std::ptrdiff_t left = end - p;
        if (b == 0x8e && left >= 2 && p[1] >= 0xa1 && p[1] <= 0xdf) {
            out_.Byte1(p[1]);
            return p + 2;
        }
        if (b == 0x8f && left >= 3 && p[1] >= 0xa1 && p[1] <= 0xfe && p[2] >= 0xa1 && p[2] <= 0xfe) {
            out_.Code(Jis0212ToCp932(p[1] & 0x7f, p[2] & 0x7f));
            return p + 3;
        }
        if (b >= 0xa1 && b <= 0xfe && left >= 2 && p[1] >= 0xa1 && p[1] <= 0xfe) {
            out_.Code(JisToCp932(b & 0x7f, p[1] & 0x7f));
            return p + 2;
        }
        if (b < 0x80) out_.Byte1(b);  // '=' that starts no MIME word
        else out_.Geta();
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
        if (b >= 0x80 || b < 0x21) {
            out_.Byte1(b);
            return p + 1;
        }
        if (shifted_ || set_ == Set::Kana) {
            if (b <= 0x5f) out_.Byte1(static_cast<unsigned char>(b + 0x80));
            else out_.Geta();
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
            {"\x1b(B", Set::Ascii},       {"\x1b(J", Set::Ascii},  // JIS X 0201 Roman: as ASCII
            {"\x1b(I", Set::Kana},        {"\x1b$B", Set::Kanji},
            {"\x1b$@", Set::Kanji},       {"\x1b&@\x1b$B", Set::Kanji},
            {"\x1b$(B", Set::Kanji},      {"\x1b$(Q", Set::Kanji},  // JIS X 0213 plane 1 over 0208
            {"\x1b$(O", Set::Kanji},      {"\x1b$(D", Set::Kanji0212},
        };
        const std::string_view rest(reinterpret_cast<const char*>(p), static_cast<std::size_t>(end - p));
        if (rest.substr(0, 3) == "\x1b)I") return p + 3;  // katakana for SO: the only set SO selects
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
            if (b < 0x80) out_.Byte1(b);
            else out_.Geta();
            return p + 1;
        }
        Byte q = p + 1;
        for (int i = 0; i < more; ++i, ++q) {
            if (q == end || *q < (i == 0 ? lo : 0x80) || *q > (i == 0 ? hi : 0xbf)) {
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
        Writer writer(out, capacity - 1);
        Decoder(Detect(in), writer, true).Run(begin, begin + in.size());
        out[writer.Size()] = '\0';
        return writer.Size();
    } catch (...) {  // the result does not fit, or no memory for a MIME word
    }
    const std::size_t n = std::min(in.size(), capacity - 1);
    std::memcpy(out, in.data(), n);
    out[n] = '\0';
    return n;
}

}  // namespace scrivette::nkf
