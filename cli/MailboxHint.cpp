/*
 * Guesses from a text's start whether it holds several mails, by a From_ line at the top and
 * another after an empty line.
 */
#include "cli/MailboxHint.h"

#include <exception>

#include "support/FileIO.h"

namespace scrivette::cli {

namespace {

// Where a mailbox's second mail is looked for.
constexpr std::size_t kLookedAt = 4 << 20;

}  // namespace

bool LooksLikeMailbox(std::string_view text) {
    if (!text.starts_with("From ")) return false;
    text = text.substr(0, kLookedAt);
    // In a CR LF file the empty line reads \n\r\n, counted from the end of the line before it.
    return text.find("\n\nFrom ") != std::string_view::npos ||
           text.find("\n\r\nFrom ") != std::string_view::npos;
}

bool FileLooksLikeMailbox(const std::filesystem::path& file) {
    try {
        ReadableFile input(file);
        if (input.Size() < 5) return false;
        const TextBytes bytes = input.MapOrRead();
        return LooksLikeMailbox(bytes.View());
    } catch (const std::exception&) {
        return false;
    }
}

}  // namespace scrivette::cli
