/*
 * Turns the names given to a run into one flat list of InputFile entries in reading order. Each
 * name is classified in turn: a folder is walked recursively into its files, a Maildir becomes its
 * messages sorted by time, and other names become one entry each. A folder that cannot be read
 * becomes an Unreadable entry at its own place, so the rest of the list is still built. No file is
 * opened here; only names and folder entries are looked at.
 */
#include "cli/Inputs.h"

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <system_error>
#include <utility>

#include "cli/Reasons.h"

namespace scrivette::cli {

namespace fs = std::filesystem;

bool IsFolder(const fs::path& path) {
    std::error_code error;
    return fs::is_directory(path, error);
}

namespace {

// A folder's entries, sorted by their names' bytes; error tells why it could
// not be read.
std::vector<fs::directory_entry> SortedEntries(const fs::path& folder, std::string& error) {
    std::vector<fs::directory_entry> entries;
    std::error_code failed;
    // A failed increment also ends the loop, so the error code has to be looked at afterwards; a
    // listing that broke off halfway is dropped whole.
    for (fs::directory_iterator it(folder, failed), end; !failed && it != end; it.increment(failed))
        entries.push_back(*it);
    if (failed) {
        error = FolderReadReason(folder.string(), failed.value());
        return {};
    }
    // A directory iterator gives no particular order. Bytes are compared, not numbers or letters
    // of a language: "a10" comes before "a2", and "B" before "a".
    std::sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) {
        return a.path().filename().native() < b.path().filename().native();
    });
    return entries;
}

// Adds a slash only where one is missing: "in" and "in/" both give "in/a.eml", and an empty folder
// gives the bare name.
std::string Joined(const std::string& folder, const fs::path& name) {
    std::string path = folder;
    if (!path.empty() && path.back() != '/') path += '/';
    return path + name.native();
}

void AddFolder(const std::string& folder, bool mailboxes, std::vector<InputFile>& inputs);

void AddMaildir(const std::string& folder, std::vector<InputFile>& inputs) {
    std::string error;
    std::vector<std::string> messages = MaildirMessages(folder, error);
    if (!error.empty()) {
        inputs.push_back({folder, InputFile::Kind::Unreadable, std::move(error)});
        return;
    }
    for (std::string& message : messages)
        inputs.push_back({std::move(message), InputFile::Kind::Message, {}});
}

// The files under the folder, in name order, each folder's at its place
// among its siblings; a link to a folder is not followed, so no folder is
// read twice.
void AddFolder(const std::string& folder, bool mailboxes, std::vector<InputFile>& inputs) {
    // Tested before the walk, at each level, so that a Maildir's files become messages whatever
    // mailboxes says, and its other subfolders are not entered.
    if (IsMaildir(folder)) {
        AddMaildir(folder, inputs);
        return;
    }
    std::string error;
    const std::vector<fs::directory_entry> entries = SortedEntries(folder, error);
    if (!error.empty()) {
        inputs.push_back({folder, InputFile::Kind::Unreadable, std::move(error)});
        return;
    }
    for (const fs::directory_entry& entry : entries) {
        std::string path = Joined(folder, entry.path().filename());
        std::error_code failed;
        // is_directory follows links, so a link to a folder fails both tests and is left out. A
        // dangling link is no directory and is listed like a file.
        if (entry.is_directory(failed) && !entry.is_symlink(failed))
            AddFolder(path, mailboxes, inputs);
        else if (!entry.is_directory(failed))
            inputs.push_back({std::move(path),
                              mailboxes ? InputFile::Kind::Mailbox : InputFile::Kind::Text,
                              {}});
    }
}

// The seconds a Maildir name starts with (none: after every number).
std::uintmax_t DeliveryTime(std::string_view name) {
    // from_chars stops at the first character that is no digit: "1700000000.M5.host" gives
    // 1700000000. A number too big for the type sorts last, like a name without one.
    std::uintmax_t seconds = 0;
    const auto [end, error] = std::from_chars(name.data(), name.data() + name.size(), seconds);
    if (error != std::errc() || end == name.data()) return UINTMAX_MAX;
    return seconds;
}

}  // namespace

std::vector<std::string> ParseNameList(std::string_view text, bool nul) {
    const char end = nul ? '\0' : '\n';
    std::vector<std::string> names;
    while (!text.empty()) {
        const std::size_t at = text.find(end);
        // At the last name find gives npos, and substr then takes the rest, so a list without a
        // final terminator keeps its last name.
        const std::string_view name = text.substr(0, at);
        if (!name.empty()) names.emplace_back(name);
        if (at == std::string_view::npos) break;
        text.remove_prefix(at + 1);
    }
    return names;
}

bool IsMaildir(const std::string& folder) {
    return IsFolder(fs::path(folder) / "cur") && IsFolder(fs::path(folder) / "new");
}

bool InMaildir(const std::string& file) {
    const fs::path parent = fs::path(file).parent_path();
    const std::string name = parent.filename().native();
    if (name != "cur" && name != "new") return false;
    const fs::path maildir = parent.parent_path();
    // For "cur/x" the parent of "cur" is empty, which stands for the current folder.
    return IsMaildir(maildir.empty() ? "." : maildir.native());
}

std::vector<std::string> MaildirMessages(const std::string& folder, std::string& error) {
    struct Message {
        std::uintmax_t time;
        std::string name;
        std::string path;
    };
    std::vector<Message> messages;
    for (const char* part : {"new", "cur"}) {
        const std::string sub = Joined(folder, part);
        for (const fs::directory_entry& entry : SortedEntries(sub, error)) {
            const std::string name = entry.path().filename().native();
            std::error_code failed;
            if (name.starts_with('.') || entry.is_directory(failed)) continue;
            messages.push_back({DeliveryTime(name), name, Joined(sub, name)});
        }
        // SortedEntries sets error but does not clear it, so callers pass it in empty. Either
        // folder failing gives up the messages of both.
        if (!error.empty()) return {};
    }
    // Times compare as numbers, so 999 comes before 1000, which the names' bytes would reverse.
    std::stable_sort(messages.begin(), messages.end(), [](const Message& a, const Message& b) {
        return a.time != b.time ? a.time < b.time : a.name < b.name;
    });
    std::vector<std::string> paths;
    paths.reserve(messages.size());
    for (Message& message : messages) paths.push_back(std::move(message.path));
    return paths;
}

namespace {

std::vector<InputFile> Inputs(const std::vector<std::string>& names, bool mailboxes, bool folders) {
    std::vector<InputFile> inputs;
    inputs.reserve(names.size());
    for (const std::string& name : names) {
        // Comes first, so a file really called "-" has to be named "./-".
        if (name == "-")
            inputs.push_back(
                {name, mailboxes ? InputFile::Kind::Mailbox : InputFile::Kind::StandardInput, {}});
        else if (folders && IsFolder(name))
            AddFolder(name, mailboxes, inputs);
        else if (InMaildir(name))
            inputs.push_back({name, InputFile::Kind::Message, {}});
        else
            inputs.push_back(
                {name, mailboxes ? InputFile::Kind::Mailbox : InputFile::Kind::Text, {}});
    }
    return inputs;
}

}  // namespace

std::vector<InputFile> CollectInputs(const std::vector<std::string>& names, bool mailboxes) {
    return Inputs(names, mailboxes, true);
}

std::vector<InputFile> NamedInputs(const std::vector<std::string>& names, bool mailboxes) {
    return Inputs(names, mailboxes, false);
}

}  // namespace scrivette::cli
