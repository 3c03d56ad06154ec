/*
 * Turns a raw mail into readable text: the header fields with their encoded words decoded, then
 * the text part of the body. MessageText drives it: ParseEntity parts headers from body,
 * FindTextPart walks nested multiparts, DecodeTransfer undoes base64 or quoted-printable, and
 * CharsetToUtf8 converts the bytes. ISO-2022-JP and EUC-JP take two steps, first to Shift_JIS here
 * and then to UTF-8 in the cp932 codec. Field names and bodies are views into the caller's
 * message, which must outlive them. Malformed input is not reported but skipped, kept as it stands
 * or replaced by kGeta.
 */
#include "support/Mime.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <vector>

#include "codec/Cp932.h"

namespace scrivette::mime {

namespace {

// Maps ASCII letters only and ignores the locale, so bytes from 0x80 up compare as they are.
char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool EqualsNoCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                              [](char x, char y) { return Lower(x) == Lower(y); });
}

std::string_view Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    // CR is dropped at the back only; a line feed is not treated as a blank at either end.
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
        s.remove_suffix(1);
    return s;
}

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

int Base64Value(char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
}

// ---- Japanese codings to Shift_JIS, then to UTF-8 through the CP932 codec ----

// 〓 for JIS X 0212, which CP932 lacks, and for a broken character.
constexpr std::string_view kGeta = cp932::kGeta;

void AppendJisAsSjis(std::string& out, unsigned char j1, unsigned char j2) {
    if (j1 < 0x21 || j1 > 0x7e || j2 < 0x21 || j2 > 0x7e) {
        out += kGeta;
        return;
    }
    // Two JIS rows share one lead byte. Row 0x24 with 0x22 gives 0x12 + 0x70 = 0x82 and 0x22 +
    // 0x7e = 0xa0. Rows above 0x5e add 0xb0 instead, which jumps from 0x9f to 0xe0 over the
    // single-byte katakana.
    const int s1 = ((j1 + 1) >> 1) + (j1 <= 0x5e ? 0x70 : 0xb0);
    // An odd row takes the lower half of the trail bytes, an even one the upper. The step from
    // 0x1f to 0x20 at 0x60 skips 0x7f, which is no trail byte: 0x5f gives 0x7e, 0x60 gives 0x80.
    const int s2 = j2 + ((j1 & 1) ? (j2 >= 0x60 ? 0x20 : 0x1f) : 0x7e);
    out += static_cast<char>(s1);
    out += static_cast<char>(s2);
}

// Walks the text with the character set of the last escape as its state. Escapes and shift bytes
// change that state and are not written out.
std::string Iso2022JpToSjis(std::string_view in) {
    enum class Set { Ascii, Jis0208, Kana, Jis0212 } set = Set::Ascii;
    bool shiftOut = false;  // SO/SI: katakana in a 7-bit text
    std::string out;
    out.reserve(in.size());
    for (std::size_t i = 0; i < in.size();) {
        const auto c = static_cast<unsigned char>(in[i]);
        const std::string_view rest = in.substr(i);
        if (c == 0x1b) {
            // No sequence here is the beginning of another, so their order does not matter. An
            // escape not in the table falls through, and its bytes are handled like other text.
            const std::pair<std::string_view, Set> escapes[] = {
                {"\x1b(B", Set::Ascii},    {"\x1b(J", Set::Ascii},        {"\x1b$@", Set::Jis0208},
                {"\x1b$B", Set::Jis0208},  {"\x1b(I", Set::Kana},         {"\x1b$(D", Set::Jis0212},
                {"\x1b$(B", Set::Jis0208}, {"\x1b&@\x1b$B", Set::Jis0208}};
            const auto* found =
                std::find_if(std::begin(escapes), std::end(escapes),
                             [&](const auto& e) { return rest.starts_with(e.first); });
            if (found != std::end(escapes)) {
                set = found->second;
                i += found->first.size();
                continue;
            }
        }
        if (c == 0x0e || c == 0x0f) {
            shiftOut = c == 0x0e;
            ++i;
            continue;
        }
        if (c == '\r' || c == '\n') set = Set::Ascii;  // a line never carries a shift over
        const bool twoByte = set == Set::Jis0208 || set == Set::Jis0212;
        // Blanks and control bytes are not half of a pair even in a two-byte set; they are copied
        // singly below.
        if (twoByte && c > 0x20 && c < 0x7f) {
            // A first byte with nothing behind it becomes one mark and ends the text.
            if (i + 1 >= in.size()) {
                out += kGeta;
                break;
            }
            if (set == Set::Jis0212)
                out += kGeta;
            else
                AppendJisAsSjis(out, c, static_cast<unsigned char>(in[i + 1]));
            i += 2;
            continue;
        }
        // Shift_JIS holds these katakana as single bytes 0x80 higher: 0x31 becomes 0xb1.
        if ((set == Set::Kana || shiftOut) && c >= 0x21 && c <= 0x5f)
            out += static_cast<char>(c + 0x80);
        else
            out += static_cast<char>(c);
        ++i;
    }
    return out;
}

