/*
 * Picks the user's text for an exception by its dynamic type, and separately puts a quoted name
 * into a message; neither function keeps state.
 */
#include "support/ErrorText.h"

#include <new>

#include "support/Errors.h"
#include "texts/Cp932Texts.h"

namespace scrivette {

std::string ErrorText(const std::exception& error) {
    namespace errors = texts::errors;
    // SizeLimitError derives from OverflowError, so it must be tested before the next check, which
    // would replace its message with kOutOfRange.
    if (dynamic_cast<const FileError*>(&error) || dynamic_cast<const SizeLimitError*>(&error))
        return error.what();
    if (dynamic_cast<const OverflowError*>(&error) || dynamic_cast<const RangeError*>(&error))
        return std::string(errors::kOutOfRange);
    if (dynamic_cast<const ConvertError*>(&error)) return std::string(errors::kNotConvertible);
    if (dynamic_cast<const IndexError*>(&error)) return std::string(errors::kNoSuchEntry);
    if (dynamic_cast<const std::bad_alloc*>(&error)) return std::string(texts::reason::kNoMemory);
    return std::string(errors::kInternalError);
}

std::string WithQuotedName(std::string_view message, std::string_view name) {
    std::string text(message);
    // Only the first "%s" is replaced; one inside the name itself stays as it is.
    const std::size_t at = text.find("%s");
    const std::string quoted = "\"" + std::string(name) + "\"";
    if (at == std::string::npos)
        text += quoted;
    else
        text.replace(at, 2, quoted);
    return text;
}

}  // namespace scrivette
