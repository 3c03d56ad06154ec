// The fixed texts are the CP932 forms of their readable texts.
#include <gtest/gtest.h>

#include "analysis/Texts.h"
#include "codec/Cp932.h"

namespace scrivette {
namespace {

TEST(TextsTest, EachIsTheCp932FormOfItsReadableText) {
    const struct {
        std::string_view constant;
        const char* readable;
    } cases[] = {
        {texts::kAnalyzing, "解析中"},
        {texts::kFailed, "処理できませんでした"},
        {texts::kSaved, "保存完了"},
        {texts::kFileExists, "既にファイルが存在しています"},
        {texts::kNoFileName, "ファイル名が設定されていません"},
        {texts::kTitle, "Scrivette"},
        {texts::kYearMark, "年"},
        {texts::kMonthMark, "月"},
        {texts::kDayMark, "日"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.readable);
        EXPECT_EQ(c.constant, cp932::FromUtf8(c.readable));
    }
}

// Every text of texts/Texts.txt, as the build generated it: its constant is
// the exact CP932 form of the readable text, and reads back as it.
TEST(TextsTest, EveryGeneratedTextIsTheCp932FormOfItsReadableText) {
    ASSERT_GT(texts::kEveryTextCount, 0u);
    for (std::size_t i = 0; i < texts::kEveryTextCount; ++i) {
        const texts::ReadableText& text = texts::kEveryText[i];
        SCOPED_TRACE(std::string(text.name));
        EXPECT_EQ(text.cp932, cp932::FromUtf8(text.readable));
        EXPECT_EQ(cp932::ToUtf8Strict(text.cp932), std::string(text.readable));
    }
}

}  // namespace
}  // namespace scrivette
