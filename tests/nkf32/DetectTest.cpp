// The detection walks each coding on its own and rests a coding that is
// clearly behind; it must answer as the byte-by-byte walk does on any text.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "codec/Cp932.h"
#include "nkf32/Coding.h"

namespace scrivette::nkf {
namespace {

// A small fixed generator: the same texts at every run.
class Random {
public:
    explicit Random(std::uint32_t seed) : state_(seed * 2654435761u + 1) {}
    std::uint32_t Next(std::uint32_t bound) {
        state_ ^= state_ << 13;
        state_ ^= state_ >> 17;
        state_ ^= state_ << 5;
        return state_ % bound;
    }

private:
    std::uint32_t state_;
};

// Pieces of text in each coding and between them: kana, kanji, symbols,
// half-width katakana, the user-defined and NEC-selected rows, Latin
// letters, longer UTF-8, escapes, and bytes that are no character at all.
const std::vector<std::string>& Pieces() {
    static const std::vector<std::string> pieces = {
        "a",
        "The text ",
        "  ",
        "\r\n",
        "\n",
        "caf",
        "=?",
        "\x1b$B",
        "\x1b(B",
        "\x0e",
        "\x0f",
        "\x82\xa0\x82\xa2",
        "\x93\xfa\x96\x7b",
        "\x81\x40",
        "\xb6\xc5",
        "\xb1",
        "\xed\x40",
        "\xf0\x40",
        "\xfa\x40",
        "\x87\x40",  // Shift_JIS
        "\xa4\xb3\xa4\xf3",
        "\xc6\xfc\xcb\xdc",
        "\xa1\xa2",
        "\x8e\xb6",
        "\x8f\xb0\xa1",
        "\xad\xa1",
        "\xf5\xa1",
        "\xa9\xa1",
        "\xfe\xfe",  // EUC-JP
        "\xe3\x81\x93",
        "\xe6\x97\xa5",
        "\xc3\xa9",
        "\xce\xb1",
        "\xc2\xa0",
        "\xcc\x81",
        "\xf0\x9f\x98\x80",
        "\xe2\x80\x94",
        "\xef\xbc\xa1",
        "\xed\x9f\xbf",  // UTF-8
        "\x80",
        "\xa0",
        "\xc0",
        "\xc1\xbf",
        "\xe0\x80",
        "\xf4\x90",
        "\xf8",
        "\xff",
        "\xfd",
        "\xe3\x81",
        "\xf0\x9f\x98",
        "\xbf\xbf\xbf",  // cut or malformed
    };
    return pieces;
}

// A text of pieces, mostly of one kind so that one coding leads at times,
// the others falling behind fast or slowly.
std::string RandomText(Random& random, std::size_t pieces) {
    const auto& all = Pieces();
    const std::uint32_t kind = random.Next(4);
    const std::uint32_t foreignOneIn = 2u << random.Next(7);
    std::string text;
    for (std::size_t i = 0; i < pieces; ++i) {
        std::uint32_t at = random.Next(static_cast<std::uint32_t>(all.size()));
        if (kind > 0 && random.Next(foreignOneIn) != 0) at = 11 + (kind - 1) * 9 + random.Next(9);
        text += all[at];
    }
    return text;
}

void ExpectSameDetection(const std::string& text) {
    const Detection fast = Detect(text), plain = DetectBytewise(text);
    EXPECT_EQ(fast.coding, plain.coding);
    EXPECT_EQ(fast.eightBit, plain.eightBit);
    EXPECT_EQ(fast.hasEscape, plain.hasEscape);
    EXPECT_EQ(fast.escapesChecked, plain.escapesChecked);
}

TEST(DetectTest, AnswersAsTheBytewiseWalk) {
    for (std::uint32_t seed = 0; seed < 20000; ++seed) {
        Random random(seed);
        const std::string text = RandomText(random, 1 + random.Next(seed % 10 == 0 ? 600 : 80));
        SCOPED_TRACE(::testing::Message() << "seed " << seed);
        ExpectSameDetection(text);
        // And every cut of its start, where characters end half-way.
        if (seed % 50 == 0)
            for (std::size_t cut = 0; cut < text.size() && cut < 200; ++cut)
                ExpectSameDetection(text.substr(0, cut));
        if (::testing::Test::HasFailure()) return;
    }
}

// A long text in one coding whose other readings fall behind early and
// rest, with a stretch later on where one of them catches up.
TEST(DetectTest, ARestingCodingIsWalkedOnWhereTheAnswerHingesOnIt) {
    const std::string euc = "\xa4\xb3\xa4\xf3\xc6\xfc\xcb\xdc";
    const std::string sjis = "\x82\xa0\x82\xa2\x93\xfa\x96\x7b";
    for (const std::string& tail :
         {std::string(), std::string(40, '\xff'), std::string("\x8f\xb0\xa1"), sjis, euc}) {
        for (std::size_t n : {1u, 5u, 20u, 100u, 400u}) {
            std::string text;
            for (std::size_t i = 0; i < n; ++i) text += euc + " ";
            for (std::size_t i = 0; i < n; ++i) text += tail;
            SCOPED_TRACE(::testing::Message() << n << " pairs, tail of " << tail.size());
            ExpectSameDetection(text);
            ExpectSameDetection(std::string(text.rbegin(), text.rend()));
            std::string mixed;
            for (std::size_t i = 0; i < n; ++i) mixed += (i % 3 ? sjis : euc) + tail;
            ExpectSameDetection(mixed);
        }
    }
}

// Found by the fuzz target when a coding rested with fewer against it: the
// early test must see the others' counts as they are.
TEST(DetectTest, ACodingRestsOnlyWhenClearlyBehind) {
    ExpectSameDetection("\xb1Sebj" + std::string(64, '\x81') + "\xb1Ssioso--8");
}

// Shift_JIS double-byte characters as EUC-JP pairs (the text's other bytes
// as they are).
std::string SjisToEuc(std::string_view sjis) {
    std::string euc;
    for (std::size_t i = 0; i < sjis.size(); ++i) {
        const auto lead = static_cast<unsigned char>(sjis[i]);
        if (lead < 0x81 || i + 1 == sjis.size() || (lead > 0x9f && lead < 0xe0)) {
            euc += sjis[i];
            continue;
        }
        const auto trail = static_cast<unsigned char>(sjis[++i]);
        unsigned row = (lead < 0xa0 ? lead - 0x81 : lead - 0xc1) * 2 + 0x21;
        unsigned cell = trail - (trail >= 0x80 ? 0x20 : 0x1f);
        if (trail >= 0x9f) {
            ++row;
            cell = trail - 0x7e;
        }
        euc += static_cast<char>(row | 0x80);
        euc += static_cast<char>(cell | 0x80);
    }
    return euc;
}

// Real Japanese lines in each coding, cut at every length up to a few
// thousand bytes: the readings of the other codings fall behind at their
// own pace, and the early decision comes where it comes.
TEST(DetectTest, AnswersAsTheBytewiseWalkOnJapaneseText) {
    const std::string lines[] = {
        "こんにちは。今週の話題をお届けします。\n",
        "    東京都千代田区の会場で 10:00 から開催します。\n",
        "ご不明な点は事務局までお問い合わせください。「お知らせ」【重要】\n",
        "The quick brown fox jumps over the lazy dog. Meeting at 10:00, room 4B.\n",
        "ｶﾀｶﾅ と 漢字 の 混じった 行、①②③ と ㈱ も。\n",
    };
    std::string utf8;
    for (int i = 0; i < 40; ++i) utf8 += lines[(i * 7) % 5];
    const std::string sjis = cp932::FromUtf8(utf8);
    for (const std::string& text : {utf8, sjis, SjisToEuc(sjis)}) {
        for (std::size_t size = 0; size <= text.size(); size += 1 + size / 64) {
            SCOPED_TRACE(::testing::Message() << "size " << size);
            ExpectSameDetection(text.substr(0, size));
            ExpectSameDetection(text.substr(text.size() - size));
        }
    }
}

}  // namespace
}  // namespace scrivette::nkf
