// The mailbox splitter: the mails are pieces of the file in order, none
// overlapping, each no longer than the file; unquoting never lengthens a
// mail and leaves a mail without ">From " lines as it is.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "support/Mbox.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view mbox(reinterpret_cast<const char*>(data), size);
    const char* end = mbox.data();
    for (const std::string_view mail : scrivette::mbox::SplitMails(mbox)) {
        if (!mail.empty() && (mail.data() < end || mail.data() + mail.size() > mbox.data() + size))
            std::abort();
        if (!mail.empty()) end = mail.data() + mail.size();
        const std::string plain = scrivette::mbox::Unquote(mail);
        if (plain.size() > mail.size()) std::abort();
        if (mail.find(">From ") == std::string_view::npos && plain != mail) std::abort();
    }
    return 0;
}
