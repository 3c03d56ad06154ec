// A build without GMime: a message's text is its bytes, which the
// conversion module then reads as any text (its MIME words decoded).
#include "mail/Message.h"

namespace scrivette::mail {

std::string MessageText(std::string_view message) { return std::string(message); }

std::string DisplayedDate(std::string_view) { return {}; }

std::string DecodedHeaderText(std::string_view value) { return std::string(value); }

}  // namespace scrivette::mail
