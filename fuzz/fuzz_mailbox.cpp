// The mailbox reader on any bytes: it never fails, its mails together are
// never longer than the mailbox, and a second read gives the same mails.
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "mail/MailboxReader.h"

namespace {

std::vector<std::string> Mails(const std::string& mailbox) {
    std::istringstream in(mailbox);
    scrivette::mail::MailboxReader reader(in);
    std::vector<std::string> mails;
    while (auto mail = reader.Next()) mails.push_back(std::move(*mail));
    return mails;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string mailbox(reinterpret_cast<const char*>(data), size);
    const std::vector<std::string> mails = Mails(mailbox);
    std::size_t total = 0;
    for (const std::string& mail : mails) total += mail.size();
    if (total > size) std::abort();
    if (Mails(mailbox) != mails) std::abort();
    return 0;
}
