// The MIME decoder on any message: it never fails, and its transfer
// decoders stay within their bounds (base64 gives at most three bytes for
// four, quoted-printable never lengthens a text).
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "support/Mime.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    (void)scrivette::mime::MessageText(text);
    (void)scrivette::mime::DecodeHeaderValue(text);
    if (scrivette::mime::DecodeBase64(text).size() > size / 4 * 3 + 2) std::abort();
    if (scrivette::mime::DecodeQuotedPrintable(text).size() > size) std::abort();
    if (scrivette::mime::DecodeQuotedPrintable(text, true).size() > size) std::abort();
    for (const char* charset : {"iso-2022-jp", "euc-jp", "shift_jis", "iso-8859-1"})
        (void)scrivette::mime::CharsetToUtf8(text, charset);
    return 0;
}
