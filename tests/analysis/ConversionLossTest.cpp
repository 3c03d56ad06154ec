// What the analysis learns from the conversion module's optional entries:
// a paste is Shift_JIS, and what the conversion lost, by memo line.
#include <gmock/gmock.h>

#include "AnalysisFixture.h"

namespace scrivette::test {
namespace {

using ::testing::ElementsAre;
using ::testing::FieldsAre;
using ::testing::IsEmpty;

class ConversionLossTest : public AnalysisTest {
protected:
    // Shares state and window with the fixture's own analysis, so Memo() shows the result of
    // whichever analysis ran last. Both are base class members and therefore exist before this one
    // is built.
    MailAnalysis converting{state, window, kNkf32Module};
};

TEST_F(ConversionLossTest, APasteOfHalfWidthKatakanaStaysAsItIs) {
    // The two bytes are valid as two half-width katakana in Shift_JIS and also as one two-byte
    // EUC-JP character, so only the way the text came in can settle the reading.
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
    // A byte that belongs to no character has no code point, so it is reported as its value added
    // to kInvalidByte.
    EXPECT_EQ(loss.first[1].what, LostCharacter::kInvalidByte + 0x80);
}

TEST_F(ConversionLossTest, ApproximationsAreNamedByMemoLineWithWhatTheyBecame) {
    // The leading empty lines go, as for the lost ones: memo lines 2 and 3.
    converting.InputText(
        "\r\n\r\nDate: 5 Jan 1998\r\ncaf\xc3\xa9 \xe2\x80\x8bx\r\n"
        "\xf0\x9f\x98\x80 e\xcc\x81 \xe2\x84\xa2\r\n");
    const ConversionLoss& loss = converting.LastLoss();
    // These are the accented e, the zero-width space, the combining accent and the trade mark
    // sign. An empty replacement still counts as an approximation, while the emoji goes to the
    // other list.
    EXPECT_EQ(loss.approximated, 4);
    EXPECT_THAT(loss.firstApproximated,
                ElementsAre(FieldsAre(2, U'\u00e9', "e"), FieldsAre(2, U'\u200b', ""),
                            FieldsAre(3, U'\u0301', ""), FieldsAre(3, U'\u2122', "TM")));
    ASSERT_EQ(loss.first.size(), 1u);
    EXPECT_EQ(loss.first[0].line, 3);
}

TEST_F(ConversionLossTest, APastesApproximationsComeFromItsOwnEncoding) {
    // The window's encoding approximated them; the module, given Shift_JIS,
    // approximates nothing more. The empty first line goes.
    cp932::LossCounts encoding;
    // The literal is split before the 1 because a hex escape takes every hex digit that follows,
    // and the digit would otherwise join \xa5.
    const std::string paste = cp932::FromUtf8BestFit(
        "\nDate: 5 Jan 1998\n\xc2\xa0\xc2\xa0\xf0\x9f\x98\x80\nx \xc2\xa9 \xc2\xa5"
        "1\n",
        &encoding);
    converting.InputPastedText(paste, encoding);
    const ConversionLoss& loss = converting.LastLoss();
    EXPECT_EQ(loss.approximated, 4);
    // The yen sign has a code, the backslash byte's, that it stands in for.
    EXPECT_THAT(loss.firstApproximated,
                ElementsAre(FieldsAre(2, U'\u00a0', " "), FieldsAre(2, U'\u00a0', " "),
                            FieldsAre(3, U'\u00a9', "(C)"), FieldsAre(3, U'\u00a5', "\\")));
    ASSERT_EQ(loss.first.size(), 1u);
    EXPECT_EQ(loss.first[0].line, 2);
}

TEST_F(ConversionLossTest, AModuleThatNamesNoApproximationsReportsAsBefore) {
    MailAnalysis older(state, window, kLossOnlyNkf);
    // The expected values show how this module reports: each ~ counts as approximated and the ? as
    // a lost emoji, while the text itself passes unchanged. The total of 2 therefore stands beside
    // an empty list.
    older.InputText("Date: 5 Jan 1998\r\na~b\r\nc?d~\r\n");
    const ConversionLoss& loss = older.LastLoss();
    EXPECT_TRUE(loss.known);
    EXPECT_EQ(loss.lost, 1);
    EXPECT_EQ(loss.approximated, 2);
    EXPECT_THAT(loss.first, ElementsAre(FieldsAre(3, U'\U0001F600')));
    EXPECT_THAT(loss.firstApproximated, IsEmpty());
    EXPECT_THAT(Memo(), ElementsAre("Date: 5 Jan 1998", "a~b", "c?d~"));
}

TEST_F(ConversionLossTest, AModuleWithoutTheEntriesReportsNothing) {
    MailAnalysis fake(state, window, kFakeNkf);
    fake.InputPastedText("a_b");
    // A false value here means that nothing was reported, which differs from a known loss of zero.
    EXPECT_FALSE(fake.LastLoss().known);
    EXPECT_THAT(fake.LastLoss().first, ::testing::IsEmpty());
}

TEST(ReadConversionLoss, TakesOnlyOffsetsInsideTheOutputInOrder) {
    // Static, so that the lambda can read it without a capture and still convert to a plain
    // function pointer.
    static const int64_t offsets[] = {4, 1, 0};
    auto counts = [](int64_t* lost, int64_t* approximated) { *lost = 3, *approximated = -5; };
    auto loss = [](int32_t i, int64_t* offset, uint32_t* what) -> int32_t {
        // The entry is asked by index; returning 0 ends the list.
        if (i >= 3) return 0;
        *offset = offsets[i];
        *what = 'x';
        return 1;
    };
    const ConversionLoss read = ReadConversionLoss(counts, loss, "ab\ncd");
    EXPECT_EQ(read.lost, 3);
    // The module's count of -5 is taken as 0.
    EXPECT_EQ(read.approximated, 0);
    ASSERT_EQ(read.first.size(), 1u);  // 1 comes before 4: the rest is not believed
    EXPECT_EQ(read.first[0].line, 2);
    // Without the counts entry nothing is known, even when the list entry is there.
    EXPECT_FALSE(ReadConversionLoss(nullptr, loss, "x").known);
}

TEST(ReadConversionLoss, TakesTheApproximationsAsTheLosses) {
    static const int64_t offsets[] = {0, 3, 2};
    auto counts = [](int64_t* lost, int64_t* approximated) { *lost = 0, *approximated = 3; };
    auto approximation = [](int32_t i, int64_t* offset, uint32_t* what) -> int32_t {
        if (i >= 3) return 0;
        *offset = offsets[i];
        *what = i == 0 ? 0xa9 : 0x2122;
        return 1;
    };
    const ConversionLoss read = ReadConversionLoss(counts, nullptr, "ab\ncd", approximation);
    EXPECT_THAT(read.first, IsEmpty());
    // 2 comes after 3: the rest is not believed.
    EXPECT_THAT(read.firstApproximated,
                ElementsAre(FieldsAre(1, U'\u00a9', "(C)"), FieldsAre(2, U'\u2122', "TM")));
}

TEST(ConversionLoss, DroppedLinesAndAnEarlierStepKeepBothKindsInLineOrder) {
    ConversionLoss loss;
    loss.known = true;
    loss.lost = 2;
    loss.approximated = 3;
    loss.first = {{1, U'a'}, {4, U'b'}};
    loss.firstApproximated = {{1, U'\u00a9', "(C)"}, {2, U'\u200b', ""}, {5, U'\u2122', "TM"}};
    // Entries on the dropped line go and the others move up by one, so 4 becomes 3. The totals
    // stay, as the sum of 23 below shows: 3 + 20.
    loss.DropFirstLines(1);
    EXPECT_THAT(loss.first, ElementsAre(FieldsAre(3, U'b')));
    EXPECT_THAT(loss.firstApproximated,
                ElementsAre(FieldsAre(1, U'\u200b', ""), FieldsAre(4, U'\u2122', "TM")));

    ConversionLoss paste;
    paste.known = true;
    paste.approximated = 20;
    for (int line = 1; line <= 16; ++line)
        paste.firstApproximated.push_back({line, U'\u00a0', " "});
    loss.Add(paste);
    EXPECT_EQ(loss.approximated, 23);
    ASSERT_EQ(loss.firstApproximated.size(), 16u);                         // the first few only
    EXPECT_THAT(loss.firstApproximated[0], FieldsAre(1, U'\u00a0', " "));  // the paste's first
    EXPECT_THAT(loss.firstApproximated[1], FieldsAre(1, U'\u200b', ""));
    EXPECT_THAT(loss.firstApproximated[15], FieldsAre(14, U'\u00a0', " "));

    ConversionLoss unknown;
    // Adding to a loss that is not known leaves its list empty.
    unknown.Add(paste);
    EXPECT_THAT(unknown.firstApproximated, IsEmpty());
}

}  // namespace
}  // namespace scrivette::test
