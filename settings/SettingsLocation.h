#pragma once
// Where the settings file is. A portable copy beside the program is used
// when the program's folder can hold it; an installed program, whose folder
// the user cannot write, keeps it in the user's configuration folder
// instead, seeded on the first write from a read-only copy beside the
// program or from the system-wide copy.
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "settings/MainState.h"
#include "settings/SettingsFile.h"

namespace scrivette {

struct SettingsLocation {
    // A file used as it is, as in a portable copy.
    SettingsLocation(std::filesystem::path file) : file(std::move(file)) {}  // NOLINT: implicit

    std::filesystem::path file;  // read and written
    // Read in the file's place while it does not exist, copied into it by
    // the first write; empty: none.
    std::filesystem::path seed;
    // The first write creates the file's missing folders (mode 0700).
    bool makeFolders = false;

    // The file a load reads: the file once it exists, else the seed.
    std::filesystem::path Source() const;
};

// What the lookup asks of the system; tests replace it.
struct SettingsSystem {
    // Whether a new file can be created in the folder and renamed there.
    std::function<bool(const std::filesystem::path& folder)> folderWritable;
    // An environment variable; nullopt when unset.
    std::function<std::optional<std::string>(const char* name)> variable;
    // The home folder when HOME is unset.
    std::function<std::filesystem::path()> accountHome;
    std::filesystem::path systemConfigFolder = "/etc/xdg";
};

SettingsSystem RealSettingsSystem();

// The window program's settings file for its own file (/proc/self/exe, or
// the window program beside the command-line front end):
// - the program's path with ".INI" when the folder of that file (of its
//   target, if it is a symbolic link) can be written;
// - otherwise "scrivette/scrivette.INI" in $XDG_CONFIG_HOME (an absolute
//   path) or ~/.config, seeded from the copy beside the program when there
//   is one, else from "<SystemConfigFolder>/scrivette/scrivette.INI".
// The environment is read only in the second case.
SettingsLocation LocateSettingsFile(const std::filesystem::path& programFile,
                                    const SettingsSystem& system = RealSettingsSystem());

// The load and the writers of SettingsFile.h on a location: the load reads
// Source(); a writer first creates the missing folders and copies the seed
// when the file does not exist yet.
LoadedSettings LoadSettings(const SettingsLocation& location, MainState& state);
void WriteFileSettings(const SettingsLocation& location, const MainState& state);
void WriteFileHeaderTable(const SettingsLocation& location, const MainState& state);
void WriteWebMailTable(const SettingsLocation& location, const MainState& state);
void WriteFontSetting(const SettingsLocation& location, const FontSetting& font);
void WriteWindowBounds(const SettingsLocation& location, const WindowBounds& bounds);

}  // namespace scrivette
