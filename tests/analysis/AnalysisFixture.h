#pragma once
// What the analysis tests share: a state with the settings' defaults, a
// headless window, an analysis without a conversion module, and a
// temporary folder.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "analysis/Analysis.h"
#include "analysis/HeadlessWindow.h"
#include "codec/Cp932.h"
#include "settings/MainState.h"

namespace scrivette::testing {

// CP932 bytes of a readable text.
inline std::string Sj(const char* utf8) { return cp932::FromUtf8(utf8); }

// A fresh folder under the system's temporary folder, removed at the end.
class TempFolder {
public:
    TempFolder() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "scrivette-XXXXXX").string();
        path_ = ::mkdtemp(pattern.data());
    }
    ~TempFolder() { std::filesystem::remove_all(path_); }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }
    // The folder as the settings hold it: CP932, with its trailing separator.
    std::string Folder() const { return cp932::FromUtf8(path_.string()) + "/"; }
    std::filesystem::path Write(const std::string& name, const std::string& content) const {
        const auto file = path_ / name;
        std::ofstream(file, std::ios::binary) << content;
        return file;
    }

private:
    std::filesystem::path path_;
};

inline std::string ReadFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

class AnalysisTest : public ::testing::Test {
protected:
    AnalysisTest() {
        state.FExtension = ".TXT";
        state.FDateFormat = "YYMMDD";
        state.FLineLimit = 10;
    }

    // Fills the working lines as an input command does and analyses them.
    void Analyze(const LineList& lines) {
        state.FWorkLines = lines;
        analysis.AnalyzeText();
    }
    std::vector<std::string> Memo() const {
        std::vector<std::string> lines;
        for (std::size_t i = 0; i < window.MemoLineCount(); ++i)
            lines.push_back(window.MemoLine(i));
        return lines;
    }

    TMainState state;
    HeadlessWindow window;
    TMailAnalysis analysis{state, window, "/nonexistent/libnkf32.so"};
};

}  // namespace scrivette::testing
