#pragma once
// The settings file: its name, the load at start-up and the five writers.
// Every writer rewrites the file atomically under a lock, after re-reading
// it, so no other writer's keys are lost; a file that cannot be written
// raises a FileError naming it. The load reads the file once, under the
// lock's shared form, so it never mixes two writers' versions.
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "settings/MainState.h"
#include "support/LineList.h"
#include "texts/Cp932Texts.h"  // kDefaultFontName

namespace scrivette {

// The program's own path with its extension replaced by ".INI" (appended
// when it has none).
std::filesystem::path SettingsFileName(const std::filesystem::path& programFile);

// The defaults of every member are the settings' defaults.
struct FontSetting {
    std::string name{kDefaultFontName};  // CP932
    int32_t size = 9;
    bool styleKnown = true;  // false: the stored style was none of the four names
    bool bold = false;
    bool italic = false;
};

struct WindowBounds {
    int32_t left = 0;
    int32_t top = 0;
    int32_t width = 400;
    int32_t height = 270;
};

// The stored bounds fitted to the area a window may take (the available
// area of its screen): at least 1 and at most the area's size, and wholly
// inside the area. The arithmetic is 64-bit, so no stored value overflows.
WindowBounds FittedBounds(const WindowBounds& stored, const WindowBounds& area);

struct LoadedSettings {
    FontSetting font;
    WindowBounds bounds;
};

// Fills the state's settings and tables; returns the font and window bounds
// for the window to apply. A missing file gives every default. An existing
// file that cannot be read raises a FileError naming it, after the state
// has been given every default (LoadedSettings{} holds the others).
LoadedSettings LoadSettings(const std::filesystem::path& iniFile, MainState& state);

// The writers: each takes the lock on the settings file's folder (the
// folder of the link's target when the file is a symbolic link), re-reads
// the file, writes its own keys in their fixed order and replaces the file
// atomically. A value that cannot be stored, or a file or folder that
// cannot be written, raises a FileError and leaves the file as it was.
void WriteFileSettings(const std::filesystem::path& iniFile, const MainState& state);
void WriteFileHeaderTable(const std::filesystem::path& iniFile, const MainState& state);
void WriteWebMailTable(const std::filesystem::path& iniFile, const MainState& state);
void WriteFontSetting(const std::filesystem::path& iniFile, const FontSetting& font);
void WriteWindowBounds(const std::filesystem::path& iniFile, const WindowBounds& bounds);

// The toolkit's comma-list form of a line list: items joined by ",", an
// item quoted (inner quotes doubled) when it holds a byte 0x01-0x20, a
// double quote or a comma; a single empty item is "". The parse reads both
// list forms byte by byte; a quote that is never closed runs to the end of
// the text, and bytes right after a closing quote begin the next item.
std::string GetCommaText(const LineList& list);
void SetCommaText(LineList& list, std::string_view text);

}  // namespace scrivette
