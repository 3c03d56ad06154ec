#include "codec/Cp932.h"

#include <cstdint>
#include <cstring>

#include "codec/AsciiRun.h"
#include "codec/BestFit.h"
#include "codec/Cp932Tables.h"

namespace scrivette::cp932 {

namespace {

using tables::CodeOf;
using tables::DecodePair;
using tables::IsLead;

constexpr char32_t kReplacement = 0xfffd;

bool IsEscape(char32_t c) { return c >= kEscapeBase + 0x80 && c <= kEscapeBase + 0xff; }

// Calls ascii(run) for every run of ASCII bytes and take(code point, valid)
// for every other character of CP932 bytes; a byte that is no part of a
// character is passed as its escape with valid false.
template <typename Ascii, typename Take>
void ForEachChar(std::string_view bytes, Ascii ascii, Take take) {
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const auto* end = p + bytes.size();
    while (p < end) {
        const unsigned char b = *p;
        if (b < 0x80) {
            const unsigned char* q = AsciiRunEnd(p, end);
            ascii(std::string_view(reinterpret_cast<const char*>(p),
                                   static_cast<std::size_t>(q - p)));
            p = q;
            continue;
        }
        if (IsLead(b) && end - p >= 2) {
            if (const char16_t u = DecodePair(b, p[1])) {
                take(char32_t{u}, true);
                p += 2;
                continue;
            }
        }
        const char16_t u = tables::kDecodeSingle[b - 0x80];
        take(u ? char32_t{u} : kEscapeBase + b, u != 0);
        ++p;
    }
}

// No fast path: every character goes to take.
struct NoFastPath {
    const unsigned char* operator()(const unsigned char*, const unsigned char*) const {
        return nullptr;
    }
};

// Calls ascii(run) for every run of ASCII and take(code point, valid) for
// every other character of UTF-8 text. A malformed sequence (its longest
// valid-looking start, at least one byte) is passed once with valid false.
// At a character that is no ASCII, fast(p, end) may take a run of valid
// characters itself and give where it stopped, or give null.
template <typename Ascii, typename Take, typename Fast = NoFastPath>
void ForEachUtf8(std::string_view utf8, Ascii ascii, Take take, Fast fast = {}) {
    const auto* p = reinterpret_cast<const unsigned char*>(utf8.data());
    const auto* end = p + utf8.size();
    while (p < end) {
        const unsigned char b = *p;
        if (b < 0x80) {
            const unsigned char* q = AsciiRunEnd(p, end);
            ascii(std::string_view(reinterpret_cast<const char*>(p),
                                   static_cast<std::size_t>(q - p)));
            p = q;
            continue;
        }
        if (const unsigned char* q = fast(p, end)) {
            p = q;
            continue;
        }
        int more = 0;
        char32_t c = 0;
        unsigned char lo = 0x80, hi = 0xbf;  // range of the second byte
        if (b >= 0xc2 && b <= 0xdf) {
            more = 1, c = b & 0x1f;
        } else if (b >= 0xe0 && b <= 0xef) {
            more = 2, c = b & 0x0f;
            if (b == 0xe0) lo = 0xa0;
            if (b == 0xed) hi = 0x9f;  // no surrogates
        } else if (b >= 0xf0 && b <= 0xf4) {
            more = 3, c = b & 0x07;
            if (b == 0xf0) lo = 0x90;
            if (b == 0xf4) hi = 0x8f;
        } else {
            take(kReplacement, false);
            ++p;
            continue;
        }
        ++p;
        bool ok = true;
        for (int i = 0; i < more; ++i, ++p) {
            const unsigned char min = i == 0 ? lo : 0x80, max = i == 0 ? hi : 0xbf;
            if (p == end || *p < min || *p > max) {
                ok = false;
                break;
            }
            c = c << 6 | (*p & 0x3f);
        }
        take(ok ? c : kReplacement, ok);
    }
}

// Appends the CP932 form of c; false when there is none (nothing appended).
bool AppendCp932(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
        return true;
    }
    const std::uint16_t code = CodeOf(c);
    if (code == 0) return false;
    if (code >= 0x100) out += static_cast<char>(code >> 8);
    out += static_cast<char>(code & 0xff);
    return true;
}

// Whether CP932 decodes the form of c back to c itself; the JIS-style
// characters (U+301C and the like) have a form but do not come back.
bool RoundTrips(char32_t c) {
    if (c < 0x80) return true;
    const std::uint16_t code = CodeOf(c);
    if (code == 0) return false;
    if (code < 0x80) return false;  // U+00A5 and U+203E on JIS Roman bytes
    const char16_t back = code >= 0x100 ? DecodePair(static_cast<unsigned char>(code >> 8),
                                                     static_cast<unsigned char>(code & 0xff))
                                        : tables::kDecodeSingle[code - 0x80];
    return back == c;
}

}  // namespace

void AppendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xc0 | c >> 6);
        out += static_cast<char>(0x80 | (c & 0x3f));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xe0 | c >> 12);
        out += static_cast<char>(0x80 | (c >> 6 & 0x3f));
        out += static_cast<char>(0x80 | (c & 0x3f));
    } else {
        out += static_cast<char>(0xf0 | c >> 18);
        out += static_cast<char>(0x80 | (c >> 12 & 0x3f));
        out += static_cast<char>(0x80 | (c >> 6 & 0x3f));
        out += static_cast<char>(0x80 | (c & 0x3f));
    }
}

std::u32string Decode(std::string_view bytes) {
    std::u32string out;
    out.reserve(bytes.size());
    ForEachChar(
        bytes, [&](std::string_view run) { out.append(run.begin(), run.end()); },
        [&](char32_t c, bool) { out += c; });
    return out;
}

std::size_t DecodeUtf16(std::string_view bytes, char16_t* out) {
    char16_t* to = out;
    ForEachChar(
        bytes,
        [&](std::string_view run) {
            for (const char c : run) *to++ = static_cast<char16_t>(c);
        },
        [&](char32_t c, bool) { *to++ = static_cast<char16_t>(c); });
    return static_cast<std::size_t>(to - out);
}

std::string Encode(std::u32string_view text) {
    std::string out;
    out.reserve(text.size() * 2);
    for (char32_t c : text) {
        if (IsEscape(c))
            out += static_cast<char>(c - kEscapeBase);
        else if (!AppendCp932(out, c))
            out += kGeta;
    }
    return out;
}

std::string ToUtf8(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size() + bytes.size() / 2);
    ForEachChar(
        bytes, [&](std::string_view run) { out += run; },
        [&](char32_t c, bool valid) { AppendUtf8(out, valid ? c : kReplacement); });
    return out;
}

std::string FromUtf8(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size());
    ForEachUtf8(
        utf8, [&](std::string_view run) { out += run; },
        [&](char32_t c, bool valid) {
            if (!valid || !AppendCp932(out, c)) out += kGeta;
        });
    return out;
}

std::string FromUtf8BestFit(std::string_view utf8, LossCounts* counts) {
    std::string out;
    AppendUtf8BestFit(out, utf8, counts);
    return out;
}

