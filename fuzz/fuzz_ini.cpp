// The INI accessor on any file text: a value written reads back as written,
// also after the text is parsed again; every line the write did not touch
// keeps its bytes and its order, and a byte order mark stays in front; and the quoted-list form of
// a list parsed from the value gives the same list back. Input: section NUL key NUL value NUL file
// text; missing parts have fixed names.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "FuzzInput.h"
#include "settings/IniFile.h"
#include "settings/SettingsFile.h"
#include "support/Errors.h"
#include "support/LineList.h"
#include "support/Strings.h"

namespace {

// The lines of a text as the accessor writes them, behind the byte order
// mark it keeps in front.
std::vector<std::string> Lines(const scrivette::IniFile& ini) {
    std::vector<std::string> lines;
    const std::string written = ini.Text();
    const std::string_view text = scrivette::WithoutUtf8Bom(written);
    std::size_t start = 0;
    for (std::size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2)
        lines.emplace_back(text.substr(start, end - start));
    return lines;
}

// `after` is `before` with one line changed, one line inserted, or the
// section and key lines added at the end.
bool OnlyTheKeyChanged(const std::vector<std::string>& before,
                       const std::vector<std::string>& after, const std::string& header,
                       const std::string& keyLine) {
    std::size_t k = 0;
    while (k < before.size() && k < after.size() && before[k] == after[k]) ++k;
    const auto tailsEqual = [&](std::size_t skipBefore, std::size_t skipAfter) {
        return std::equal(before.begin() + static_cast<std::ptrdiff_t>(k + skipBefore),
                          before.end(), after.begin() + static_cast<std::ptrdiff_t>(k + skipAfter),
                          after.end());
    };
    if (after.size() == before.size()) return k == before.size() || tailsEqual(1, 1);
    if (after.size() == before.size() + 1) return tailsEqual(0, 1);
    std::vector<std::string> appended = before;
    if (!before.empty()) appended.emplace_back();
    appended.push_back(header);
    appended.push_back(keyLine);
    return after == appended;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view rest(reinterpret_cast<const char*>(data), size);
    const std::string_view section = NextPart(rest, "WebMail");
    const std::string_view key = NextPart(rest, "ServiceName");
    const std::string_view value = NextPart(rest, "\"Mail A\",\"Mail B\"");
    const std::string_view text = rest;

    scrivette::IniFile ini("fuzz.INI", text);
    const auto before = Lines(ini);
    try {
        ini.WriteString(section, key, value);
    } catch (const scrivette::FileError&) {
        if (Lines(ini) != before) std::abort();  // refused: nothing changed
        return 0;
    }
    if (ini.ReadString(section, key, "") != value) std::abort();
    const std::string written = ini.Text();
    const scrivette::IniFile again("fuzz.INI", written);
    if (again.ReadString(section, key, "") != value) std::abort();
    if (again.Text() != written) std::abort();
    if (written.starts_with(scrivette::kUtf8Bom) != text.starts_with(scrivette::kUtf8Bom))
        std::abort();
    const std::string header = "[" + std::string(section) + "]";
    const std::string keyLine = std::string(key) + "=" + std::string(value);
    if (!OnlyTheKeyChanged(before, Lines(ini), header, keyLine)) std::abort();

    scrivette::LineList list;
    scrivette::SetCommaText(list, value);
    scrivette::LineList back;
    scrivette::SetCommaText(back, scrivette::JoinQuoted(list));
    if (back != list) std::abort();
    return 0;
}
