#pragma once
// The inputs of a run, in the order it reads them: the files named on the
// command line and in a list of names, a folder read as the files under it
// in name order, and a Maildir read as its messages in delivery order.
#include <filesystem>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace scrivette::cli {

struct InputFile {
    enum class Kind {
        Text,           // a file read as the window opens it (*.eml a message)
        StandardInput,  // "-"
        Mailbox,        // a mailbox (--mbox), a file or "-"
        Message,        // a file of a Maildir: a message whatever its name
        Unreadable,     // a folder that could not be read: error says why
    };
    std::string path;  // as given, or the folder as given and the names under it
    Kind kind = Kind::Text;
    std::string error;  // Kind::Unreadable: the reason, UTF-8
};

// The names of a list (a file of them, or "-" for the standard input): one
// a line, or with nul each ended by a NUL byte; empty names are skipped.
std::vector<std::string> ParseNameList(std::string_view text, bool nul);

// A folder, or a link to one; false for anything that cannot be read.
bool IsFolder(const std::filesystem::path& path);

// Whether the folder is a Maildir: it holds the folders cur and new.
bool IsMaildir(const std::string& folder);
// Whether the file lies in the cur or new folder of a Maildir.
bool InMaildir(const std::string& file);

// Each name as the run reads it: "-" the standard input, a folder the files
// under it, every file a mailbox when mailboxes is set (but those of a
// Maildir, which are messages).
std::vector<InputFile> CollectInputs(const std::vector<std::string>& names, bool mailboxes);
// The same without the test for a folder, which costs a system call a
// name: a folder among the names is found when it cannot be read as a
// file, and its files are taken then.
std::vector<InputFile> NamedInputs(const std::vector<std::string>& names, bool mailboxes);

// A Maildir's messages, those of new and cur together, in delivery order:
// by the time their names start with, then by name. Names starting with a
// dot are not messages.
std::vector<std::string> MaildirMessages(const std::string& folder, std::string& error);

}  // namespace scrivette::cli