std::string EucJpToSjis(std::string_view in) {
    std::string out;
    out.reserve(in.size());
    for (std::size_t i = 0; i < in.size();) {
        const auto c = static_cast<unsigned char>(in[i]);
        // Past the end this gives 0, which fails the range tests below, so a character cut off at
        // the end lands in the last branch without a read beyond the text.
        const auto next = [&](std::size_t k) {
            return i + k < in.size() ? static_cast<unsigned char>(in[i + k]) : 0;
        };
        if (c < 0x80) {
            out += static_cast<char>(c);
            ++i;
        } else if (c == 0x8e && next(1) >= 0xa1 && next(1) <= 0xdf) {
            // The katakana byte is the same in Shift_JIS; only its 0x8e prefix is dropped.
            out += static_cast<char>(next(1));
            i += 2;
        } else if (c == 0x8f && next(1) >= 0xa1 && next(2) >= 0xa1) {
            out += kGeta;
            i += 3;
        } else if (c >= 0xa1 && c <= 0xfe && next(1) >= 0xa1 && next(1) <= 0xfe) {
            // Clearing the high bits gives the JIS pair: 0xa4 0xa2 becomes 0x24 0x22.
            AppendJisAsSjis(out, static_cast<unsigned char>(c - 0x80),
                            static_cast<unsigned char>(next(1) - 0x80));
            i += 2;
        } else {
            // Just one byte is given up, so a valid character right behind it is still decoded.
            out += kGeta;
            ++i;
        }
    }
    return out;
}

// Writes at most three bytes, so c must be below 0x10000. The Latin-1 caller stays below 0x100:
// 0xe9 becomes 0xc3 0xa9.
void AppendCodePoint(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xc0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3f));
    } else {
        out += static_cast<char>(0xe0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3f));
        out += static_cast<char>(0x80 | (c & 0x3f));
    }
}

std::string Latin1ToUtf8(std::string_view in) {
    std::string out;
    out.reserve(in.size());
    // Without the cast a byte from 0x80 up would be negative where char is signed, and turn into a
    // huge code point.
    for (const char c : in) AppendCodePoint(out, static_cast<unsigned char>(c));
    return out;
}

enum class Charset { Utf8, Ascii, Iso2022Jp, EucJp, ShiftJis, Latin1, Unknown };

