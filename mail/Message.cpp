#include "mail/Message.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdio>
#include <mutex>
#include <optional>

#include "mail/Charset.h"
#include "mail/Flowed.h"
#include "mail/Gmime.h"
#include "mail/Html.h"
#include "support/Errors.h"

namespace scrivette::mail {

void StartGmime() {
    static std::once_flag started;
    std::call_once(started, [] { g_mime_init(); });
}

namespace {

struct CharFree {
    void operator()(char* text) const { g_free(text); }
};
using GString = std::unique_ptr<char, CharFree>;

std::string Take(char* text) {
    const GString owned(text);
    return owned ? std::string(owned.get()) : std::string();
}

bool EqualsNoCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

// The value as one line: a fold's line break goes, the white space behind
// it stays; blanks at both ends go.
std::string Unfolded(std::string_view value) {
    std::string line;
    line.reserve(value.size());
    for (char c : value)
        if (c != '\r' && c != '\n') line += c;
    const std::size_t first = line.find_first_not_of(" \t");
    if (first == std::string::npos) return {};
    line.erase(0, first);
    line.erase(line.find_last_not_of(" \t") + 1);
    return line;
}

struct EncodedWord {
    std::size_t start = 0;
    std::size_t end = 0;  // behind its "?="
    std::string charset;  // as iconv names it
    std::string bytes;    // the payload decoded
};

std::string DecodeQ(std::string_view payload) {
    std::string bytes;
    for (std::size_t i = 0; i < payload.size(); ++i) {
        const char c = payload[i];
        if (c == '_') {
            bytes += ' ';
        } else if (c == '=' && i + 2 < payload.size() &&
                   std::isxdigit(static_cast<unsigned char>(payload[i + 1])) &&
                   std::isxdigit(static_cast<unsigned char>(payload[i + 2]))) {
            bytes +=
                static_cast<char>(std::stoi(std::string(payload.substr(i + 1, 2)), nullptr, 16));
            i += 2;
        } else {
            bytes += c;
        }
    }
    return bytes;
}

std::string DecodeB(std::string_view payload) {
    std::string text(payload);
    gsize length = 0;
    const std::unique_ptr<guchar, void (*)(gpointer)> bytes(g_base64_decode(text.c_str(), &length),
                                                            g_free);
    return bytes ? std::string(reinterpret_cast<const char*>(bytes.get()), length) : std::string();
}

// The encoded word that starts at pos ("=?charset?B|Q?payload?="), if one does.
std::optional<EncodedWord> WordAt(std::string_view value, std::size_t pos) {
    if (value.substr(pos, 2) != "=?") return std::nullopt;
    const std::size_t labelEnd = value.find('?', pos + 2);
    if (labelEnd == std::string_view::npos || labelEnd + 2 >= value.size() ||
        value[labelEnd + 2] != '?')
        return std::nullopt;
    const char encoding =
        static_cast<char>(std::toupper(static_cast<unsigned char>(value[labelEnd + 1])));
    const std::size_t payloadEnd = value.find("?=", labelEnd + 3);
    if ((encoding != 'B' && encoding != 'Q') || payloadEnd == std::string_view::npos)
        return std::nullopt;
    const std::string_view label = value.substr(pos + 2, labelEnd - pos - 2);
    const std::string_view payload = value.substr(labelEnd + 3, payloadEnd - labelEnd - 3);
    if (label.empty() || label.size() > 64 ||
        label.find_first_of(" \t") != std::string_view::npos ||
        payload.find_first_of(" \t") != std::string_view::npos)
        return std::nullopt;
    return EncodedWord{pos, payloadEnd + 2, IconvCharset(label),
                       encoding == 'B' ? DecodeB(payload) : DecodeQ(payload)};
}

// The value with each run of adjacent encoded words of one charset made one
// word (a writer may split a character between two words, and GMime joins
// padded base64 words wrongly), under the charset name iconv knows.
std::string JoinedEncodedWords(std::string_view value) {
    std::string out;
    out.reserve(value.size());
    std::size_t pos = 0;
    while (pos < value.size()) {
        std::optional<EncodedWord> word = WordAt(value, pos);
        if (!word) {
            out += value[pos++];
            continue;
        }
        std::string bytes = std::move(word->bytes);
        std::size_t end = word->end;
        for (;;) {
            const std::size_t next = value.find_first_not_of(" \t", end);
            if (next == std::string_view::npos) break;
            std::optional<EncodedWord> following = WordAt(value, next);
            if (!following || following->charset != word->charset) break;
            bytes += following->bytes;
            end = following->end;
        }
        const std::unique_ptr<gchar, void (*)(gpointer)> encoded(
            g_base64_encode(reinterpret_cast<const guchar*>(bytes.data()), bytes.size()), g_free);
        out += "=?" + word->charset + "?B?" + encoded.get() + "?=";
        pos = end;
        // Blanks between this run and a word of another charset go too.
        const std::size_t next = value.find_first_not_of(" \t", pos);
        if (next != std::string_view::npos && next != pos && WordAt(value, next)) pos = next;
    }
    return out;
}

// A raw value with its 8-bit bytes decoded, ready for GMime's decoding of
// encoded words (which reads 8-bit text as UTF-8).
std::string RawValueAsUtf8(std::string_view raw) {
    std::string value = JoinedEncodedWords(Unfolded(raw));
    if (IsPlainAscii(value)) return value;
    return DetectedToUtf8(value);
}

GMimeParserOptions* Options() {
    static GMimeParserOptions* const options = [] {
        StartGmime();
        GMimeParserOptions* made = g_mime_parser_options_new();
        g_mime_parser_options_set_rfc2047_compliance_mode(made, GMIME_RFC_COMPLIANCE_LOOSE);
        g_mime_parser_options_set_address_compliance_mode(made, GMIME_RFC_COMPLIANCE_LOOSE);
        g_mime_parser_options_set_parameter_compliance_mode(made, GMIME_RFC_COMPLIANCE_LOOSE);
        g_mime_parser_options_set_allow_addresses_without_domain(made, TRUE);
        return made;
    }();
    return options;
}

std::string DecodeText(const std::string& utf8) {
    return Take(g_mime_utils_header_decode_text(Options(), utf8.c_str()));
}

std::string DecodedAddresses(std::string_view raw) {
    const std::string value = RawValueAsUtf8(raw);
    const GObjectPtr<InternetAddressList> list(
        internet_address_list_parse(Options(), value.c_str()));
    if (!list || internet_address_list_length(list.get()) == 0) return DecodeText(value);
    return Take(internet_address_list_to_string(list.get(), nullptr, FALSE));
}

constexpr std::array<const char*, 7> kWeekdays{"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};
constexpr std::array<const char*, 12> kMonths{"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                              "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// The raw value of the object's first field of that name; nullptr when it
// has none.
const char* RawField(GMimeObject* object, std::string_view name) {
    GMimeHeaderList* headers = g_mime_object_get_header_list(object);
    const std::string key(name);
    GMimeHeader* header = g_mime_header_list_get_header(headers, key.c_str());
    return header ? g_mime_header_get_raw_value(header) : nullptr;
}

void DisplayedFields(GMimeObject* message, std::string& out) {
    for (std::string_view name : kDisplayedFields) {
        const char* raw = RawField(message, name);
        std::string value;
        if (!raw && name == "Date") {
            // No date of its own: a mail client shows when it arrived, the
            // time stamp of the topmost Received field.
            const char* received = RawField(message, "Received");
            const std::string_view trace = received ? received : "";
            const std::size_t semicolon = trace.rfind(';');
            if (semicolon == std::string_view::npos) continue;
            value = DisplayedDate(trace.substr(semicolon + 1));
            if (value.empty()) continue;
        } else if (!raw) {
            continue;
        } else if (name == "Date") {
            value = DisplayedDate(raw);
            if (value.empty()) value = DecodedHeaderText(raw);
        } else if (name == "Subject") {
            value = DecodedHeaderText(raw);
        } else {
            value = DecodedAddresses(raw);
        }
        // One line a field: a line break or other control character that
        // an encoded word decodes to shows as a space.
        std::replace_if(
            value.begin(), value.end(),
            [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7f; }, ' ');
        out.append(name);
        out += ": ";
        out += value;
        out += '\n';
    }
    out += '\n';
}

std::string Lower(const char* text) {
    std::string lower = text ? text : "";
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return lower;
}

bool IsAttachment(GMimeObject* object) {
    const char* disposition = g_mime_object_get_disposition(object);
    return disposition && EqualsNoCase(disposition, "attachment");
}

bool IsType(GMimeObject* object, const char* type, const char* subtype) {
    GMimeContentType* contentType = g_mime_object_get_content_type(object);
    return contentType && g_mime_content_type_is_type(contentType, type, subtype);
}

// A Content-Type without a subtype ("text"): RFC 2045 reads a type that
// cannot be parsed as text/plain, where GMime takes it as an octet stream.
bool HasInvalidType(GMimeObject* object) {
    const char* raw = RawField(object, "Content-Type");
    if (!raw) return false;
    const std::string_view value = raw;
    const std::size_t slash = value.find('/');
    const std::size_t semicolon = value.find(';');
    return slash == std::string_view::npos ||
           (semicolon != std::string_view::npos && semicolon < slash);
}

// CR LF and lone CR as LF; the text ends in a line break unless empty.
std::string LfLines(std::string text) {
    std::string out;
    out.reserve(text.size() + 1);
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r') {
            out += '\n';
            if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
        } else {
            out += text[i];
        }
    }
    if (!out.empty() && out.back() != '\n') out += '\n';
    return out;
}

// The part's content, its transfer encoding undone.
std::string PartBytes(GMimePart* part) {
    GMimeDataWrapper* content = g_mime_part_get_content(part);
    if (!content) return {};
    const GObjectPtr<GMimeStream> memory(g_mime_stream_mem_new());
    g_mime_data_wrapper_write_to_stream(content, memory.get());
    GByteArray* bytes = g_mime_stream_mem_get_byte_array(GMIME_STREAM_MEM(memory.get()));
    if (!bytes || bytes->len == 0) return {};
    return std::string(reinterpret_cast<const char*>(bytes->data), bytes->len);
}

class BodyWriter {
public:
    explicit BodyWriter(std::string& out) : out_(out), bodyStart_(out.size()) {}

