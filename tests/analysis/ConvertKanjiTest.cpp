// The conversion through the loadable module, with stand-in modules.
#include <dlfcn.h>
#include <gmock/gmock.h>

#include <limits>

#include "AnalysisFixture.h"
#include "support/Errors.h"

namespace scrivette::test {
namespace {

using ::testing::ElementsAre;

// Holds the module loaded for the test, so that its counters survive the
// analysis unloading it.
class LoadedModule {
public:
    explicit LoadedModule(const char* file) : handle_(::dlopen(file, RTLD_NOW | RTLD_LOCAL)) {}
    ~LoadedModule() {
        if (handle_) ::dlclose(handle_);
    }
    int Counter(const char* name) const {
        auto* value = static_cast<int*>(::dlsym(handle_, name));
        return value ? *value : -1;
    }
    explicit operator bool() const { return handle_ != nullptr; }

private:
    void* handle_;
};

class ConvertKanjiTest : public AnalysisTest {
protected:
    void Convert(const char* module, const LineList& lines) {
        TMailAnalysis converting(state, window, module);
        state.FWorkLines = lines;
        converting.ConvertKanji();
    }
};

TEST_F(ConvertKanjiTest, MissingModuleLeavesTheTextSilently) {
    Convert("/nonexistent/libnkf32.so", {"abc", "  d"});
    EXPECT_EQ(state.FWorkLines, (LineList{"abc", "  d"}));
    EXPECT_THAT(window.StatusHistory(), ::testing::IsEmpty());
}

TEST_F(ConvertKanjiTest, ModuleWithoutAnEntryIsNotCalled) {
    LoadedModule module(CONVERT_ONLY_NKF);
    ASSERT_TRUE(module);
    Convert(CONVERT_ONLY_NKF, {"abc"});
    EXPECT_EQ(state.FWorkLines, (LineList{"abc"}));
    EXPECT_EQ(module.Counter("fake_calls"), 0);
    EXPECT_THAT(window.StatusHistory(), ::testing::IsEmpty());
}

TEST_F(ConvertKanjiTest, ConvertsTheJoinedTextAndSplitsTheResult) {
    LoadedModule module(FAKE_NKF);
    ASSERT_TRUE(module);
    Convert(FAKE_NKF, {"a_b", "", "_c"});
    EXPECT_EQ(state.FWorkLines, (LineList{"a b", "", " c"}));
    EXPECT_EQ(module.Counter("fake_option"), 109);
    EXPECT_EQ(module.Counter("fake_calls"), 1);
}

TEST_F(ConvertKanjiTest, LoadedAtEveryConversion) {
    for (int i = 0; i < 2; ++i) Convert(FAKE_NKF, {"x_"});
    EXPECT_EQ(state.FWorkLines, (LineList{"x "}));
    // Unloaded after each conversion: a fresh load starts its counter anew.
    LoadedModule module(FAKE_NKF);
    EXPECT_EQ(module.Counter("fake_calls"), 0);
}

TEST_F(ConvertKanjiTest, OutputWithoutNulIsReadToTheBufferEnd) {
    Convert(FAKE_NKF, {"FILL"});  // "FILL\r\n": six bytes, a buffer of twelve
    EXPECT_EQ(state.FWorkLines, (LineList{std::string(12, 'x')}));
}

TEST_F(ConvertKanjiTest, EmptyTextGivesNoLines) {
    Convert(FAKE_NKF, {});
    EXPECT_TRUE(state.FWorkLines.Empty());
}

TEST_F(ConvertKanjiTest, AnalysisUsesTheModule) {
    TMailAnalysis converting(state, window, FAKE_NKF);
    converting.InputText("__Date:_5_Jan_1998\r\n");
    EXPECT_THAT(Memo(), ElementsAre("Date: 5 Jan 1998"));
    EXPECT_EQ(window.OutputFile(), "980105");
}

TEST(ConvertBufferSizeTest, DoubledLengthMustFitInt32) {
    constexpr std::size_t kMax = std::numeric_limits<int32_t>::max();
    EXPECT_EQ(ConvertBufferSize(0), 0);
    EXPECT_EQ(ConvertBufferSize(5), 10);
    EXPECT_EQ(ConvertBufferSize(kMax / 2), static_cast<int32_t>(kMax - 1));
    for (const std::size_t length :
         {kMax / 2 + 1, kMax, kMax + 1, std::numeric_limits<std::size_t>::max()}) {
        SCOPED_TRACE(length);
        EXPECT_THROW(ConvertBufferSize(length), OverflowError);
    }
}

}  // namespace
}  // namespace scrivette::test
