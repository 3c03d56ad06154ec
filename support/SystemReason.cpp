/*
 * Turns an errno value into CP932 text in two steps: a linear search of a fixed table, then, on a
 * miss, the system category's message converted from UTF-8. Both ways return the same encoding, so
 * callers need not know which one answered.
 */
#include "support/SystemReason.h"

#include <cerrno>
#include <string_view>
#include <system_error>

#include "codec/Cp932.h"
#include "texts/Cp932Texts.h"

namespace scrivette {

namespace {

struct Reason {
    int err;
    std::string_view text;  // CP932
};

namespace reason = texts::reason;

// The first row with a matching number wins, so a second row for the same value would never be
// reached. Different errors may share a text, as ENXIO and ENODEV do.
constexpr Reason kReasons[] = {
    {ENOENT, reason::kNoSuchFile},
    {EACCES, reason::kAccessDenied},
    {EPERM, reason::kNotPermitted},
    {ENOSPC, reason::kNoSpace},
    {EDQUOT, reason::kOverQuota},
    {EROFS, reason::kReadOnlyFileSystem},
    {EISDIR, reason::kIsFolder},
    {ENOTDIR, reason::kNotFolder},
    {EEXIST, reason::kExists},
    {EIO, reason::kIoError},
    {ENAMETOOLONG, reason::kNameTooLong},
    {ELOOP, reason::kTooManyLinks},
    {EMFILE, reason::kTooManyOpen},
    {ENFILE, reason::kTooManyOpenInSystem},
    {EFBIG, reason::kFileTooLarge},
    {ENOMEM, reason::kNoMemory},
    {EBUSY, reason::kBusy},
    {ETXTBSY, reason::kProgramBusy},
    {EINVAL, reason::kInvalidArgument},
    {EXDEV, reason::kCrossDevice},
    {EOPNOTSUPP, reason::kNotSupported},
    {EAGAIN, reason::kTryAgain},
    {ENXIO, reason::kNoSuchDevice},
    {ENODEV, reason::kNoSuchDevice},
    {ESTALE, reason::kStale},
};

}  // namespace

std::string SystemReason(int err) {
    // Inside the loop the variable hides the namespace alias of the same name.
    for (const Reason& reason : kReasons)
        if (reason.err == err) return std::string(reason.text);
    return cp932::FromUtf8(std::system_category().message(err));
}

}  // namespace scrivette