Charset CharsetOf(std::string_view name) {
    name = Trim(name);
    if (const auto star = name.find('*'); star != std::string_view::npos)  // RFC 2231 language
        name = name.substr(0, star);
    const std::pair<std::string_view, Charset> names[] = {
        {"utf-8", Charset::Utf8},
        {"utf8", Charset::Utf8},
        {"us-ascii", Charset::Ascii},
        {"ascii", Charset::Ascii},
        {"", Charset::Ascii},
        {"iso-2022-jp", Charset::Iso2022Jp},
        {"iso-2022-jp-1", Charset::Iso2022Jp},
        {"iso-2022-jp-2", Charset::Iso2022Jp},
        {"csiso2022jp", Charset::Iso2022Jp},
        {"euc-jp", Charset::EucJp},
        {"x-euc-jp", Charset::EucJp},
        {"eucjp", Charset::EucJp},
        {"shift_jis", Charset::ShiftJis},
        {"shift-jis", Charset::ShiftJis},
        {"sjis", Charset::ShiftJis},
        {"x-sjis", Charset::ShiftJis},
        {"cp932", Charset::ShiftJis},
        {"windows-31j", Charset::ShiftJis},
        {"ms_kanji", Charset::ShiftJis},
        {"iso-8859-1", Charset::Latin1},
        {"latin1", Charset::Latin1},
    };
    for (const auto& [known, charset] : names)
        if (EqualsNoCase(name, known)) return charset;
    // CharsetToUtf8 then returns the bytes unchanged, and EncodedWord leaves the word as it was
    // written.
    return Charset::Unknown;
}

// ---- The message's structure ----

struct Field {
    std::string_view name;
    // A string and not a view, because a folded value is joined from pieces that do not touch in
    // the message.
    std::string value;  // unfolded, not yet decoded
};

struct Entity {
    std::vector<Field> fields;
    std::string_view body;
};

// The next line of text at pos, without its break; pos moves past the break.
std::optional<std::string_view> NextLine(std::string_view text, std::size_t& pos) {
    // Text that ends in a break yields no empty line after it: "a\n" gives "a" and then nullopt.
    if (pos >= text.size()) return std::nullopt;
    const std::size_t end = text.find('\n', pos);
    std::string_view line = text.substr(pos, end == std::string_view::npos ? end : end - pos);
    pos = end == std::string_view::npos ? text.size() : end + 1;
    if (line.ends_with('\r')) line.remove_suffix(1);
    return line;
}

// Printable ASCII but the colon and the space (blanks before the colon are
// tolerated by the caller's trim).
bool IsFieldName(std::string_view name) {
    return !name.empty() && std::all_of(name.begin(), name.end(),
                                        [](char c) { return c > ' ' && c < 0x7f && c != ':'; });
}

Entity ParseEntity(std::string_view text) {
    Entity entity;
    std::size_t pos = 0;
    while (true) {
        const std::size_t lineStart = pos;
        const auto line = NextLine(text, pos);
        // NextLine has already moved pos past the empty line, so the body starts right behind it.
        // At the end of the text the body is empty.
        if (!line || line->empty()) break;
        // A line with a leading blank continues the field before it. Without such a field it goes
        // on to the name test below.
        if ((line->front() == ' ' || line->front() == '\t') && !entity.fields.empty()) {
            entity.fields.back().value += *line;  // unfolding removes the break only
            continue;
        }
        const std::size_t colon = line->find(':');
        if (colon == std::string_view::npos || !IsFieldName(Trim(line->substr(0, colon)))) {
            pos = lineStart;  // not a header: the body starts here
            break;
        }
        entity.fields.push_back(
            {Trim(line->substr(0, colon)), std::string(line->substr(colon + 1))});
    }
    entity.body = text.substr(std::min(pos, text.size()));
    return entity;
}

// The first field of that name wins. The pointer leads into entity.fields, so it lasts no longer
// than the entity; null means there is no such field.
const Field* FindField(const Entity& entity, std::string_view name) {
    for (const Field& field : entity.fields)
        if (EqualsNoCase(field.name, name)) return &field;
    return nullptr;
}

struct ContentType {
    std::string type = "text/plain";  // lower case
    std::string charset;
    std::string boundary;
};

std::string LowerCase(std::string_view s) {
    std::string out(s);
    std::transform(out.begin(), out.end(), out.begin(), Lower);
    return out;
}

