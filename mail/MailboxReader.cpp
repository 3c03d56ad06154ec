/*
 * Splits a mailbox stream into mails, one for each call of Next, at the separator lines. Lines and
 * counted bytes come through one small buffer of pushed-back text that is read before the stream,
 * so a body length that proves wrong can be undone and the same bytes read again by line. The
 * separator that ends a mail is consumed with it, and a flag carries that fact to the next call.
 * Finished mails lose one closing blank line where needed and then their "From " quoting.
 */
#include "mail/MailboxReader.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <limits>
#include <vector>

#include "support/Errors.h"
#include "support/FileIO.h"

namespace scrivette::mail {

namespace {

constexpr std::array<std::string_view, 7> kWeekdays{"Mon", "Tue", "Wed", "Thu",
                                                    "Fri", "Sat", "Sun"};
constexpr std::array<std::string_view, 12> kMonths{"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                   "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

bool Digits(std::string_view token, std::size_t min, std::size_t max) {
    return token.size() >= min && token.size() <= max &&
           std::all_of(token.begin(), token.end(),
                       [](char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; });
}

// Checks the shape only: "9:05" and "09:05:33" pass, and so does "99:99".
bool IsTime(std::string_view token) {
    const std::size_t colon = token.find(':');
    if (colon == std::string_view::npos || !Digits(token.substr(0, colon), 1, 2)) return false;
    const std::string_view rest = token.substr(colon + 1);
    return Digits(rest, 2, 2) || (rest.size() == 5 && rest[2] == ':' &&
                                  Digits(rest.substr(0, 2), 2, 2) && Digits(rest.substr(3), 2, 2));
}

template <std::size_t N>
bool OneOf(std::string_view token, const std::array<std::string_view, N>& names) {
    // The match is exact, case included: "jan" is no month.
    return std::find(names.begin(), names.end(), token) != names.end();
}

std::vector<std::string_view> Tokens(std::string_view text) {
    std::vector<std::string_view> tokens;
    std::size_t pos = 0;
    while (pos < text.size()) {
        const std::size_t start = text.find_first_not_of(" \t", pos);
        if (start == std::string_view::npos) break;
        std::size_t end = text.find_first_of(" \t", start);
        if (end == std::string_view::npos) end = text.size();
        tokens.push_back(text.substr(start, end - start));
        pos = end;
    }
    return tokens;
}

bool StartsWithFrom(std::string_view line) {
    std::size_t quotes = 0;
    while (quotes < line.size() && line[quotes] == '>') ++quotes;
    // At least one mark is needed; a bare "From " line is not quoted.
    return quotes > 0 && line.substr(quotes).starts_with("From ");
}

bool IsBlank(std::string_view text) {
    return text.find_first_not_of(" \t\r\n") == std::string_view::npos;
}

// The value of the header block's Content-Length field, if it has one that
// is a number.
std::optional<std::size_t> ContentLength(std::string_view header) {
    constexpr std::string_view kName = "content-length:";
    for (std::size_t pos = 0; pos < header.size();) {
        std::size_t end = header.find('\n', pos);
        if (end == std::string_view::npos) end = header.size();
        const std::string_view line = header.substr(pos, end - pos);
        pos = end + 1;
        // Leaves out fields without a value and keeps the comparison below inside the line.
        if (line.size() <= kName.size()) continue;
        bool named = true;
        for (std::size_t i = 0; i < kName.size() && named; ++i)
            named = std::tolower(static_cast<unsigned char>(line[i])) == kName[i];
        if (!named) continue;
        std::string_view value = line.substr(kName.size());
        while (!value.empty() && (value.front() == ' ' || value.front() == '\t'))
            value.remove_prefix(1);
        while (!value.empty() && (value.back() == '\r' || value.back() == ' '))
            value.remove_suffix(1);
        // At most 15 digits, so the conversion cannot overflow and throw. The first field of this
        // name decides: if its value is no number, later ones are not looked at.
        if (!Digits(value, 1, 15)) return std::nullopt;
        return static_cast<std::size_t>(std::stoull(std::string(value)));
    }
    return std::nullopt;
}

// The mail without the one empty line that stands before the next separator.
void DropClosingBlank(std::string& mail) {
    // Only one line end goes: "a\n\n" becomes "a\n", and a mail that is just an empty line becomes
    // empty.
    if (mail.ends_with("\r\n\r\n") || mail == "\r\n") {
        mail.resize(mail.size() - 2);
    } else if (mail.ends_with("\n\n") || mail == "\n") {
        mail.pop_back();
    }
}

}  // namespace

MailboxReader::MailboxReader(const std::filesystem::path& file) : name_(file) {
    // The I/O layer's checks and reasons: a missing file, a folder, a device.
    { const ReadableFile checked(file); }
    file_ = std::make_unique<std::ifstream>(file, std::ios::binary);
    in_ = file_.get();
    // A stream need not set errno when opening fails, so an I/O error stands in for a missing
    // reason.
    if (!*file_) FailReading(file, errno != 0 ? errno : EIO);
}

// The stream stays the caller's and must outlive the reader. The name serves only for error
// reports.
MailboxReader::MailboxReader(std::istream& in) : name_("-"), in_(&in) {}

// "From x Mon Jan 2 03:04:05 2006" has its month at token 2 and its year at token 5. A body line
// such as "From here on" has no date and stays text.
bool MailboxReader::IsSeparator(std::string_view line) {
    if (!line.starts_with("From ")) return false;
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);
    const std::vector<std::string_view> tokens = Tokens(line.substr(5));
    // sender? weekday? month day time [zone] year: a month followed by a day
    // and a time, and a four-digit year behind the month.
    for (std::size_t m = 0; m + 2 < tokens.size(); ++m) {
        if (!OneOf(tokens[m], kMonths) || !Digits(tokens[m + 1], 1, 2) || !IsTime(tokens[m + 2]))
            continue;
        // A month in one of the first three places may follow anything; further back it needs a
        // weekday before it, so a long sentence is less easily taken for a separator.
        if (m > 0 && !OneOf(tokens[m - 1], kWeekdays) && m > 2) continue;
        // Up to two tokens, such as a zone, may stand between the time and the year.
        for (std::size_t y = m + 3; y < tokens.size() && y <= m + 5; ++y)
            if (Digits(tokens[y], 4, 4)) return true;
    }
    return false;
}

// Marks are removed only when some line starts with ">>From ", which shows that the writer quoted
// lines already quoted. Then ">From a" becomes "From a" and ">>From b" becomes ">From b". Without
// such a line a single mark may be the author's own, so the mail is returned unchanged.
std::string MailboxReader::Unquoted(std::string mail) {
    bool mboxrd = false;
    for (std::size_t pos = 0; pos < mail.size() && !mboxrd;) {
        std::size_t end = mail.find('\n', pos);
        if (end == std::string::npos) end = mail.size();
        const std::string_view line = std::string_view(mail).substr(pos, end - pos);
        mboxrd = line.starts_with(">>") && StartsWithFrom(line);
        pos = end + 1;
    }
    if (!mboxrd) return mail;
    std::string out;
    out.reserve(mail.size());
    for (std::size_t pos = 0; pos < mail.size();) {
        std::size_t end = mail.find('\n', pos);
        end = end == std::string::npos ? mail.size() : end + 1;
        const std::string_view line = std::string_view(mail).substr(pos, end - pos);
        out += StartsWithFrom(line) ? line.substr(1) : line;
        pos = end;
    }
    return out;
}

// The line keeps its line end, so an empty result can only mean the end of the input, never an
// empty line.
bool MailboxReader::ReadLine(std::string& line) {
    line.clear();
    if (pendingPos_ < pending_.size()) {
        const std::size_t end = pending_.find('\n', pendingPos_);
        if (end != std::string::npos) {
            line.assign(pending_, pendingPos_, end + 1 - pendingPos_);
            pendingPos_ = end + 1;
            return true;
        }
        // The pushed-back text stops in mid-line, so the stream supplies the rest: "ab" here and
        // "c\n" there give "abc\n".
        line.assign(pending_, pendingPos_);
        pending_.clear();
        pendingPos_ = 0;
    } else if (!pending_.empty()) {
        pending_.clear();
        pendingPos_ = 0;
    }
    std::string rest;
    errno = 0;  // the reason a failed read leaves
    if (std::getline(*in_, rest)) {
        line += rest;
        // getline drops the LF; reaching the end of the file means the last line had none, and
        // none is invented.
        if (!in_->eof()) line += '\n';
    }
    if (in_->bad()) FailReading(name_, errno != 0 ? errno : EIO);
    return !line.empty();
}

// Returns fewer bytes than asked only when the input ends first, which the caller has to check.
std::string MailboxReader::ReadBytes(std::size_t count) {
    std::string bytes;
    const std::size_t fromPending = std::min(count, pending_.size() - pendingPos_);
    bytes.assign(pending_, pendingPos_, fromPending);
    pendingPos_ += fromPending;
    if (bytes.size() < count) {
        // Reading in pieces lets memory grow with the data that arrives, not with the length a
        // header claims.
        std::array<char, 65536> buffer{};
        errno = 0;
        while (bytes.size() < count && *in_) {
            const std::size_t want = std::min(buffer.size(), count - bytes.size());
            in_->read(buffer.data(), static_cast<std::streamsize>(want));
            bytes.append(buffer.data(), static_cast<std::size_t>(in_->gcount()));
        }
        if (in_->bad()) FailReading(name_, errno != 0 ? errno : EIO);
    }
    return bytes;
}

void MailboxReader::PushBack(std::string_view text) {
    // The text goes in front of what is still unread, so it has to be the bytes read last, in
    // their order.
    pending_ = std::string(text) + pending_.substr(pendingPos_);
    pendingPos_ = 0;
}

// Takes the body that the Content-Length gives when a separator (or the end
// of the file) stands right behind it, perhaps after an empty line; else
// gives back what it read.
bool MailboxReader::TakeContentLength(std::string& mail, std::size_t length) {
    // With the body "Hello\n" before an empty line and a separator, a length of 6 fits. A length
    // of 5 leaves two line ends before the separator, so it is refused and all bytes go back.
    std::string body = ReadBytes(length);
    std::string after;
    std::string line;
    bool fits = body.size() == length;
    if (fits) {
        const bool more = ReadLine(line);
        after = line;
        if (more && (line == "\n" || line == "\r\n")) {
            if (ReadLine(line))
                after += line;
            else
                line.clear();
        }
        // An empty line here means the input ended, which closes a body as well as a separator
        // does.
        fits = line.empty() || IsSeparator(line);
    }
    if (!fits) {
        PushBack(body + after);
        return false;
    }
    // The empty line behind the body is not added, so the caller must not strip another.
    mail += body;
    if (!line.empty())
        atSeparator_ = true;
    else
        done_ = true;
    return true;
}

std::optional<std::string> MailboxReader::Next() {
    std::string line;
    while (!done_) {
        const bool first = !started_;
        started_ = true;
        // A further mail exists only if the last one ended at a separator.
        if (!first && !atSeparator_) return std::nullopt;
        const bool separated = atSeparator_;
        atSeparator_ = false;
        std::string mail;
        // Text before the first separator has no header of its own here, so no length is looked
        // for in it.
        bool inHeader = separated;
        bool ended = false;
        bool counted = false;  // the Content-Length gave the body's end
        while (!ended) {
            if (!ReadLine(line)) {
                done_ = true;
                break;
            }
            if (IsSeparator(line)) {
                atSeparator_ = true;
                ended = true;
                break;
            }
            // The separator line never gets this far, so it is not part of the mail.
            mail += line;
            if (inHeader && (line == "\n" || line == "\r\n")) {
                inHeader = false;
                const std::optional<std::size_t> length = ContentLength(mail);
                if (length && TakeContentLength(mail, *length)) ended = counted = true;
            }
        }
        // Only blank text before the first separator is skipped; other text there is returned as a
        // mail. Two separators in a row give an empty mail.
        if (!separated && IsBlank(mail)) continue;  // nothing before the first separator
        // A counted body ends where its length says, so blank lines at its end belong to it.
        if (!counted) DropClosingBlank(mail);
        return Unquoted(std::move(mail));
    }
    return std::nullopt;
}

}  // namespace scrivette::mail