    void Object(GMimeObject* object, int depth) {
        if (depth > kMaxNesting)
            throw ConvertError("Message parts nested deeper than " + std::to_string(kMaxNesting) +
                               " levels");
        if (GMIME_IS_MESSAGE_PART(object)) {
            Forwarded(GMIME_MESSAGE_PART(object), depth);
        } else if (GMIME_IS_MULTIPART_ENCRYPTED(object)) {
            return;  // nothing a reader sees without the key
        } else if (GMIME_IS_MULTIPART_SIGNED(object)) {
            GMimeObject* signedPart = g_mime_multipart_get_part(GMIME_MULTIPART(object), 0);
            if (signedPart) Object(signedPart, depth + 1);
        } else if (GMIME_IS_MULTIPART(object)) {
            Multipart(GMIME_MULTIPART(object), depth);
        } else if (GMIME_IS_PART(object)) {
            Leaf(GMIME_PART(object));
        }
    }

    void Message(GMimeMessage* message, int depth) {
        GMimeObject* body = g_mime_message_get_mime_part(message);
        if (body) Object(body, depth + 1);
    }

private:
    void Forwarded(GMimeMessagePart* part, int depth) {
        GMimeMessage* message = g_mime_message_part_get_message(part);
        if (!message) return;
        std::string text = std::string(kForwardedSeparator) + "\n";
        DisplayedFields(GMIME_OBJECT(message), text);
        Append(text);
        Message(message, depth);
    }

