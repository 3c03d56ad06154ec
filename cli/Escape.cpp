/*
 * Turns bytes that may not be valid UTF-8 into text for a JSON string, a tab-separated field or
 * display. Utf8SequenceLength is the gate for all three writers: a length means a well-formed
 * sequence, and 0 makes the writer deal with one byte and move on. The JSON and display writers
 * then decode the sequence with CodePoint to choose its form, while the field writer works on the
 * bytes and copies sequences undecoded. Nothing is kept between calls.
 */
#include "cli/Escape.h"

#include <cstdint>
#include <cstdio>

#include "support/Word.h"

namespace scrivette::cli {

namespace {

void AppendHexEscape(std::string& out, const char* format, unsigned value) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, format, value);
    out += buffer;
}

// Needs a whole sequence that Utf8SequenceLength accepted, as nothing is checked here. E2 82 AC
// gives 0x2000 | 0x80 | 0x2c, which is U+20AC.
char32_t CodePoint(std::string_view sequence) {
    const auto b = [&](std::size_t i) { return static_cast<unsigned char>(sequence[i]); };
    switch (sequence.size()) {
        case 1:
            return b(0);
        case 2:
            return (char32_t{b(0)} & 0x1f) << 6 | (b(1) & 0x3f);
        case 3:
            return (char32_t{b(0)} & 0x0f) << 12 | (char32_t{b(1)} & 0x3f) << 6 | (b(2) & 0x3f);
        default:
            return (char32_t{b(0)} & 0x07) << 18 | (char32_t{b(1)} & 0x3f) << 12 |
                   (char32_t{b(2)} & 0x3f) << 6 | (b(3) & 0x3f);
    }
}

// Takes a code point, not a byte: 0x80 to 0x9f are also the values of continuation bytes.
bool IsControl(char32_t c) { return c < 0x20 || (c >= 0x7f && c <= 0x9f); }

}  // namespace

std::size_t Utf8SequenceLength(std::string_view s) {
    if (s.empty()) return 0;
    const auto b = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
    const unsigned char c = b(0);
    if (c < 0x80) return 1;
    std::size_t n = 0;
    unsigned char lo = 0x80, hi = 0xbf;  // the second byte's range
    if (c >= 0xc2 && c <= 0xdf) {
        n = 2;
    } else if (c >= 0xe0 && c <= 0xef) {
        n = 3;
        if (c == 0xe0) lo = 0xa0;  // no overlong forms
        if (c == 0xed) hi = 0x9f;  // no surrogates
    } else if (c >= 0xf0 && c <= 0xf4) {
        n = 4;
        if (c == 0xf0) lo = 0x90;
        if (c == 0xf4) hi = 0x8f;  // nothing past U+10FFFF
    } else {
        // Continuation bytes without a lead end here, as do 0xc0 and 0xc1, which could only start
        // overlong forms, and 0xf5 upwards.
        return 0;
    }
    // The size is tested first, so a sequence cut off by the end of the input gives 0 and b(1) is
    // not read past it.
    if (s.size() < n || b(1) < lo || b(1) > hi) return 0;
    for (std::size_t i = 2; i < n; ++i)
        if (b(i) < 0x80 || b(i) > 0xbf) return 0;
    return n;
}

std::string JsonString(std::string_view bytes) {
    std::string out = "\"";
    out.reserve(bytes.size() + 2);
    while (!bytes.empty()) {
        const std::size_t n = Utf8SequenceLength(bytes);
        if (n == 0) {
            AppendHexEscape(out, "\\udc%02x", static_cast<unsigned char>(bytes[0]));
            bytes.remove_prefix(1);
            continue;
        }
        const std::string_view sequence = bytes.substr(0, n);
        bytes.remove_prefix(n);
        const char32_t c = CodePoint(sequence);
        if (c == '"') {
            out += "\\\"";
        } else if (c == '\\') {
            out += "\\\\";
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\r') {
            out += "\\r";
        } else if (c == '\t') {
            out += "\\t";
        } else if (IsControl(c)) {
            AppendHexEscape(out, "\\u%04x", static_cast<unsigned>(c));
        } else {
            out += sequence;
        }
    }
    return out + "\"";
}

