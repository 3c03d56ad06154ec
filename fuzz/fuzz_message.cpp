// A message as a mail client shows it, for any bytes: the reading never
// fails but by the nesting limit, and the displayed fields always end in
// the empty line before the body.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "mail/Message.h"
#include "support/Errors.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    try {
        (void)scrivette::mail::MessageText(bytes);
    } catch (const scrivette::ConvertError&) {  // nested too deep: refused, not cut
    }
    (void)scrivette::mail::DisplayedDate(bytes);
    (void)scrivette::mail::DecodedHeaderText(bytes);
    return 0;
}