    void Multipart(GMimeMultipart* multipart, int depth) {
        GMimeObject* object = GMIME_OBJECT(multipart);
        const int count = g_mime_multipart_get_count(multipart);
        if (IsType(object, "multipart", "alternative")) {
            if (GMimeObject* chosen = Alternative(multipart)) Object(chosen, depth + 1);
            return;
        }
        if (IsType(object, "multipart", "related")) {
            GMimeObject* root = nullptr;
            if (const char* start = g_mime_object_get_content_type_parameter(object, "start")) {
                std::string id = start;
                if (id.starts_with('<') && id.ends_with('>')) id = id.substr(1, id.size() - 2);
                root = g_mime_multipart_get_subpart_from_content_id(multipart, id.c_str());
            }
            if (!root && count > 0) root = g_mime_multipart_get_part(multipart, 0);
            if (root) Object(root, depth + 1);
            return;
        }
        for (int i = 0; i < count; ++i) {
            GMimeObject* child = g_mime_multipart_get_part(multipart, i);
            if (IsAttachment(child) && !GMIME_IS_MESSAGE_PART(child)) continue;
            Object(child, depth + 1);
        }
    }

    // The part of an alternative a reader sees: the plain text, else the
    // HTML, else the first part that holds either.
    static GMimeObject* Alternative(GMimeMultipart* multipart) {
        const int count = g_mime_multipart_get_count(multipart);
        GMimeObject* html = nullptr;
        GMimeObject* nested = nullptr;
        for (int i = 0; i < count; ++i) {
            GMimeObject* child = g_mime_multipart_get_part(multipart, i);
            if (IsAttachment(child)) continue;
            if (IsType(child, "text", "plain")) return child;
            if (!html && IsType(child, "text", "html")) html = child;
            if (!nested && GMIME_IS_MULTIPART(child)) nested = child;
        }
        return html ? html : nested;
    }

    void Leaf(GMimePart* part) {
        GMimeObject* object = GMIME_OBJECT(part);
        if (IsAttachment(object)) return;
        // Any text but HTML is shown as plain text, as mail clients show an
        // inline text/enriched or a type without a subtype.
        const bool html = IsType(object, "text", "html");
        if (!IsType(object, "text", "*") && !HasInvalidType(object)) return;
        const char* charset = g_mime_object_get_content_type_parameter(object, "charset");
        std::string text = ToUtf8(PartBytes(part), charset ? charset : "");
        if (html) {
            text = HtmlToText(text);
        } else if (Lower(g_mime_object_get_content_type_parameter(object, "format")) == "flowed") {
            const bool delSp =
                Lower(g_mime_object_get_content_type_parameter(object, "delsp")) == "yes";
            text = UndoFlowed(text, delSp);
        }
        Append(LfLines(std::move(text)));
    }