// A parameter's value: a quoted string or a token up to the next ";".
std::string ParameterValue(std::string_view s) {
    s = Trim(s);
    if (!s.starts_with('"')) return std::string(Trim(s.substr(0, s.find(';'))));
    std::string value;
    for (std::size_t i = 1; i < s.size() && s[i] != '"'; ++i) {
        // The character after a backslash is taken literally, so an escaped quote does not end the
        // value. A missing closing quote lets the value run to the end.
        if (s[i] == '\\' && i + 1 < s.size()) ++i;
        value += s[i];
    }
    return value;
}

ContentType ContentTypeOf(const Entity& entity) {
    ContentType result;
    const Field* field = FindField(entity, "Content-Type");
    if (!field) return result;
    const std::string_view value = field->value;
    const std::string type = LowerCase(Trim(value.substr(0, value.find(';'))));
    // A type without a slash is malformed, and the text/plain default stays.
    if (type.find('/') != std::string::npos) result.type = type;
    for (std::size_t at = value.find(';'); at != std::string_view::npos;
         at = value.find(';', at + 1)) {
        // Runs to the end of the field, not to the next semicolon, so that a quoted boundary such
        // as "a;b" reaches ParameterValue whole. The semicolon inside it is visited later, and
        // what follows it there has no "=" and is passed over.
        std::string_view parameter = Trim(value.substr(at + 1));
        const std::size_t eq = parameter.find('=');
        if (eq == std::string_view::npos) continue;
        const std::string_view key = Trim(parameter.substr(0, eq));
        if (EqualsNoCase(key, "charset")) result.charset = ParameterValue(parameter.substr(eq + 1));
        if (EqualsNoCase(key, "boundary"))
            result.boundary = ParameterValue(parameter.substr(eq + 1));
    }
    return result;
}

std::string DecodeTransfer(const Entity& entity) {
    const Field* field = FindField(entity, "Content-Transfer-Encoding");
    const std::string_view encoding = field ? Trim(field->value) : std::string_view();
    if (EqualsNoCase(encoding, "base64")) return DecodeBase64(entity.body);
    if (EqualsNoCase(encoding, "quoted-printable")) return DecodeQuotedPrintable(entity.body);
    // No encoding, or one not handled here, leaves the body as it is.
    return std::string(entity.body);
}

// The parts of a multipart body: the texts between its boundary lines.
std::vector<std::string_view> SplitParts(std::string_view body, std::string_view boundary) {
    std::vector<std::string_view> parts;
    const std::string delimiter = "--" + std::string(boundary);
    // Empty until the first delimiter line, so text in front of the first part is dropped.
    std::optional<std::size_t> partStart;
    for (std::size_t pos = 0; pos < body.size();) {
        const std::size_t lineStart = pos;
        // The loop condition guarantees a line here, so the optional is never empty.
        const std::string_view line = *NextLine(body, pos);
        if (!line.starts_with(delimiter)) continue;
        const std::string_view tail = Trim(line.substr(delimiter.size()));
        // With boundary "abc" the line "--abcd" leaves the tail "d" and is ordinary text. This
        // keeps apart nested boundaries that begin alike.
        if (!tail.empty() && tail != "--") continue;
        if (partStart) {
            // The break before the delimiter belongs to the delimiter.
            std::size_t end = lineStart;
            if (end > *partStart && body[end - 1] == '\n') --end;
            if (end > *partStart && body[end - 1] == '\r') --end;
            parts.push_back(body.substr(*partStart, end - *partStart));
        }
        // Whatever follows the closing delimiter is ignored.
        if (tail == "--") return parts;
        // pos already stands behind the delimiter line, where the next part begins.
        partStart = pos;
    }
    if (partStart) parts.push_back(body.substr(*partStart));  // no closing delimiter
    return parts;
}

constexpr int kMaxDepth = 16;  // nested multiparts deeper than this are not searched

