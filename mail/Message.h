#pragma once
// A mail message (RFC 5322 with MIME, read by GMime) as the text a mail
// client shows of it, in UTF-8 with LF lines:
//
//   - the displayed header fields (kDisplayedFields, in that order), each
//     decoded (encoded words, raw 8-bit values in their own coding), the
//     Date written from its parsed value with a four-digit year (a Date
//     that cannot be parsed stays as written); then an empty line;
//   - the body a reader sees: of a multipart/alternative the text/plain
//     part, else the HTML part rendered to text; never a part marked as an
//     attachment; of a multipart/mixed the inline text parts in order; a
//     forwarded message (message/rfc822) after a separator line as its own
//     displayed fields and body; a digest as its messages in order; text
//     written format=flowed joined again. Each part is decoded in its own
//     charset, or in the coding its bytes show when it has none.
#include <array>
#include <string>
#include <string_view>

namespace scrivette::mail {

// False in a build without GMime: MessageText then gives the message's
// bytes as they are, for the conversion module to read as any text.
inline constexpr bool kDecodesMessages = SCRIVETTE_MAIL_DECODER != 0;

// The header fields a mail client shows, in the order it shows them.
inline constexpr std::array<std::string_view, 5> kDisplayedFields{"From", "To", "Cc", "Date",
                                                                  "Subject"};

// The line that stands before a forwarded message's fields.
inline constexpr std::string_view kForwardedSeparator = "---------- Forwarded message ----------";

// Parts nested deeper than this make the message unreadable (a ConvertError
// naming the depth), never a part silently left out.
inline constexpr int kMaxNesting = 64;

std::string MessageText(std::string_view message);

// A Date field's value as the text shows it ("Mon, 5 Jan 1998 12:34:56
// +0900"), read in RFC 5322's forms and its obsolete ones (a two-digit year
// is 19xx from 50 on, else 20xx; no weekday; any spacing); empty when it
// cannot be read.
std::string DisplayedDate(std::string_view value);

// A header field's value decoded to UTF-8: its encoded words (adjacent words
// of one charset joined before they are decoded, charsets under any of their
// labels), and raw 8-bit bytes in the coding they show.
std::string DecodedHeaderText(std::string_view value);

}  // namespace scrivette::mail
