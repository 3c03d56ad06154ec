#pragma once
// The settings file: its name, the load at start-up and the five writers.
// Every writer rewrites the file atomically under a lock, after re-reading
// it, so no other writer's keys are lost; a file that cannot be written
// raises a FileError naming it.
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "settings/MainState.h"
#include "support/LineList.h"

namespace scrivette {

// The program's own path with its extension replaced by ".INI" (appended
// when it has none).
std::filesystem::path SettingsFileName(const std::filesystem::path& programFile);

struct TFontSetting {
    std::string Name;   // CP932
    int32_t Size = 9;
    bool StyleKnown = true;  // false: the stored style was none of the four names
    bool Bold = false;
    bool Italic = false;
};

struct TWindowBounds {
    int32_t Left = 0;
    int32_t Top = 0;
    int32_t Width = 400;
    int32_t Height = 270;
};

struct TLoadedSettings {
    TFontSetting Font;
    TWindowBounds Bounds;
};

// Fills the state's settings and tables; returns the font and window bounds
// for the window to apply. A missing file gives every default.
TLoadedSettings LoadSettings(const std::filesystem::path& iniFile, TMainState& state);

void WriteFileSettings(const std::filesystem::path& iniFile, const TMainState& state);
void WriteFileHeaderTable(const std::filesystem::path& iniFile, const TMainState& state);
void WriteWebMailTable(const std::filesystem::path& iniFile, const TMainState& state);
void WriteFontSetting(const std::filesystem::path& iniFile, const TFontSetting& font);
void WriteWindowBounds(const std::filesystem::path& iniFile, const TWindowBounds& bounds);

// The toolkit's comma-list form of a line list.
std::string GetCommaText(const LineList& list);
void SetCommaText(LineList& list, std::string_view text);

}  // namespace scrivette
