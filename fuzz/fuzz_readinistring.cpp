// ReadIniString on any file text finds what the INI accessor finds in the
// same text (up to its first NUL, where the line list ends a text), and
// the same as its form on the text already read.
// Input: section NUL key NUL file text; without the NULs the names are
// Format / FindString.
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "FuzzInput.h"
#include "settings/IniFile.h"
#include "support/Strings.h"

namespace {

constexpr std::string_view kDefault =
    "\x01"
    "default";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view rest(reinterpret_cast<const char*>(data), size);
    const std::string_view section = NextPart(rest, "Format");
    const std::string_view key = NextPart(rest, "FindString");
    const std::string_view text = rest;

    // The file lives in memory: no disk traffic per input.
    static const int fd = memfd_create("readinistring", 0);
    if (fd < 0) std::abort();
    if (ftruncate(fd, 0) != 0 ||
        pwrite(fd, text.data(), text.size(), 0) != static_cast<ssize_t>(text.size()))
        std::abort();
    const std::string file = "/proc/self/fd/" + std::to_string(fd);

    const std::string found = scrivette::ReadIniString(file, section, key, kDefault);
    const scrivette::IniFile ini(file, text.substr(0, text.find('\0')));
    if (found != ini.ReadString(section, key, kDefault)) std::abort();
    if (found != scrivette::ReadIniStringOfText(text, section, key, kDefault)) std::abort();
    if (found.size() > text.size() && found != kDefault) std::abort();
    return 0;
}