// The text part to show: the first text/plain, failing that the first text/*.
std::optional<Entity> FindTextPart(const Entity& entity, bool plainOnly, int depth) {
    const ContentType type = ContentTypeOf(entity);
    if (type.type.starts_with("multipart/")) {
        // Without a boundary there is nothing to split at. The depth limit bounds the recursion,
        // which a mail could otherwise drive as deep as it nests.
        if (type.boundary.empty() || depth >= kMaxDepth) return std::nullopt;
        for (const std::string_view part : SplitParts(entity.body, type.boundary))
            if (auto found = FindTextPart(ParseEntity(part), plainOnly, depth + 1)) return found;
        return std::nullopt;
    }
    // Returned by value, since the parsed part is a temporary of the caller's loop; its body still
    // points into the message.
    if (type.type == "text/plain" || (!plainOnly && type.type.starts_with("text/"))) return entity;
    return std::nullopt;
}

std::string BodyText(const Entity& message) {
    // Two passes over the whole tree, so that a text/plain part wins even when a text/html part
    // stands before it.
    std::optional<Entity> part = FindTextPart(message, true, 0);
    if (!part) part = FindTextPart(message, false, 0);
    if (!part) return {};
    return CharsetToUtf8(DecodeTransfer(*part), ContentTypeOf(*part).charset);
}

constexpr std::size_t kMaxEncodedWord = 1024;

// One encoded word at the start of s: its decoded UTF-8 and its length.
std::optional<std::pair<std::string, std::size_t>> EncodedWord(std::string_view s) {
    if (!s.starts_with("=?")) return std::nullopt;
    // Encoded words are short (75 bytes by the standard; mailers exceed
    // that a little): looking no further keeps a header of many "=?" linear.
    s = s.substr(0, kMaxEncodedWord);
    // In "=?utf-8?B?44GC?=" q1 is 7, the text starts at 10 and end is 14, so the word is 16 bytes
    // long.
    const std::size_t q1 = s.find('?', 2);
    if (q1 == std::string_view::npos || q1 + 2 >= s.size() || s[q1 + 2] != '?') return std::nullopt;
    // The search starts behind the "?" that opens the text. From that "?" itself, a Q text
    // beginning with "=E3" would already match "?=".
    const std::size_t end = s.find("?=", q1 + 3);
    if (end == std::string_view::npos) return std::nullopt;
    const std::string_view charset = s.substr(2, q1 - 2);
    const char encoding = Lower(s[q1 + 1]);
    const std::string_view text = s.substr(q1 + 3, end - q1 - 3);
    if ((encoding != 'b' && encoding != 'q') || !KnownCharset(charset) ||
        text.find_first_of(" \t") != std::string_view::npos)
        return std::nullopt;
    const std::string bytes =
        encoding == 'b' ? DecodeBase64(text) : DecodeQuotedPrintable(text, true);
    return std::pair{CharsetToUtf8(bytes, charset), end + 2};
}

}  // namespace

bool KnownCharset(std::string_view charset) { return CharsetOf(charset) != Charset::Unknown; }

std::string CharsetToUtf8(std::string_view bytes, std::string_view charset) {
    switch (CharsetOf(charset)) {
        case Charset::Utf8:
        case Charset::Ascii:
            break;  // as they are: a mislabelled mail is the module's to detect
        case Charset::Iso2022Jp:
            return cp932::ToUtf8(Iso2022JpToSjis(bytes));
        case Charset::EucJp:
            return cp932::ToUtf8(EucJpToSjis(bytes));
        case Charset::ShiftJis:
            return cp932::ToUtf8(bytes);
        case Charset::Latin1:
            return Latin1ToUtf8(bytes);
        case Charset::Unknown:
            break;
    }
    return std::string(bytes);
}

