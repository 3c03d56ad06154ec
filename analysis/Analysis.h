#pragma once
// The analysis of one mail and the save command, working on the main window
// state through the window operations. Qt-free.
#include <filesystem>
#include <string>
#include <string_view>

#include "analysis/WindowOps.h"
#include "settings/MainState.h"
#include "support/Runtime.h"

namespace scrivette {

// The conversion module's file name; it is loaded from the program's folder.
inline constexpr const char* kModuleFileName = "libnkf32.so";

class TMailAnalysis {
public:
    // module: full path of the conversion module (need not exist).
    TMailAnalysis(TMainState& state, WindowOps& window, std::filesystem::path module);

    // The input sequence shared by paste, open and drop.
    // Paste: status "解析中", text split into the working lines, title
    // "Scrivette", analysis.
    void InputText(std::string_view text);
    // Open and drop: status "解析中", the file read as bytes (a FileError
    // leaves title and memo as they were), title "Scrivette [name]", analysis.
    void InputFile(const std::filesystem::path& file);

    // True while an analysis runs (it yields, so commands may arrive).
    bool Busy() const { return busy_; }

    void AnalyzeText();
    void MFSaveClick();

    // The steps, public for their tests.
    static int32_t FindTextColumn(std::string_view line);
    void ConvertKanji();
    void RemoveWebMailFrame();
    void FindDateLine();
    std::string ClassifyMail();
    void MakeOutputName(const TDate& date);

private:
    TMainState& state_;
    WindowOps& window_;
    std::filesystem::path module_;
    bool busy_ = false;
};

}  // namespace scrivette
