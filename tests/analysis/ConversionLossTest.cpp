// What the analysis learns from the conversion module's optional entries:
// a paste is Shift_JIS, and what the conversion lost, by memo line.
#include <gmock/gmock.h>

#include "AnalysisFixture.h"

namespace scrivette::test {
namespace {

using ::testing::ElementsAre;

class ConversionLossTest : public AnalysisTest {
protected:
    MailAnalysis converting{state, window, kNkf32Module};
};

TEST_F(ConversionLossTest, APasteOfHalfWidthKatakanaStaysAsItIs) {
    const std::string paste = "Re: \xc3\xbd";  // Re: ﾃｽ
    converting.InputPastedText(paste);
    EXPECT_THAT(Memo(), ElementsAre(paste));
    EXPECT_TRUE(converting.LastLoss().known);
    EXPECT_EQ(converting.LastLoss().lost, 0);
    // The same bytes from a file (or standard input) are detected: EUC-JP.
    converting.InputText(paste);
    EXPECT_THAT(Memo(), ::testing::Not(ElementsAre(paste)));
}

TEST_F(ConversionLossTest, LossesAreCountedByMemoLine) {
    // Two leading empty lines go; the lost characters are on memo lines 2 and 3.
    converting.InputText(
        "\r\n\r\nDate: 5 Jan 1998\r\n\xe6\x97\xa5\xf0\x9f\x98\x80\r\n\xc2\xa9\x80\r\n");
    const ConversionLoss& loss = converting.LastLoss();
    EXPECT_TRUE(loss.known);
    EXPECT_EQ(loss.lost, 2);
    EXPECT_EQ(loss.approximated, 1);
    ASSERT_EQ(loss.first.size(), 2u);
    EXPECT_EQ(loss.first[0].line, 2);
    EXPECT_EQ(loss.first[0].what, U'\U0001F600');
    EXPECT_EQ(loss.first[1].line, 3);
    EXPECT_EQ(loss.first[1].what, LostCharacter::kInvalidByte + 0x80);
}

TEST_F(ConversionLossTest, AModuleWithoutTheEntriesReportsNothing) {
    MailAnalysis fake(state, window, kFakeNkf);
    fake.InputPastedText("a_b");
    EXPECT_FALSE(fake.LastLoss().known);
    EXPECT_THAT(fake.LastLoss().first, ::testing::IsEmpty());
}

TEST(ReadConversionLoss, TakesOnlyOffsetsInsideTheOutputInOrder) {
    static const int64_t offsets[] = {4, 1, 0};
    auto counts = [](int64_t* lost, int64_t* approximated) { *lost = 3, *approximated = -5; };
    auto loss = [](int32_t i, int64_t* offset, uint32_t* what) -> int32_t {
        if (i >= 3) return 0;
        *offset = offsets[i];
        *what = 'x';
        return 1;
    };
    const ConversionLoss read = ReadConversionLoss(counts, loss, "ab\ncd");
    EXPECT_EQ(read.lost, 3);
    EXPECT_EQ(read.approximated, 0);
    ASSERT_EQ(read.first.size(), 1u);  // 1 comes before 4: the rest is not believed
    EXPECT_EQ(read.first[0].line, 2);
    EXPECT_FALSE(ReadConversionLoss(nullptr, loss, "x").known);
}

}  // namespace
}  // namespace scrivette::test