std::string DecodeBase64(std::string_view text) {
    std::string out;
    out.reserve(text.size() / 4 * 3);
    uint32_t bits = 0;
    int count = 0;
    for (const char c : text) {
        // Padding ends the data; anything behind it is ignored.
        if (c == '=') break;
        const int v = Base64Value(c);
        // Line breaks and other bytes outside the alphabet are skipped without disturbing the
        // group of four.
        if (v < 0) continue;
        bits = (bits << 6) | static_cast<uint32_t>(v);
        // Four values of six bits make 24 bits, written as three bytes from the top down.
        if (++count == 4) {
            out += static_cast<char>(bits >> 16);
            out += static_cast<char>(bits >> 8);
            out += static_cast<char>(bits);
            bits = 0;
            count = 0;
        }
    }
    // Two leftover characters carry 12 bits, one byte and four spare bits; three carry 18, two
    // bytes and two spare bits. "QUI=" gives "AB". A single leftover character has too few bits
    // for a byte and is dropped.
    if (count == 2) out += static_cast<char>(bits >> 4);
    if (count == 3) {
        out += static_cast<char>(bits >> 10);
        out += static_cast<char>(bits >> 2);
    }
    return out;
}

std::string DecodeQuotedPrintable(std::string_view text, bool headerQ) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (headerQ && c == '_') {
            // In a header word "_" stands for a space, as a real blank would make EncodedWord
            // reject it; in a body it stays an underscore.
            out += ' ';
        } else if (c == '=' && i + 2 < text.size() && HexValue(text[i + 1]) >= 0 &&
                   HexValue(text[i + 2]) >= 0) {
            // "=E3" gives 14 * 16 + 3 = 227. The loop's own step passes the "=", so only the two
            // digits are added to i.
            out += static_cast<char>(HexValue(text[i + 1]) * 16 + HexValue(text[i + 2]));
            i += 2;
        } else if (c == '=' && text.substr(i + 1).starts_with("\r\n")) {
            i += 2;  // soft line break
        } else if (c == '=' && text.substr(i + 1).starts_with("\n")) {
            i += 1;
        } else {
            out += c;  // a plain byte, or an "=" that starts no escape
        }
    }
    return out;
}

std::string DecodeHeaderValue(std::string_view value) {
    std::string out;
    out.reserve(value.size());
    std::size_t plainStart = 0;  // the text since the last encoded word
    bool afterWord = false;
    auto flushPlain = [&](std::size_t end, bool wordFollows) {
        std::string_view plain = value.substr(plainStart, end - plainStart);
        // Blanks between two encoded words only separate them, so a long text split over several
        // words joins up again. Blanks between a word and plain text are kept.
        if (afterWord && wordFollows && Trim(plain).empty()) return;  // between two words
        // Raw ISO-2022-JP in a header (an old mailer's habit) is decoded too.
        out += plain.find('\x1b') == std::string_view::npos ? std::string(plain)
                                                            : cp932::ToUtf8(Iso2022JpToSjis(plain));
    };
    for (std::size_t i = 0; i < value.size();) {
        // On failure the scan moves on by one byte, and the "=?" stays part of the plain text.
        const auto word = value[i] == '=' ? EncodedWord(value.substr(i)) : std::nullopt;
        if (!word) {
            ++i;
            continue;
        }
        // Must run before plainStart and afterWord change, since it writes the stretch they
        // describe.
        flushPlain(i, true);
        out += word->first;
        i += word->second;
        plainStart = i;
        afterWord = true;
    }
    // Writes what follows the last word, or the whole value when it holds none.
    flushPlain(value.size(), false);
    return out;
}

std::string MessageText(std::string_view message) {
    // A file saved from a mailbox may still begin with its "From " line.
    if (message.starts_with("From ")) {
        const std::size_t end = message.find('\n');
        message.remove_prefix(end == std::string_view::npos ? message.size() : end + 1);
    }
    const Entity entity = ParseEntity(message);
    std::string out;
    out.reserve(message.size());
    for (const Field& field : entity.fields) {
        out += field.name;
        out += ": ";
        // The trim removes the blank after the colon, which ParseEntity leaves in the value.
        out += DecodeHeaderValue(Trim(field.value));
        out += '\n';
    }
    // A text without header fields is all body and gets no empty line in front.
    if (!entity.fields.empty()) out += '\n';
    out += BodyText(entity);
    return out;
}

}  // namespace scrivette::mime