    // A part's text after the ones before it, an empty line between two
    // parts' texts.
    void Append(const std::string& text) {
        if (text.empty()) return;
        if (out_.size() > bodyStart_ && !out_.ends_with("\n\n")) {
            if (!out_.ends_with('\n')) out_ += '\n';
            out_ += '\n';
        }
        out_ += text;
    }

    std::string& out_;
    std::size_t bodyStart_;  // where the body starts: no empty line before its first part
};

bool IsFieldLine(std::string_view line) {
    const std::size_t colon = line.find(':');
    if (colon == 0 || colon == std::string_view::npos) return false;
    return std::all_of(line.begin(), line.begin() + static_cast<std::ptrdiff_t>(colon),
                       [](char c) { return c > ' ' && c < 0x7f; });
}

// The message with its header block closed where a reader sees it end: at
// the first line that is neither a field nor a field's continuation (a
// writer that left out the empty line, a text without any header), and
// without a mailbox's "From " line in front of it.
std::string WithHeaderEnd(std::string_view message) {
    if (message.starts_with("From ")) {
        const std::size_t end = message.find('\n');
        message.remove_prefix(end == std::string_view::npos ? message.size() : end + 1);
    }
    std::size_t pos = 0;
    while (pos < message.size()) {
        std::size_t end = message.find('\n', pos);
        if (end == std::string_view::npos) end = message.size();
        std::string_view line = message.substr(pos, end - pos);
        if (line.ends_with('\r')) line.remove_suffix(1);
        if (line.empty()) return std::string(message);  // the header block ends as it should
        const bool continuation = pos > 0 && (line.front() == ' ' || line.front() == '\t');
        if (!continuation && !IsFieldLine(line)) break;
        pos = end + 1;
    }
    std::string closed(message.substr(0, std::min(pos, message.size())));
    closed += '\n';
    closed.append(message.substr(std::min(pos, message.size())));
    return closed;
}

}  // namespace

std::string DecodedHeaderText(std::string_view value) { return DecodeText(RawValueAsUtf8(value)); }

std::string DisplayedDate(std::string_view value) {
    StartGmime();
    const std::string text = Unfolded(value);
    GDateTime* read = g_mime_utils_header_decode_date(text.c_str());
    if (!read) return {};
    // A two-digit year is 19xx from 50 on, else 20xx, as RFC 5322 reads it
    // (a three-digit year adds 1900), where GMime has not done so.
    const int written = g_date_time_get_year(read);
    const int years = written < 50 ? 2000 : written < 1000 ? 1900 : 0;
    GDateTime* parsed = read;
    if (years != 0) {
        parsed = g_date_time_add_years(read, years);
        g_date_time_unref(read);
        if (!parsed) return {};
    }
    const std::unique_ptr<GDateTime, void (*)(GDateTime*)> date(parsed, g_date_time_unref);
    const int year = g_date_time_get_year(parsed);
    const GTimeSpan offset = g_date_time_get_utc_offset(parsed) / G_TIME_SPAN_MINUTE;
    const long minutes = offset < 0 ? -offset : offset;
    std::array<char, 64> line{};
    std::snprintf(line.data(), line.size(), "%s, %d %s %d %02d:%02d:%02d %c%02ld%02ld",
                  kWeekdays[static_cast<std::size_t>(g_date_time_get_day_of_week(parsed) - 1)],
                  g_date_time_get_day_of_month(parsed),
                  kMonths[static_cast<std::size_t>(g_date_time_get_month(parsed) - 1)], year,
                  g_date_time_get_hour(parsed), g_date_time_get_minute(parsed),
                  g_date_time_get_second(parsed), offset < 0 ? '-' : '+', minutes / 60,
                  minutes % 60);
    return line.data();
}

std::string MessageText(std::string_view message) {
    StartGmime();
    const std::string closed = WithHeaderEnd(message);
    const GObjectPtr<GMimeStream> stream(
        g_mime_stream_mem_new_with_buffer(closed.data(), closed.size()));
    const GObjectPtr<GMimeParser> parser(g_mime_parser_new_with_stream(stream.get()));
    g_mime_parser_set_format(parser.get(), GMIME_FORMAT_MESSAGE);
    const GObjectPtr<GMimeMessage> parsed(g_mime_parser_construct_message(parser.get(), Options()));
    if (!parsed) return DetectedToUtf8(message);
    std::string out;
    DisplayedFields(GMIME_OBJECT(parsed.get()), out);
    BodyWriter(out).Message(parsed.get(), 0);
    return out;
}

}  // namespace scrivette::mail
