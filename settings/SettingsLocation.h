#pragma once
// Where the settings file is. A portable copy (a program folder of the
// user's own, outside the system's folders and not an installation) keeps
// its settings beside the program; every installed copy, root's included,
// keeps them in the user's configuration folder, seeded on the first write
// from the system-wide copy.
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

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
    // Whether the folder belongs to the user the program runs as.
    std::function<bool(const std::filesystem::path& folder)> folderOwned;
    // An environment variable; nullopt when unset.
    std::function<std::optional<std::string>(const char* name)> variable;
    // The home folder when HOME is unset.
    std::function<std::filesystem::path()> accountHome;
    // Folders whose programs are installed ones: the system's own and the
    // install prefix the build was configured with.
    std::vector<std::filesystem::path> systemFolders;
    // The installation's data folder seen from the program's folder; the
    // manual there marks an installed copy wherever its prefix is.
    std::filesystem::path dataFromProgram;
    // The system-wide configuration folders when XDG_CONFIG_DIRS is unset.
    std::filesystem::path systemConfigFolder = "/etc/xdg";
};

SettingsSystem RealSettingsSystem();

// The HTML manual (the window's kManualFileName) that an installation puts
// in its data folder: the mark of an installed copy.
inline constexpr const char* kInstalledManual = "scrivet.html";

// The installation's data folder (share/scrivette) for a program folder,
// by the layout the build was configured with.
std::filesystem::path InstalledDataFolder(const std::filesystem::path& programFolder);

// The window program's settings file for its own file (/proc/self/exe, or
// the window program beside the command-line front end):
// - a portable copy: the program's path with ".INI". The program's folder
//   is a portable copy when it is the user's own, can be written (the
//   link's target folder, if the file beside it is a link), lies in none
//   of the system folders and does not hold the installation's layout
//   (the manual in its data folder);
// - an installed copy: "scrivette/scrivette.INI" in $XDG_CONFIG_HOME (an
//   absolute path) or ~/.config, seeded from the first
//   "scrivette/scrivette.INI" of $XDG_CONFIG_DIRS (default /etc/xdg); a
//   program outside the system folders (a home installation, a read-only
//   or another user's copy) is seeded from the file beside it instead when
//   there is one.
// The environment is read only for an installed copy.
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
