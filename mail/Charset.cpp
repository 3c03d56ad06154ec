/*
 * Turns mail text in a named or unknown charset into UTF-8. ToUtf8 maps the label to an iconv name
 * and decodes by it, but hands the bytes to DetectedToUtf8 when the label is empty, unknown to
 * iconv, or claims UTF-8 wrongly. Detection tries the cheap and certain signs first, then Japanese
 * codings, then uchardet's guess. ISO-2022-JP has its own decoder, which rewrites each run as
 * CP932 or EUC-JP before iconv sees it. Open converters are cached per thread, and bytes that
 * cannot be decoded become U+FFFD.
 */
#include "mail/Charset.h"

#include <iconv.h>
#include <uchardet.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <map>
#include <memory>

namespace scrivette::mail {

namespace {

// Marks bytes that could not be decoded; DecodesCleanly looks for it to tell whether a trial
// decoding failed.
constexpr std::string_view kReplacement = "\xEF\xBF\xBD";  // U+FFFD

std::string Lower(std::string_view text) {
    std::string lower(text);
    // The cast is needed because tolower is undefined for a negative char, which a byte from 0x80
    // up can be.
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return lower;
}

// The label without "-", "_" and a leading "x-": the spellings mail
// programs vary.
std::string Folded(std::string_view label) {
    std::string lower = Lower(label);
    // The prefix goes before the hyphens do; otherwise its own hyphen would be lost and the "x"
    // would stay. "X-EUC-JP" becomes "x-euc-jp", then "euc-jp", then "eucjp".
    if (lower.starts_with("x-")) lower.erase(0, 2);
    std::erase_if(lower, [](char c) { return c == '-' || c == '_'; });
    return lower;
}

// The folded member must be written as Folded returns it, in lower case without "-" or "_",
// because the lookup compares for equality.
struct Alias {
    std::string_view folded;
    std::string_view iconv;
};

// Japanese labels go to the widest form of their coding; the rest are
// labels glibc's iconv lacks.
constexpr std::array kAliases{
    Alias{"shiftjis", "CP932"},
    Alias{"sjis", "CP932"},
    Alias{"ms932", "CP932"},
    Alias{"cp932", "CP932"},
    Alias{"windows31j", "CP932"},
    Alias{"csshiftjis", "CP932"},
    Alias{"mscp932", "CP932"},
    Alias{"mskanji", "CP932"},
    Alias{"csmskanji", "CP932"},
    Alias{"eucjp", "EUC-JP-MS"},
    Alias{"euc", "EUC-JP-MS"},
    Alias{"eucjpms", "EUC-JP-MS"},
    Alias{"cseucpkdfmtjapanese", "EUC-JP-MS"},
    Alias{"ksc56011987", "CP949"},
    Alias{"ksc5601", "CP949"},
    Alias{"euckr", "CP949"},
    Alias{"windows949", "CP949"},
    Alias{"gb2312", "GB18030"},
    Alias{"gbk", "GB18030"},
    Alias{"cp936", "GB18030"},
    Alias{"big5", "BIG5-HKSCS"},
    Alias{"unicode11utf7", "UTF-7"},
    Alias{"utf8", "UTF-8"},
    Alias{"usascii", "UTF-8"},
    Alias{"ascii", "UTF-8"},
    Alias{"iso88591", "WINDOWS-1252"},  // as mail clients read it: C1 bytes are windows-1252's
};

bool IsIso2022Jp(std::string_view iconvName) {
    return iconvName == "ISO-2022-JP" || iconvName == "ISO-2022-JP-1" ||
           iconvName == "ISO-2022-JP-3" || iconvName == "CSISO2022JP";
}

// A converter from the charset to UTF-8, opened once per thread: opening
// one costs more than converting a short part.
// An open converter, closed with its owner.
struct Converter {
    // Takes over the descriptor and closes it once; copying is barred because a copy would close
    // it again.
    explicit Converter(iconv_t opened) : cd(opened) {}
    ~Converter() { iconv_close(cd); }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;
    iconv_t cd;
};

// Borrows the thread's cached descriptor or, when the cache is full, owns one. Objects for the
// same charset on one thread share a descriptor and its shift state, so each Decode starts with a
// reset and runs to its end.
class Iconv {
public:
    explicit Iconv(const std::string& from) {
        // One map per thread, as a descriptor holds conversion state and cannot serve two threads
        // at once. It also spares a lock.
        thread_local std::map<std::string, Converter, std::less<>> converters;
        const auto found = converters.find(from);
        if (found != converters.end()) {
            cd_ = found->second.cd;
            return;
        }
        // A name iconv does not know yields (iconv_t)-1. That result is not cached, and Valid()
        // then reports false; Decode must not be called in that case.
        cd_ = iconv_open("UTF-8", from.c_str());
        // Mail names few charsets; past that many, a stray label is not kept.
        if (Valid() && converters.size() < 64) {
            converters.try_emplace(from, cd_);
        } else {
            owned_ = Valid();
        }
    }
    ~Iconv() {
        // A borrowed descriptor stays open for the next user and is closed when the thread's map
        // is destroyed.
        if (owned_) iconv_close(cd_);
    }
    Iconv(const Iconv&) = delete;
    Iconv& operator=(const Iconv&) = delete;
    bool Valid() const { return cd_ != reinterpret_cast<iconv_t>(-1); }

