#pragma once
// A mailbox given as a mail file: it would become one mail of many, named
// by the first mail's date, so it is refused with a hint to use --mbox.
#include <filesystem>
#include <string_view>

namespace scrivette::cli {

// True when the text's first line is a From_ line and another From_ line
// follows an empty line, as in a mailbox of several mails.
bool LooksLikeMailbox(std::string_view text);
// The same for a file's first bytes; a file that cannot be read is left to
// the analysis, which tells why.
bool FileLooksLikeMailbox(const std::filesystem::path& file);

}  // namespace scrivette::cli
