#pragma once
// Mailbox files in the mboxrd form: each mail starts with a "From " line;
// a body line that would read as one was written with one more ">" in
// front (">From ", ">>From ", ...), which reading takes away again.
#include <string>
#include <string_view>
#include <vector>

namespace scrivette::mbox {

// The mails of the file, each without its "From " line and without the
// empty line a writer puts before the next one; still quoted. Text before
// the first "From " line counts as a mail when it holds more than blanks.
std::vector<std::string_view> SplitMails(std::string_view mbox);

// The mail's text with the mboxrd quoting taken away.
std::string Unquote(std::string_view mail);

}  // namespace scrivette::mbox
