#pragma once
// The analysis of one mail and the save command, working on the main window
// state through the window operations. Qt-free.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/WindowOps.h"
#include "settings/MainState.h"
#include "support/Runtime.h"

namespace scrivette {

// The conversion module's file name; it is loaded from the program's folder.
inline constexpr const char* kModuleFileName = "libnkf32.so";
// The option the conversion module is always given ("m").
inline constexpr int32_t kNkfOption = 109;

class TMailAnalysis {
public:
    // module: full path of the conversion module (need not exist).
    TMailAnalysis(TMainState& state, WindowOps& window, std::filesystem::path module);

    // The input sequence shared by paste, open and drop. Both are refused,
    // with nothing changed, while an analysis runs.
    // Paste: status "解析中", text split into the working lines, title
    // "Scrivette", analysis.
    void InputText(std::string_view text);
    // Open and drop: status "解析中", the file read as bytes (a FileError
    // leaves title and memo as they were), title "Scrivette [name]", analysis.
    void InputFile(const std::filesystem::path& file);

    // True while an analysis runs (it yields, so commands may arrive).
    bool Busy() const { return busy_; }

    void AnalyzeText();
    // The save command; refused while an analysis runs (the automatic save
    // at the end of an analysis is part of it).
    void MFSaveClick();

    // The steps, public for their tests.
    static int32_t FindTextColumn(std::string_view line);
    void ConvertKanji();
    void RemoveWebMailFrame();
    void FindDateLine();
    std::string ClassifyMail();
    void MakeOutputName(const TDate& date);

    // The frame lines of a row: the first h and the last f working lines.
    using FrameLines = std::vector<std::string_view>;
    void CollectFrameLines(int32_t h, int32_t f, FrameLines& search) const;
    void DeleteFrameLines(int32_t h, int32_t f);

private:
    void Analyze(std::string joined);
    void RunAnalysis(std::optional<std::string> input);
    void ConvertText(std::optional<std::string>& input);
    void CleanLines();
    void FinishAnalysis();
    void SaveMemo();

    TMainState& state_;
    WindowOps& window_;
    std::filesystem::path module_;
    bool busy_ = false;
};

// The text as splitting it into lines and joining them again gives it: up to
// its first NUL, every line break made CR LF, a last line closed by one.
std::string JoinedText(std::string_view text);
std::string JoinedText(std::string&& text);  // reuses a text that is joined already

// Where the save command puts a mail of that name: the folder of the last
// classification followed directly by the name, and the extension when the
// name has none (no dot behind its last separator). The name is not empty.
std::string SaveFileName(const TMainState& state, std::string_view name);

// The conversion's output buffer: twice the text's length, which must fit a
// 32-bit signed integer (OverflowError otherwise).
int32_t ConvertBufferSize(std::size_t textLength);

// The proposed name: name when folder + name + ext does not exist, else name
// followed by the first suffix byte from "A" upward whose file does not
// exist. The run takes only bytes that are a visible one-byte character
// (no control byte, no lead byte of a double-byte character). Stepping past
// code 255 raises an OverflowError.
std::string FreeOutputName(std::string_view folder, std::string_view name, std::string_view ext,
                           const std::function<bool(const std::string&)>& exists);

}  // namespace scrivette
