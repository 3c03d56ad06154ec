#include "settings/SettingsLocation.h"

#include <fcntl.h>
#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <system_error>
#include <vector>

#include "support/FileIO.h"

namespace scrivette {

namespace {

constexpr const char* kFolderName = "scrivette";
constexpr const char* kFileName = "scrivette.INI";

// The folder a write of the file renames into: the target's folder when
// the file is a symbolic link.
std::filesystem::path WrittenFolder(const std::filesystem::path& file) {
    std::error_code error;
    if (std::filesystem::is_symlink(file, error)) {
        const auto target = std::filesystem::weakly_canonical(file, error);
        if (!error) return target.parent_path();
    }
    return file.parent_path();
}

// $XDG_CONFIG_HOME when it is an absolute path, else ~/.config.
std::filesystem::path ConfigHome(const SettingsSystem& system) {
    const std::optional<std::string> xdg = system.variable("XDG_CONFIG_HOME");
    if (xdg && !xdg->empty() && std::filesystem::path(*xdg).is_absolute()) return *xdg;
    const std::optional<std::string> home = system.variable("HOME");
    const std::filesystem::path base =
        home && !home->empty() ? std::filesystem::path(*home) : system.accountHome();
    return base / ".config";
}

// Makes the file's folders and seeds it, once, before its first write.
void PrepareFirstWrite(const SettingsLocation& location) {
    if (PathExists(location.file)) return;
    if (location.makeFolders) CreateFolders(location.file.parent_path(), 0700);
    if (location.seed.empty()) return;
    const std::optional<std::string> seed = ReadFileBytesIfExists(location.seed);
    // Created only when still missing: a second instance may have seeded it.
    if (seed) CreateNewFile(location.file, *seed);
}

template <typename Value>
void Write(const SettingsLocation& location, const Value& value,
           void (*writer)(const std::filesystem::path&, const Value&)) {
    PrepareFirstWrite(location);
    writer(location.file, value);
}

}  // namespace

std::filesystem::path SettingsLocation::Source() const {
    if (seed.empty() || PathExists(file) || !PathExists(seed)) return file;
    return seed;
}

SettingsSystem RealSettingsSystem() {
    SettingsSystem system;
    system.folderWritable = [](const std::filesystem::path& folder) {
        return ::faccessat(AT_FDCWD, folder.c_str(), W_OK | X_OK, AT_EACCESS) == 0;
    };
    system.variable = [](const char* name) -> std::optional<std::string> {
        const char* value = std::getenv(name);
        if (value == nullptr) return std::nullopt;
        return std::string(value);
    };
    system.accountHome = []() -> std::filesystem::path {
        std::vector<char> buffer(16384);
        passwd entry{};
        passwd* found = nullptr;
        if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 &&
            found != nullptr && found->pw_dir != nullptr)
            return found->pw_dir;
        return "/";
    };
    return system;
}

SettingsLocation LocateSettingsFile(const std::filesystem::path& programFile,
                                    const SettingsSystem& system) {
    const std::filesystem::path beside = SettingsFileName(programFile);
    if (system.folderWritable(WrittenFolder(beside))) return beside;

    SettingsLocation location(ConfigHome(system) / kFolderName / kFileName);
    location.makeFolders = true;
    const std::filesystem::path systemWide = system.systemConfigFolder / kFolderName / kFileName;
    if (PathExists(beside))
        location.seed = beside;
    else if (PathExists(systemWide))
        location.seed = systemWide;
    return location;
}

LoadedSettings LoadSettings(const SettingsLocation& location, MainState& state) {
    return LoadSettings(location.Source(), state);
}

void WriteFileSettings(const SettingsLocation& location, const MainState& state) {
    Write<MainState>(location, state, &WriteFileSettings);
}

void WriteFileHeaderTable(const SettingsLocation& location, const MainState& state) {
    Write<MainState>(location, state, &WriteFileHeaderTable);
}

void WriteWebMailTable(const SettingsLocation& location, const MainState& state) {
    Write<MainState>(location, state, &WriteWebMailTable);
}

void WriteFontSetting(const SettingsLocation& location, const FontSetting& font) {
    Write<FontSetting>(location, font, &WriteFontSetting);
}

void WriteWindowBounds(const SettingsLocation& location, const WindowBounds& bounds) {
    Write<WindowBounds>(location, bounds, &WriteWindowBounds);
}

}  // namespace scrivette
