// SetCommaText of any text gives a list that both writers' forms give back:
// GetCommaText then SetCommaText, and JoinQuoted then SetCommaText.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "settings/SettingsFile.h"
#include "support/LineList.h"
#include "support/Strings.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    scrivette::LineList list;
    scrivette::SetCommaText(list, text);
    for (const auto& item : list)
        if (item.size() > text.size()) std::abort();

    scrivette::LineList back;
    scrivette::SetCommaText(back, scrivette::GetCommaText(list));
    if (back != list) std::abort();
    scrivette::SetCommaText(back, scrivette::JoinQuoted(list));
    if (back != list) std::abort();
    return 0;
}
