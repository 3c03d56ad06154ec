#pragma once
// Bytes in a MIME charset as UTF-8. Every charset iconv knows, under the
// labels mail programs write (MS932, csShiftJIS, x-sjis, ks_c_5601-1987,
// ...). The Japanese codings are read in their widest forms, so that the
// characters CP932 has (NEC and IBM extensions, JIS X 0212 through EUC-JP
// and ISO-2022-JP) arrive as themselves. A byte that is invalid in the
// charset becomes U+FFFD, which the conversion module counts as lost.
#include <string>
#include <string_view>

namespace scrivette::mail {

// The iconv name for a charset label: the Japanese codings' widest forms,
// the aliases iconv lacks, else the label itself (without an RFC 2231
// language suffix "*ja"). Empty for an empty label.
std::string IconvCharset(std::string_view label);

// The bytes decoded in the labelled charset. An empty label, or one that
// iconv does not know, is taken as no label: see DetectedToUtf8.
std::string ToUtf8(std::string_view bytes, std::string_view label);

// The bytes decoded in the coding their evidence shows: ASCII and valid
// UTF-8 as they are; a JIS designation makes ISO-2022-JP; bytes valid in
// CP932 or EUC-JP are read in the one of those two with more kana and
// kanji pairs; any other coding as a charset detector judges it, and
// windows-1252 when it has no answer.
std::string DetectedToUtf8(std::string_view bytes);

// True when the bytes hold no byte above 0x7F and no ESC.
bool IsPlainAscii(std::string_view bytes);
// True when the bytes are valid UTF-8.
bool IsValidUtf8(std::string_view bytes);

}  // namespace scrivette::mail