    // The bytes decoded; an invalid or cut sequence becomes U+FFFD, one a
    // byte, and the decoding goes on behind it.
    void Decode(std::string_view bytes, std::string& out) {
        // A cached descriptor may still be in the shift state an earlier text left behind.
        iconv(cd_, nullptr, nullptr, nullptr, nullptr);
        char* in = const_cast<char*>(bytes.data());
        std::size_t inLeft = bytes.size();
        std::array<char, 4096> buffer{};
        while (inLeft > 0) {
            char* to = buffer.data();
            std::size_t toLeft = buffer.size();
            const std::size_t result = iconv(cd_, &in, &inLeft, &to, &toLeft);
            // Taken over before the result is looked at, since iconv may have written good output
            // ahead of an error.
            out.append(buffer.data(), buffer.size() - toLeft);
            // Any result but -1 means that the whole input was consumed.
            if (result != static_cast<std::size_t>(-1)) break;
            // Only the buffer was full. It has just been emptied, and the next round goes on where
            // the input pointer stands.
            if (errno == E2BIG) continue;
            // For the CP932 bytes "A" and 0x82, the "A" is decoded, the cut pair gives EINVAL, and
            // the output is "A" followed by one U+FFFD.
            out += kReplacement;  // EILSEQ or EINVAL: skip the byte
            ++in;
            --inLeft;
            iconv(cd_, nullptr, nullptr, nullptr, nullptr);
        }
        char* to = buffer.data();
        std::size_t toLeft = buffer.size();
        // Some converters hold back a character that might combine with the next one; a call
        // without input makes them release it.
        iconv(cd_, nullptr, nullptr, &to, &toLeft);
        out.append(buffer.data(), buffer.size() - toLeft);
    }

private:
    iconv_t cd_ = reinterpret_cast<iconv_t>(-1);
    bool owned_ = false;  // not kept for the thread: closed with this object
};

// Whether iconv decodes the bytes without an invalid sequence.
bool DecodesCleanly(std::string_view bytes, const char* charset) {
    // A charset that iconv cannot open counts as not decoding, so the caller passes over it.
    Iconv cd(charset);
    if (!cd.Valid()) return false;
    std::string out;
    cd.Decode(bytes, out);
    return out.find(kReplacement) == std::string::npos;
}

// ISO-2022-JP as Japanese mail writes it: JIS X 0208 with the CP932 rows
// (NEC's row 13), half-width katakana by ESC ( I or SO, JIS X 0212 by
// ESC $ ( D. Each run goes through its CP932 or EUC-JP form.
std::string Iso2022JpToUtf8(std::string_view bytes) {
    enum class Set { kAscii, kKanji, kKana, kSupplement };
    Iconv cp932("CP932");
    Iconv eucJp("EUC-JP-MS");
    std::string out;
    std::string sjis;  // the run of CP932 bytes not yet decoded
    std::string supplement;
    // Decodes what has been gathered and empties both runs. At most one of them holds bytes at a
    // time, because each branch flushes the other kind before adding its own, so the output keeps
    // the order of the input.
    auto flush = [&] {
        if (!sjis.empty()) cp932.Decode(sjis, out);
        if (!supplement.empty()) eucJp.Decode(supplement, out);
        sjis.clear();
        supplement.clear();
    };
    Set set = Set::kAscii;
    bool shifted = false;  // SO: half-width katakana until SI
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const auto c = static_cast<unsigned char>(bytes[i]);
        if (c == 0x1B) {
            const std::string_view rest = bytes.substr(i + 1);
            std::size_t length = 0;
            if (rest.starts_with("$B") || rest.starts_with("$@")) {
                set = Set::kKanji;
                length = 2;
            } else if (rest.starts_with("$(D")) {
                set = Set::kSupplement;
                length = 3;
            } else if (rest.starts_with("$(B") || rest.starts_with("$(Q") ||
                       rest.starts_with("$(O")) {
                set = Set::kKanji;
                length = 3;
            } else if (rest.starts_with("(I")) {
                set = Set::kKana;
                length = 2;
            } else if (rest.starts_with("(B") || rest.starts_with("(J") || rest.starts_with("(H")) {
                set = Set::kAscii;
                length = 2;
            }
            // An escape sequence known above is dropped: for ESC $ B, i moves by 2 here and by 1
            // in the loop. With any other, length stays 0 and the ESC falls through as a plain
            // control character.
            if (length != 0) {
                flush();
                i += length;
                continue;
            }
        }
        if (c == 0x0E || c == 0x0F) {
            // The shift works independently of the set chosen by escape, and takes precedence over
            // it below.
            shifted = c == 0x0E;
            continue;
        }
        if (c == '\n' || c == '\r') {  // a line ends every shift
            // Text after a damaged or unclosed escape is thus misread to the end of its line at
            // most. The line break itself goes on to the last branch and is kept.
            set = Set::kAscii;
            shifted = false;
        }
        const bool graphic = c >= 0x21 && c <= 0x7E;
        if (graphic && (shifted || set == Set::kKana)) {
            if (!supplement.empty()) flush();
            // Seven-bit kana lie 0x80 below their CP932 bytes: 0x31 becomes 0xB1.
            sjis += static_cast<char>(c + 0x80);
        } else if (graphic && set != Set::kAscii && i + 1 < bytes.size() &&
                   static_cast<unsigned char>(bytes[i + 1]) >= 0x21 &&
                   static_cast<unsigned char>(bytes[i + 1]) <= 0x7E) {
            // Takes the second byte of the pair along. A first byte without a graphic one behind
            // it does not get here and is kept as a single character.
            const auto c2 = static_cast<unsigned char>(bytes[++i]);
            if (set == Set::kSupplement) {
                if (!sjis.empty()) flush();
                // EUC-JP writes JIS X 0212 as 0x8F followed by both bytes with the high bit set.
                supplement += '\x8F';
                supplement += static_cast<char>(c | 0x80);
                supplement += static_cast<char>(c2 | 0x80);
            } else {
                if (!supplement.empty()) flush();
                // JIS row and cell to Shift_JIS.
                const unsigned lead = ((c + 1) >> 1) + (c <= 0x5E ? 0x70 : 0xB0);
                // Two JIS rows share one lead byte: odd rows take the lower trail bytes, stepping
                // over 0x7F, and even rows the upper ones. 0x24 0x22 gives lead 0x12 + 0x70 = 0x82
                // and trail 0x22 + 0x7E = 0xA0; 0x21 0x21 gives 0x81 0x40.
                const unsigned trail = (c & 1) ? c2 + (c2 >= 0x60 ? 0x20 : 0x1F) : c2 + 0x7E;
                sjis += static_cast<char>(lead);
                sjis += static_cast<char>(trail);
            }
        } else if (c >= 0x80) {
            // The coding is seven-bit, so a high byte is an error. The gathered run goes out first
            // so that the mark lands in its place.
            flush();
            out += kReplacement;
        } else {
            if (!supplement.empty()) flush();
            sjis += static_cast<char>(c);
        }
    }
    flush();
    return out;
}

// Kana and kanji pairs of the bytes read as CP932 and as EUC-JP.
struct JapaneseEvidence {
    std::size_t sjis = 0;
    std::size_t euc = 0;
};

// Slides by one byte, not by one character, so it needs no knowledge of where characters start;
// the counts are for comparison only. The bytes A4 A2 A4 A4 give euc 2 and sjis 0. Fewer than two
// bytes give zero for both.
JapaneseEvidence KanaPairs(std::string_view bytes) {
    JapaneseEvidence evidence;
    for (std::size_t i = 0; i + 1 < bytes.size(); ++i) {
        const auto a = static_cast<unsigned char>(bytes[i]);
        const auto b = static_cast<unsigned char>(bytes[i + 1]);
        // CP932 hiragana and katakana (leads 0x82, 0x83), EUC-JP's (0xA4, 0xA5).
        if ((a == 0x82 && b >= 0x9F && b <= 0xF1) || (a == 0x83 && b >= 0x40 && b <= 0x96))
            ++evidence.sjis;
        if ((a == 0xA4 || a == 0xA5) && b >= 0xA1 && b <= 0xF6) ++evidence.euc;
    }
    return evidence;
}

// Asks uchardet for a charset name; an empty result means that it has none. The detector is freed
// on every return path, so the name is copied out of it first.
std::string DetectorCharset(std::string_view bytes) {
    const std::unique_ptr<std::remove_pointer_t<uchardet_t>, void (*)(uchardet_t)> detector(
        uchardet_new(), uchardet_delete);
    if (!detector) return {};
    if (uchardet_handle_data(detector.get(), bytes.data(), bytes.size()) != 0) return {};
    // uchardet settles its result here, so the charset can be asked for only afterwards.
    uchardet_data_end(detector.get());
    const char* charset = uchardet_get_charset(detector.get());
    return charset ? std::string(charset) : std::string();
}

}  // namespace

