/*
 * Moves settings between an INI file and the structures the window works with. A load sets the
 * defaults, takes a single snapshot of the file's text and answers every key from it. Each writer
 * passes Rewrite a lambda that sets one group of keys; Rewrite surrounds it with the lock, a fresh
 * read and the replacement of the file. Table columns are stored as comma lists, which
 * SetCommaText parses and GetCommaText or JoinQuoted builds. FittedBounds touches no file and only
 * corrects bounds already loaded.
 */
#include "settings/SettingsFile.h"

#include <algorithm>
#include <functional>
#include <optional>
#include <tuple>
#include <utility>

#include "settings/IniFile.h"
#include "support/Errors.h"
#include "support/FileIO.h"
#include "support/Strings.h"

namespace scrivette {

namespace {

// These texts are stored in the file and compared exactly, so changing one makes the style in
// existing files unknown.
constexpr std::string_view kRegular = "Regular";
constexpr std::string_view kBold = "Bold";
constexpr std::string_view kItalic = "Italic";
constexpr std::string_view kBoldItalic = "BoldItalic";

// The scalar values are repeated as fallbacks in LoadSettings, and both places must agree: these
// hold when reading the file throws, those when a key is missing. workLines and isMailMagazine are
// no settings and stay as they are.
void ApplyDefaults(MainState& state) {
    state.mailFolder.clear();
    state.magazineFolder.clear();
    state.extension = ".TXT";
    state.dateFormat = "YYMMDD";
    state.lineLimit = 10;
    state.autoSave = false;
    state.removeFrame = false;
    for (LineList* column :
         {&state.findStrings, &state.fileHeaders, &state.magazineFlags, &state.serviceNames,
          &state.headerLines, &state.footerLines, &state.serviceStrings})
        column->Clear();
}

// Reads the style text; any other text than the four names is unknown.
void ApplyStyle(std::string_view style, FontSetting& font) {
    // "BoldItalic" sets both flags. "bold" in lower case matches no name, so both flags stay false
    // and styleKnown ends false.
    font.styleKnown = true;
    font.bold = style == kBold || style == kBoldItalic;
    font.italic = style == kItalic || style == kBoldItalic;
    if (!font.bold && !font.italic && style != kRegular) font.styleKnown = false;
}

// styleKnown plays no part here: a font with neither flag set is written as Regular, even when its
// stored style was unknown.
std::string_view StyleText(const FontSetting& font) {
    if (font.bold) return font.italic ? kBoldItalic : kBold;
    return font.italic ? kItalic : kRegular;
}

LineList CommaList(std::string_view text) {
    LineList list;
    SetCommaText(list, text);
    return list;
}

// Bytes from 0x80 up fail this test whether char is signed (negative) or unsigned (above 0x20), so
// CP932 lead bytes never count as blanks. NUL is no blank either.
bool IsCommaBlank(char c) { return c >= 0x01 && c <= 0x20; }

// An empty item gives false, which is why GetCommaText treats a list of one empty item separately.
// CP932 trail bytes start at 0x40 and cannot be mistaken for a quote, comma or blank.
bool NeedsQuotes(std::string_view item) {
    for (char c : item)
        if (IsCommaBlank(c) || c == '"' || c == ',') return true;
    return false;
}

// One open-write-close under the lock, on the file as it is now, so that
// keys another writer stored meanwhile are kept. A linked settings file is
// rewritten where its target is, and locked there.
void Rewrite(const std::filesystem::path& iniFile, const std::function<void(IniFile&)>& apply) {
    const std::filesystem::path target = LinkTarget(iniFile);
    // Locking has to come before the read: a writer finishing in between would have its keys
    // overwritten by the older text. The lock lasts until the function returns, after the
    // replacement. If apply throws, UpdateFile is not reached.
    const FileLock lock(target, LockMode::Exclusive);
    IniFile ini(target);
    apply(ini);
    ini.UpdateFile();
}

// The file's text as one writer left it. Under the shared lock no writer is
// between its read and its rename; a folder that cannot be locked still
// gives one whole version, as a writer replaces the file by renaming.
std::string SettingsText(const std::filesystem::path& iniFile) {
    const std::filesystem::path target = LinkTarget(iniFile);
    // Declared outside the try block so that the lock is still held during the read below; inside,
    // it would be released at the closing brace.
    std::optional<FileLock> lock;
    try {
        lock.emplace(target, LockMode::Shared);
    } catch (const FileError&) {
    }
    return ReadFileBytesIfExists(target).value_or(std::string());
}

}  // namespace

std::filesystem::path SettingsFileName(const std::filesystem::path& programFile) {
    // The path is copied because replace_extension changes it in place. Only the part from the
    // last dot is replaced: "app-1.2" becomes "app-1.INI".
    return std::filesystem::path(programFile).replace_extension(".INI");
}

LoadedSettings LoadSettings(const std::filesystem::path& iniFile, MainState& state) {
    ApplyDefaults(state);
    const std::string text = SettingsText(iniFile);
    const IniFile ini(iniFile, text);
    state.mailFolder = ini.ReadString("File", "DefaultPath", "");
    state.magazineFolder = ini.ReadString("File", "MailMagPath", "");
    state.extension = ini.ReadString("File", "Extension", ".TXT");
    state.dateFormat = ini.ReadString("Format", "Date", "YYMMDD");
    state.lineLimit = ini.ReadInteger("Format", "LineLimit", 10);
    state.autoSave = ini.ReadBool("Setting", "AutoSave", false);
    state.removeFrame = ini.ReadBool("Setting", "HeaderDelete", false);
    // FindString, ServiceName and ServiceString, the columns written with JoinQuoted, are read
    // through ReadIniStringOfText, the others through ini. Both use the same text, so the columns
    // of a table come from one version of the file.
    state.findStrings = CommaList(ReadIniStringOfText(text, "Format", "FindString", ""));
    state.fileHeaders = CommaList(ini.ReadString("Format", "FileHeader", ""));
    state.magazineFlags = CommaList(ini.ReadString("Format", "MailMagazine", ""));
    state.serviceNames = CommaList(ReadIniStringOfText(text, "WebMail", "ServiceName", ""));
    state.headerLines = CommaList(ini.ReadString("WebMail", "HeaderLine", ""));
    state.footerLines = CommaList(ini.ReadString("WebMail", "FooterLine", ""));
    state.serviceStrings = CommaList(ReadIniStringOfText(text, "WebMail", "ServiceString", ""));

    LoadedSettings loaded;
    loaded.font.name = ini.ReadString("Font", "Name", kDefaultFontName);
    loaded.font.size = ini.ReadInteger("Font", "Size", 9);
    // A missing Style key falls back to Regular and therefore counts as a known style.
    ApplyStyle(ini.ReadString("Font", "Style", kRegular), loaded.font);
    loaded.bounds.left = ini.ReadInteger("Position", "Left", 0);
    loaded.bounds.top = ini.ReadInteger("Position", "Top", 0);
    loaded.bounds.width = ini.ReadInteger("Position", "Width", 400);
    loaded.bounds.height = ini.ReadInteger("Position", "Height", 270);
    return loaded;
}

namespace {

// One axis: the extent no larger than the area's, the start inside it.
std::pair<int32_t, int32_t> FitSpan(int64_t start, int64_t extent, int64_t areaStart,
                                    int64_t areaExtent) {
    // For an area from 0 with extent 1920, a stored start of 1800 and extent of 400 give last =
    // 1520, so the span moves to 1520. An extent of 3000 shrinks to 1920 and starts at 0. The
    // inner max keeps the upper limit at 1 or more, as std::clamp requires limits in order.
    const int64_t fitted = std::clamp<int64_t>(extent, 1, std::max<int64_t>(1, areaExtent));
    // With an area extent of 0, fitted is 1 and the sum falls one below areaStart; the max lifts
    // it back, so the clamp below gets valid limits.
    const int64_t last = std::max(areaStart, areaStart + areaExtent - fitted);
    return {static_cast<int32_t>(std::clamp(start, areaStart, last)), static_cast<int32_t>(fitted)};
}

}  // namespace

WindowBounds FittedBounds(const WindowBounds& stored, const WindowBounds& area) {
    WindowBounds fitted;
    std::tie(fitted.left, fitted.width) = FitSpan(stored.left, stored.width, area.left, area.width);
    std::tie(fitted.top, fitted.height) = FitSpan(stored.top, stored.height, area.top, area.height);
    return fitted;
}

void WriteFileSettings(const std::filesystem::path& iniFile, const MainState& state) {
    // The lambda can capture by reference because Rewrite runs it before returning. If one value
    // holds a line break or NUL, WriteString throws inside it and none of the seven keys reaches
    // the file.
    Rewrite(iniFile, [&](IniFile& ini) {
        ini.WriteString("File", "DefaultPath", state.mailFolder);
        ini.WriteString("File", "MailMagPath", state.magazineFolder);
        ini.WriteString("File", "Extension", state.extension);
        ini.WriteString("Format", "Date", state.dateFormat);
        ini.WriteInteger("Format", "LineLimit", state.lineLimit);
        ini.WriteBool("Setting", "AutoSave", state.autoSave);
        ini.WriteBool("Setting", "HeaderDelete", state.removeFrame);
    });
}

// The three columns are parallel, row by row, so they are saved in one pass; separate rewrites
// could let a reader see rows that do not match.
void WriteFileHeaderTable(const std::filesystem::path& iniFile, const MainState& state) {
    Rewrite(iniFile, [&](IniFile& ini) {
        ini.WriteString("Format", "FindString", JoinQuoted(state.findStrings));
        ini.WriteString("Format", "FileHeader", GetCommaText(state.fileHeaders));
        ini.WriteString("Format", "MailMagazine", GetCommaText(state.magazineFlags));
    });
}

void WriteWebMailTable(const std::filesystem::path& iniFile, const MainState& state) {
    Rewrite(iniFile, [&](IniFile& ini) {
        ini.WriteString("WebMail", "ServiceName", JoinQuoted(state.serviceNames));
        ini.WriteString("WebMail", "HeaderLine", GetCommaText(state.headerLines));
        ini.WriteString("WebMail", "FooterLine", GetCommaText(state.footerLines));
        ini.WriteString("WebMail", "ServiceString", JoinQuoted(state.serviceStrings));
    });
}

void WriteFontSetting(const std::filesystem::path& iniFile, const FontSetting& font) {
    Rewrite(iniFile, [&](IniFile& ini) {
        ini.WriteString("Font", "Name", font.name);
        ini.WriteInteger("Font", "Size", font.size);
        ini.WriteString("Font", "Style", StyleText(font));
    });
}

void WriteWindowBounds(const std::filesystem::path& iniFile, const WindowBounds& bounds) {
    Rewrite(iniFile, [&](IniFile& ini) {
        ini.WriteInteger("Position", "Top", bounds.top);
        ini.WriteInteger("Position", "Left", bounds.left);
        ini.WriteInteger("Position", "Width", bounds.width);
        ini.WriteInteger("Position", "Height", bounds.height);
    });
}

std::string GetCommaText(const LineList& list) {
    // Without this case the text would be empty and read back as a list with no items. Two empty
    // items need no such care: they give ",", which parses back to two.
    if (list.Count() == 1 && list[0].empty()) return "\"\"";
    std::string text;
    // A flag is used because an empty text does not prove that no item was added: the items "" and
    // "a" must give ",a".
    bool first = true;
    for (const auto& item : list) {
        if (!first) text += ',';
        first = false;
        text += NeedsQuotes(item) ? QuotedItem(item) : std::string(item);
    }
    return text;
}

void SetCommaText(LineList& list, std::string_view text) {
    list.Clear();
    std::size_t pos = 0;
    const auto skipBlanks = [&] {
        while (pos < text.size() && IsCommaBlank(text[pos])) ++pos;
    };
    skipBlanks();
    // The text a b,"c ""d""", gives four items: a, b, c "d" and an empty one. A blank separates
    // items just as a comma does, and each round consumes at least one byte, as an empty unquoted
    // item can only stand before a comma.
    while (pos < text.size()) {
        std::string item;
        if (text[pos] == '"') {
            // Up to the first quote that is not doubled, or the end.
            for (++pos; pos < text.size(); ++pos) {
                if (text[pos] != '"') {
                    item += text[pos];
                } else if (pos + 1 < text.size() && text[pos + 1] == '"') {
                    item += '"';
                    ++pos;
                } else {
                    ++pos;
                    break;
                }
            }
        } else {
            // A quote inside an unquoted item is an ordinary byte: a"b stays one item.
            while (pos < text.size() && !IsCommaBlank(text[pos]) && text[pos] != ',')
                item += text[pos++];
        }
        list.Add(std::move(item));
        skipBlanks();
        // Just one comma is taken per item, so "a,,b" keeps its empty middle item.
        if (pos < text.size() && text[pos] == ',') {
            ++pos;
            skipBlanks();
            // A comma at the very end announces one more item, which the loop would not reach
            // because no text is left.
            if (pos == text.size()) list.Add(std::string());
        }
    }
}

}  // namespace scrivette
