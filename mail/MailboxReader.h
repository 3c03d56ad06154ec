#pragma once
// The mails of a mailbox file (mbox), read as a stream: memory holds a fixed
// amount and the mail being read, whatever the mailbox's size.
//
// - A mail starts at a "From " line that has the form of a separator
//   ("From sender weekday month day time year", the weekday and a time
//   zone optional). A body line that starts with "From " without that form
//   (mutt and mboxcl2 writers leave such lines unquoted) stays in its mail.
// - A Content-Length field (mboxcl2) is honoured where it points at a
//   separator or at the end of the file; elsewhere the separators decide.
// - Quoting: both mboxo and mboxrd writers put ">" before a body line that
//   starts with "From "; only mboxrd writers also add one to a line that
//   starts with ">From ", ">>From ", ... . A ">From " line is therefore kept
//   as written, as mail programs show it; a mail that holds a ">>From "
//   line was written by an mboxrd writer, and its quoting is undone.
// - Text before the first separator counts as a mail when it holds more
//   than blanks. The empty line a writer puts before a separator goes.
#include <filesystem>
#include <fstream>
#include <istream>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace scrivette::mail {

class MailboxReader {
public:
    // A FileError naming the file when it cannot be opened.
    explicit MailboxReader(const std::filesystem::path& file);
    // The stream must outlive the reader.
    explicit MailboxReader(std::istream& in);

    // The next mail without its separator line, its quoting undone; nullopt
    // after the last. A FileError when the file cannot be read on.
    std::optional<std::string> Next();

    // Whether the line (with or without its line break) is a separator.
    static bool IsSeparator(std::string_view line);
    // The mail's text with the quoting undone as described above.
    static std::string Unquoted(std::string mail);

private:
    bool ReadLine(std::string& line);
    std::string ReadBytes(std::size_t count);
    void PushBack(std::string_view text);
    bool TakeContentLength(std::string& mail, std::size_t length);

    std::filesystem::path name_;
    std::unique_ptr<std::ifstream> file_;
    std::istream* in_ = nullptr;
    std::string pending_;  // bytes read ahead and given back, read before the stream
    std::size_t pendingPos_ = 0;
    bool atSeparator_ = false;  // the last line read was a separator
    bool started_ = false;
    bool done_ = false;
};

}  // namespace scrivette::mail