// ESC counts as not plain, because ISO-2022-JP consists of seven-bit bytes and would otherwise
// pass as ASCII.
bool IsPlainAscii(std::string_view bytes) {
    return std::none_of(bytes.begin(), bytes.end(), [](char c) {
        return static_cast<unsigned char>(c) >= 0x80 || c == '\x1b';
    });
}

// Accepts only well-formed UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF and no
// cut sequence at the end. Empty input is valid.
bool IsValidUtf8(std::string_view bytes) {
    std::size_t i = 0;
    while (i < bytes.size()) {
        const auto c = static_cast<unsigned char>(bytes[i]);
        std::size_t length = 0;
        char32_t min = 0;
        if (c < 0x80) {
            ++i;
            continue;
        }
        // 0xC0 and 0xC1 are left out because they could only begin overlong forms.
        if (c >= 0xC2 && c <= 0xDF) {
            length = 2;
            min = 0x80;
        } else if (c >= 0xE0 && c <= 0xEF) {
            length = 3;
            min = 0x800;
        } else if (c >= 0xF0 && c <= 0xF4) {
            length = 4;
            min = 0x10000;
        } else {
            return false;
        }
        if (bytes.size() - i < length) return false;
        // The mask keeps the payload of the first byte: 0x1F, 0x0F or 0x07 for lengths 2, 3 and 4.
        // E3 81 82 gives 3, then 0xC1, then 0x3042.
        char32_t code = c & (0x7F >> length);
        for (std::size_t k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(bytes[i + k]);
            if ((next & 0xC0) != 0x80) return false;
            code = (code << 6) | (next & 0x3F);
        }
        // Catches what the byte ranges let through: E0 80 80 is 0 and below 0x800, ED A0 80 is the
        // surrogate 0xD800, and F4 90 80 80 is 0x110000.
        if (code < min || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return false;
        i += length;
    }
    return true;
}

// Gives the iconv name for a label, or an empty string for a blank one. "Shift_JIS" and "x-sjis"
// both give CP932. The result is not checked against iconv; ToUtf8 finds out when it opens the
// converter.
std::string IconvCharset(std::string_view label) {
    const std::size_t language = label.find('*');  // RFC 2231: charset*language
    if (language != std::string_view::npos) label = label.substr(0, language);
    while (!label.empty() && (label.back() == ' ' || label.back() == '\t')) label.remove_suffix(1);
    while (!label.empty() && (label.front() == ' ' || label.front() == '\t'))
        label.remove_prefix(1);
    if (label.empty()) return {};
    const std::string folded = Folded(label);
    for (const Alias& alias : kAliases)
        if (alias.folded == folded) return std::string(alias.iconv);
    if (folded == "iso2022jp" || folded == "csiso2022jp" || folded == "iso2022jp1" ||
        folded == "iso2022jp3")
        return "ISO-2022-JP";
    // A label without an alias keeps its punctuation, since the folded form serves the lookup
    // alone: "koi8-r" becomes "KOI8-R".
    std::string upper(label);
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return upper;
}

// A label is believed as long as it can be: bytes that are invalid in a charset iconv knows still
// follow the label and get U+FFFD, except under UTF-8, where detection takes over.
std::string ToUtf8(std::string_view bytes, std::string_view label) {
    const std::string charset = IconvCharset(label);
    if (charset.empty()) return DetectedToUtf8(bytes);
    if (IsIso2022Jp(charset)) return Iso2022JpToUtf8(bytes);
    if (charset == "UTF-8" && IsValidUtf8(bytes)) return std::string(bytes);
    if (charset == "UTF-8" && !IsValidUtf8(bytes)) {
        // Labelled UTF-8 (or ASCII) but not: the bytes tell their coding.
        return DetectedToUtf8(bytes);
    }
    Iconv cd(charset);
    if (!cd.Valid()) return DetectedToUtf8(bytes);
    std::string out;
    // A two-byte kanji takes three bytes in UTF-8, so 200 bytes of Japanese text need about 300.
    out.reserve(bytes.size() + bytes.size() / 2);
    cd.Decode(bytes, out);
    return out;
}

std::string DetectedToUtf8(std::string_view bytes) {
    if (IsPlainAscii(bytes) || IsValidUtf8(bytes)) {
        // Text with an ESC is held back, as it may be ISO-2022-JP, which also passes as valid
        // UTF-8.
        if (bytes.find('\x1b') == std::string_view::npos) return std::string(bytes);
    }
    // Tested ahead of the trial decodings because those would take the seven-bit bytes for ASCII
    // characters.
    if (bytes.find("\x1b$") != std::string_view::npos ||
        bytes.find("\x1b(I") != std::string_view::npos)
        return Iso2022JpToUtf8(bytes);
    const bool sjis = DecodesCleanly(bytes, "CP932");
    const bool euc = DecodesCleanly(bytes, "EUC-JP-MS");
    if (sjis || euc) {
        const JapaneseEvidence evidence = KanaPairs(bytes);
        // Many byte strings are valid in both codings, so the kana pairs decide, and a tie goes to
        // CP932. A4 A2 reads as two half-width marks in CP932 and as one hiragana in EUC-JP; the
        // count is 1 to 0 and EUC-JP wins.
        const bool useEuc = euc && (!sjis || evidence.euc > evidence.sjis);
        std::string out;
        Iconv(useEuc ? "EUC-JP-MS" : "CP932").Decode(bytes, out);
        return out;
    }
    std::string detected = DetectorCharset(bytes);
    // With no useful guess the bytes are read as a single-byte Western charset.
    if (detected.empty() || detected == "ASCII") detected = "WINDOWS-1252";
    std::string out;
    // The detector's name takes the same way as a mail label, so the aliases widen it too:
    // "EUC-KR" is opened as CP949.
    Iconv cd(IconvCharset(detected));
    if (!cd.Valid()) return out;
    cd.Decode(bytes, out);
    return out;
}

}  // namespace scrivette::mail
