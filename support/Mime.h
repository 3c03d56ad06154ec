#pragma once
// Mail messages (RFC 5322 with MIME) as the text a user reads: the header
// block unfolded with its encoded words decoded, an empty line, and the
// text body decoded from its transfer encoding and its charset. The result
// is UTF-8, which the conversion module takes to CP932 like any other
// UTF-8 mail. A small decoder of our own: the few encodings a Japanese mail
// uses, every input taken by length, linear in it.
#include <string>
#include <string_view>

namespace scrivette::mime {

// The whole message's text as described above. Line breaks are LF.
std::string MessageText(std::string_view message);

// A header field's value with its encoded words (=?charset?B|Q?...?=)
// decoded to UTF-8; whitespace between two encoded words goes, as RFC 2047
// asks. An encoded word in a charset we do not know stays as it is.
std::string DecodeHeaderValue(std::string_view value);

// The transfer encodings. Base64 skips what is not of its alphabet and ends
// at "="; quoted-printable keeps a malformed "=" as it is. In a header's Q
// encoding "_" is a space.
std::string DecodeBase64(std::string_view text);
std::string DecodeQuotedPrintable(std::string_view text, bool headerQ = false);

// The bytes of a text in the named charset as UTF-8: UTF-8, US-ASCII,
// ISO-2022-JP, EUC-JP, Shift_JIS / CP932 and ISO-8859-1. Bytes that are
// invalid in the charset become U+FFFD; a charset we do not know leaves the
// bytes as they are (the conversion module detects their coding).
std::string CharsetToUtf8(std::string_view bytes, std::string_view charset);
bool KnownCharset(std::string_view charset);

}  // namespace scrivette::mime
