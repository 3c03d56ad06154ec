#include "settings/SettingsLocation.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <string_view>
#include <system_error>
#include <vector>

#include "support/FileIO.h"

#ifndef SCRIVETTE_INSTALL_PREFIX
#define SCRIVETTE_INSTALL_PREFIX "/usr/local"
#endif
#ifndef SCRIVETTE_DATA_FROM_PROGRAM
#define SCRIVETTE_DATA_FROM_PROGRAM "../../share/scrivette"
#endif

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

std::filesystem::path Resolved(const std::filesystem::path& path) {
    std::error_code error;
    std::filesystem::path resolved = std::filesystem::weakly_canonical(path, error);
    return error ? path.lexically_normal() : resolved;
}

// Whether path is folder or lies below it, by whole components.
bool IsWithin(const std::filesystem::path& path, const std::filesystem::path& folder) {
    const std::filesystem::path base = Resolved(folder);
    auto p = path.begin();
    for (auto f = base.begin(); f != base.end(); ++f, ++p) {
        if (f->empty()) continue;  // the empty last part of "/usr/"
        if (p == path.end() || *p != *f) return false;
    }
    return true;
}

// The system's folders and the configured prefix.
bool InSystemFolders(const std::filesystem::path& folder, const SettingsSystem& system) {
    return std::any_of(system.systemFolders.begin(), system.systemFolders.end(),
                       [&](const std::filesystem::path& s) { return IsWithin(folder, s); });
}

// The manual in the data folder of the installation's layout, wherever its
// prefix is (a home installation).
bool HasInstalledLayout(const std::filesystem::path& folder, const SettingsSystem& system) {
    if (system.dataFromProgram.empty()) return false;
    std::error_code error;
    return std::filesystem::is_regular_file(
        (folder / system.dataFromProgram / kInstalledManual).lexically_normal(), error);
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

// The first system-wide copy in $XDG_CONFIG_DIRS (absolute entries only),
// else in the default folder; empty when there is none.
std::filesystem::path SystemWideCopy(const SettingsSystem& system) {
    std::vector<std::filesystem::path> folders;
    const std::optional<std::string> dirs = system.variable("XDG_CONFIG_DIRS");
    if (dirs && !dirs->empty()) {
        std::string_view rest(*dirs);
        while (!rest.empty()) {
            const std::size_t colon = rest.find(':');
            const std::filesystem::path folder(rest.substr(0, colon));
            if (folder.is_absolute()) folders.push_back(folder);
            rest = colon == std::string_view::npos ? std::string_view() : rest.substr(colon + 1);
        }
    }
    if (folders.empty()) folders.push_back(system.systemConfigFolder);
    for (const std::filesystem::path& folder : folders) {
        std::filesystem::path copy = folder / kFolderName / kFileName;
        if (PathExists(copy)) return copy;
    }
    return {};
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
    system.folderOwned = [](const std::filesystem::path& folder) {
        struct stat info {};
        return ::stat(folder.c_str(), &info) == 0 && info.st_uid == ::geteuid();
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
    // The folders of the system's own packages and of the configured
    // prefix; /usr covers /usr/local.
    system.systemFolders = {"/usr", "/opt", "/bin", "/sbin", "/lib", "/lib32", "/lib64", "/libx32"};
    if (std::filesystem::path(SCRIVETTE_INSTALL_PREFIX).relative_path() != "")
        system.systemFolders.emplace_back(SCRIVETTE_INSTALL_PREFIX);
    system.dataFromProgram = SCRIVETTE_DATA_FROM_PROGRAM;
    return system;
}

std::filesystem::path InstalledDataFolder(const std::filesystem::path& programFolder) {
    return (programFolder / SCRIVETTE_DATA_FROM_PROGRAM).lexically_normal();
}

SettingsLocation LocateSettingsFile(const std::filesystem::path& programFile,
                                    const SettingsSystem& system) {
    const std::filesystem::path beside = SettingsFileName(programFile);
    const std::filesystem::path folder = Resolved(programFile.parent_path());
    const bool systemFolder = InSystemFolders(folder, system);
    if (!systemFolder && !HasInstalledLayout(folder, system) && system.folderOwned(folder) &&
        system.folderWritable(WrittenFolder(beside)))
        return beside;

    SettingsLocation location(ConfigHome(system) / kFolderName / kFileName);
    location.makeFolders = true;
    // A file beside a program in the system's folders is never read: it may
    // be one that an earlier run as root left there. Elsewhere it is the
    // user's (a read-only copy, an earlier home installation's).
    if (!systemFolder && PathExists(beside))
        location.seed = beside;
    else
        location.seed = SystemWideCopy(system);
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