std::string TsvField(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    AppendTsvField(out, bytes);
    return out;
}

namespace {

// Whether any of the eight bytes is a control byte (below 0x20, or 0x7F),
// a backslash or no ASCII byte (to be checked as UTF-8); exact, as the
// tests of a zero or small byte are.
bool MayNeedEscape(std::uint64_t word) {
    constexpr std::uint64_t kOnes = 0x0101010101010101, kHigh = 0x8080808080808080;
    // A byte below n borrows, which sets its high bit: 0x09 - 0x20 leaves 0xe9. The borrow may
    // also mark the byte above, but only when this one is marked already, so the answer for the
    // whole word holds.
    auto below = [](std::uint64_t w, std::uint64_t n) { return (w - kOnes * n) & ~w & kHigh; };
    return (below(word, 0x20) | below(word ^ (kOnes * 0x7f), 1) | below(word ^ (kOnes * '\\'), 1) |
            (word & kHigh)) != 0;
}

}  // namespace

// Runs of bytes that need no escape are copied whole; the usual field has
// none, and is passed eight bytes a step. A byte that is not part of a
// UTF-8 sequence is written as the JSON writes it (\udcXX).
void AppendTsvField(std::string& out, std::string_view bytes) {
    // Everything before copied is already in out or replaced by its escape. It stays 0 while words
    // are skipped, so those bytes go out with the first run appended.
    std::size_t copied = 0;
    std::size_t plain = 0;
    while (bytes.size() - plain >= 8 && !MayNeedEscape(Load8(bytes.data() + plain))) plain += 8;
    for (std::size_t i = plain; i < bytes.size(); ++i) {
        const char c = bytes[i];
        const auto b = static_cast<unsigned char>(c);
        if (b >= 0x80) {
            if (const std::size_t n = Utf8SequenceLength(bytes.substr(i)); n > 0) {
                // The loop's own ++i steps over the last byte of the sequence.
                i += n - 1;
                continue;
            }
            out.append(bytes.substr(copied, i - copied));
            copied = i + 1;
            AppendHexEscape(out, "\\udc%02x", b);
            continue;
        }
        if (c != '\\' && b >= 0x20 && b != 0x7f) continue;
        out.append(bytes.substr(copied, i - copied));
        copied = i + 1;
        if (c == '\\')
            out += "\\\\";
        else if (c == '\t')
            out += "\\t";
        else if (c == '\n')
            out += "\\n";
        else if (c == '\r')
            out += "\\r";
        else
            AppendHexEscape(out, "\\x%02x", b);
    }
    // For a field without escapes this is the only append, and it takes the whole field.
    out.append(bytes.substr(copied));
}

std::string VisibleText(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size());
    while (!utf8.empty()) {
        // Only the pair passes as a line break; a lone CR or LF falls through and is shown as its
        // picture.
        if (utf8.starts_with("\r\n")) {
            out += "\r\n";
            utf8.remove_prefix(2);
            continue;
        }
        const std::size_t n = Utf8SequenceLength(utf8);
        if (n == 0) {
            out += "\xef\xbf\xbd";  // not UTF-8: U+FFFD
            utf8.remove_prefix(1);
            continue;
        }
        const std::string_view sequence = utf8.substr(0, n);
        utf8.remove_prefix(n);
        const char32_t c = CodePoint(sequence);
        if (c == '\t' || !IsControl(c)) {
            out += sequence;
        } else if (c < 0x20) {
            out += "\xe2\x90";  // U+2400 + c: the control pictures
            // c is below 0x20, so the last byte stays within 0x80 to 0x9f: ESC, 0x1b, gives E2 90
            // 9B, which is U+241B.
            out += static_cast<char>(0x80 + c);
        } else if (c == 0x7f) {
            out += "\xe2\x90\xa1";  // U+2421 SYMBOL FOR DELETE
        } else {
            out += "\xef\xbf\xbd";
        }
    }
    return out;
}

}  // namespace scrivette::cli
