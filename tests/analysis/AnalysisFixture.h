#pragma once
// What the analysis tests share: a state with the settings' defaults, a
// headless window and an analysis without a conversion module; the test
// kit's temporary folder and text helpers; the conversion modules.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "analysis/Analysis.h"
#include "analysis/HeadlessWindow.h"
#include "kit/LoadedModule.h"
#include "kit/TempFolder.h"
#include "settings/MainState.h"

namespace scrivette::test {

// The modules the build puts beside the tests: the real one, and the
// stand-ins of modules/.
inline const std::filesystem::path kNkf32Module = ModuleBesideTest(NKF32_MODULE_NAME);
inline const std::filesystem::path kFakeNkf = ModuleBesideTest(FAKE_NKF_NAME);
inline const std::filesystem::path kConvertOnlyNkf = ModuleBesideTest(CONVERT_ONLY_NKF_NAME);
inline const std::filesystem::path kLineFeedSafeNkf = ModuleBesideTest(LINE_FEED_SAFE_NKF_NAME);
inline const std::filesystem::path kCuttingNkf = ModuleBesideTest(CUTTING_NKF_NAME);
inline const std::filesystem::path kLossOnlyNkf = ModuleBesideTest(LOSS_ONLY_NKF_NAME);

class AnalysisTest : public ::testing::Test {
protected:
    AnalysisTest() {
        state.extension = ".TXT";
        state.dateFormat = "YYMMDD";
        state.lineLimit = 10;
    }

    // Fills the working lines as an input command does and analyses them.
    void Analyze(const LineList& lines) {
        state.workLines = lines;
        analysis.AnalyzeText();
    }
    std::vector<std::string> Memo() const {
        std::vector<std::string> lines;
        for (std::size_t i = 0; i < window.MemoLineCount(); ++i)
            lines.push_back(window.MemoLine(i));
        return lines;
    }

    MainState state;
    HeadlessWindow window;
    MailAnalysis analysis{state, window, "/nonexistent/libnkf32.so"};
};

}  // namespace scrivette::test
