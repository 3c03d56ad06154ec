/*
 * Cuts a mailbox text into its mails and undoes the quoting of a single mail. SplitMails copies
 * nothing: its views point into the caller's text, which must outlive them. Unquote is a separate
 * step because dropping bytes needs a string of its own.
 */
#include "support/Mbox.h"

#include <algorithm>

namespace scrivette::mbox {

namespace {

bool IsSeparator(std::string_view text, std::size_t lineStart) {
    return text.substr(lineStart).starts_with("From ");
}

// The mail without the one empty line that precedes the next separator.
std::string_view WithoutClosingBlank(std::string_view mail) {
    // Only the empty line goes, the break of the last text line stays: "a\r\n\r\n" becomes
    // "a\r\n".
    if (mail.ends_with("\r\n\r\n")) return mail.substr(0, mail.size() - 2);
    if (mail.ends_with("\n\n")) return mail.substr(0, mail.size() - 1);
    if (mail == "\n" || mail == "\r\n") return {};
    return mail;
}

bool OnlyBlanks(std::string_view text) {
    return std::all_of(text.begin(), text.end(),
                       [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; });
}

}  // namespace

std::vector<std::string_view> SplitMails(std::string_view mbox) {
    std::vector<std::string_view> mails;
    std::size_t mailStart = 0;
    bool inMail = false;  // after a separator: even an empty mail counts
    auto close = [&](std::size_t end) {
        const std::string_view mail = mbox.substr(mailStart, end - mailStart);
        if (inMail || !OnlyBlanks(mail)) mails.push_back(WithoutClosingBlank(mail));
    };
    for (std::size_t pos = 0; pos < mbox.size();) {
        const std::size_t next = mbox.find('\n', pos);
        const std::size_t lineEnd = next == std::string_view::npos ? mbox.size() : next + 1;
        if (IsSeparator(mbox, pos)) {
            // The mail before this separator ends where the separator line starts, so it is closed
            // before mailStart moves on.
            close(pos);
            mailStart = lineEnd;
            inMail = true;
        }
        pos = lineEnd;
    }
    // No separator follows the last mail. An empty or blank file without a separator adds nothing
    // here.
    close(mbox.size());
    return mails;
}

std::string Unquote(std::string_view mail) {
    std::string out;
    out.reserve(mail.size());
    for (std::size_t pos = 0; pos < mail.size();) {
        const std::size_t next = mail.find('\n', pos);
        const std::size_t lineEnd = next == std::string_view::npos ? mail.size() : next + 1;
        const std::string_view line = mail.substr(pos, lineEnd - pos);
        // For ">>From x" this is 2, and one ">" is dropped to leave ">From x". It is 0 for an
        // unquoted line and npos for one of nothing but ">".
        const std::size_t quotes = line.find_first_not_of('>');
        const bool quoted = quotes != 0 && quotes != std::string_view::npos &&
                            line.substr(quotes).starts_with("From ");
        out += quoted ? line.substr(1) : line;
        pos = lineEnd;
    }
    return out;
}

}  // namespace scrivette::mbox