namespace {

// The kana and kanji of a Japanese text, a run at a time: three-byte
// characters (lead byte E1 to EF but ED) with a two-byte form, none of them
// a combining mark (those of the three-byte forms lie below U+2100, at
// U+3099 and U+309A, and from U+FE20 to U+FE2F). Anything else is left to
// the careful path. Gives where the run ends, or null for none; the last
// character taken and the place of its form are noted for a mark after it.
const unsigned char* AppendCommonRun(std::string& out, const unsigned char* p,
                                     const unsigned char* end, char32_t& base,
                                     std::size_t& baseAt) {
    constexpr std::size_t kChunk = 256;
    char chunk[kChunk];
    char* o = chunk;
    char32_t last = 0;
    while (end - p >= 3 && o - chunk <= static_cast<std::ptrdiff_t>(kChunk - 2)) {
        const unsigned char b = p[0];
        if (b < 0xe1 || b > 0xef || b == 0xed || (p[1] & 0xc0) != 0x80 || (p[2] & 0xc0) != 0x80)
            break;
        const char32_t c = char32_t{b & 0x0fu} << 12 | char32_t{p[1] & 0x3fu} << 6 | (p[2] & 0x3fu);
        if (c < 0x2100 || c == 0x3099 || c == 0x309a || (c >= 0xfe20 && c <= 0xfe2f) || c == 0xfeff)
            break;
        const std::uint16_t code = CodeOf(c);
        if (code < 0x100) break;  // none, or one byte
        *o++ = static_cast<char>(code >> 8);
        *o++ = static_cast<char>(code & 0xff);
        last = c;
        p += 3;
    }
    if (o == chunk) return nullptr;
    baseAt = out.size() + static_cast<std::size_t>(o - chunk) - 2;
    base = last;
    out.append(chunk, static_cast<std::size_t>(o - chunk));
    return p;
}

// The yen sign and the em dash land on a code that reads as another
// character (the backslash byte, the horizontal bar): written so, but
// counted as approximated.
bool IsStandIn(char32_t c) { return c == 0x00a5 || c == 0x2014; }

template <bool kFast>
void AppendBestFit(std::string& out, std::string_view utf8, LossCounts* counts) {
    LossCounts local;
    LossCounts& count = counts ? *counts : local;
    out.reserve(out.size() + utf8.size());
    char32_t base = 0;       // the last character, when a mark may follow it
    std::size_t baseAt = 0;  // where its form starts in out
    const auto fast = [&](const unsigned char* p, const unsigned char* end) {
        if constexpr (kFast) return AppendCommonRun(out, p, end, base, baseAt);
        return static_cast<const unsigned char*>(nullptr);
    };
    ForEachUtf8(
        utf8,
        [&](std::string_view run) {
            out += run;
            const unsigned char last = static_cast<unsigned char>(run.back());
            base = last > 0x20 && last != 0x7f ? last : 0;
            baseAt = out.size() - 1;
        },
        [&](char32_t c, bool valid) {
            if (valid && IsCombiningMark(c) && base != 0) {
                if (const std::uint16_t code = Compose(base, c)) {
                    char bytes[2];
                    out.resize(baseAt);
                    out.append(bytes,
                               static_cast<std::size_t>(tables::PutCode(bytes, code) - bytes));
                } else {
                    ++count.approximated;  // the mark is dropped
                }
                base = 0;
                return;
            }
            const std::size_t at = out.size();
            if (valid && AppendCp932(out, c)) {
                if (IsStandIn(c)) ++count.approximated;
            } else if (const auto fit = valid ? BestFit(c) : std::nullopt) {
                out += *fit;
                ++count.approximated;
            } else {
                if (count.first.size() < LossCounts::kKept) count.first.push_back({at, c});
                out += kGeta;
                ++count.lost;
            }
            base = valid && c != 0xfeff ? c : 0;
            baseAt = at;
        },
        fast);
}

}  // namespace

void AppendUtf8BestFit(std::string& out, std::string_view utf8, LossCounts* counts) {
    AppendBestFit<true>(out, utf8, counts);
}

void AppendUtf8BestFitCarefully(std::string& out, std::string_view utf8, LossCounts* counts) {
    AppendBestFit<false>(out, utf8, counts);
}

std::optional<std::string> ToUtf8Strict(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size() + bytes.size() / 2);
    bool ok = true;
    ForEachChar(
        bytes, [&](std::string_view run) { out += run; },
        [&](char32_t c, bool valid) {
            ok = ok && valid;
            if (ok) AppendUtf8(out, c);
        });
    if (!ok) return std::nullopt;
    return out;
}

std::optional<std::string> FromUtf8Strict(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size());
    bool ok = true;
    ForEachUtf8(
        utf8, [&](std::string_view run) { out += run; },
        [&](char32_t c, bool valid) {
            ok = ok && valid && RoundTrips(c);
            if (ok) AppendCp932(out, c);
        });
    if (!ok) return std::nullopt;
    return out;
}

}  // namespace scrivette::cp932
