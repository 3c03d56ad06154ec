#pragma once
// The texts a user is shown for the errors the core raises, CP932. The
// file layer's messages are Japanese already and name the file; the
// messages of the errors inside the program are for its developers.
#include <exception>
#include <string>
#include <string_view>

namespace scrivette {

// The error's text for a user: a FileError's own message; for another
// error a Japanese text of its cause, by its kind, never its message.
std::string ErrorText(const std::exception& error);

// The message with the name in double quotes in place of its "%s" (a '%'
// is never the trail byte of a double-byte character), or after it when it
// has none.
std::string WithQuotedName(std::string_view message, std::string_view name);

}  // namespace scrivette
