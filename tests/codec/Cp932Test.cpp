/*
 * Checks the conversions between CP932 bytes, code points, UTF-16 and UTF-8, with tables of chosen
 * characters and sweeps over the double-byte area. Decoding keeps a byte that belongs to no
 * character as an escape, U+DC00 plus the byte, and encoding turns it back, so broken text
 * survives the round trip. The plain UTF-8 conversions put a replacement where a character has no
 * counterpart, and the strict ones return no value instead. Where CP932 has two codes for a
 * character, only the preferred one comes back.
 */
#include <gtest/gtest.h>

#include <string>

#include "codec/Cp932.h"

namespace scrivette::cp932 {
namespace {

struct Char {
    const char* what;
    // The length is taken from the literal up to its first NUL, so a row cannot hold a zero byte.
    std::string_view bytes;  // CP932
    char32_t unicode;
};

// Characters that decode to one code point and encode back to the same bytes.
constexpr Char kChars[] = {
    {"ASCII", "A", U'A'},
    {"backslash stays a backslash", "\x5c", U'\\'},
    {"half-width katakana first", "\xa1", U'｡'},
    {"half-width katakana ka", "\xb6", U'ｶ'},
    {"half-width katakana last", "\xdf", U'ﾟ'},
    {"hiragana", "\x82\xa0", U'あ'},
    {"kanji", "\x8a\xbf", U'漢'},
    {"trail byte 0x5C", "\x95\x5c", U'表'},
    {"trail byte 0x7E", "\x81\x7e", U'×'},
    {"last trail byte", "\x81\xfc", U'◯'},
    {"full-width tilde", "\x81\x60", U'～'},
    {"NEC circled one", "\x87\x40", U'①'},
    {"NEC roman one", "\x87\x54", U'Ⅰ'},
    {"NEC parenthesised kabushiki", "\x87\x8a", U'㈱'},
    {"IBM small roman one", "\xfa\x40", U'ⅰ'},
    {"IBM kanji", "\xfb\xfc", U'髙'},
    {"user-defined first", "\xf0\x40", U'\ue000'},
    {"user-defined last", "\xf9\xfc", U'\ue757'},
    {"geta", "\x81\xac", U'〓'},
};

// The rows must use preferred codes. FA 4A would pass the first check as Ⅰ but fail the second,
// since Ⅰ encodes to 87 54.
TEST(Cp932, DecodesAndEncodesEachCharacter) {
    for (const Char& c : kChars) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Decode(c.bytes), std::u32string(1, c.unicode));
        EXPECT_EQ(Encode(std::u32string(1, c.unicode)), c.bytes);
    }
}

// The second byte of 本, 7B, is also the ASCII brace, so the bytes are only right when read in
// pairs. With an exact form for every character, the plain and strict conversions agree.
TEST(Cp932, Utf8BothWays) {
    const std::string cp932 = "Re: \x93\xfa\x96\x7b\x8c\xea \xb6\xc5 \x87\x40";  // Re: 日本語 ｶﾅ ①
    const std::string utf8 = "Re: 日本語 ｶﾅ ①";
    EXPECT_EQ(ToUtf8(cp932), utf8);
    EXPECT_EQ(FromUtf8(utf8), cp932);
    EXPECT_EQ(ToUtf8Strict(cp932), utf8);
    EXPECT_EQ(FromUtf8Strict(utf8), cp932);
}

struct Invalid {
    const char* what;
    std::string_view bytes;
    // Only the failing byte is escaped, and reading starts again at the next one: in 88 88 9F the
    // first 88 becomes U+DC88 and 88 9F is still read as 亜.
    std::u32string_view decoded;
};

// Every way a byte can fail to be part of a character.
constexpr Invalid kInvalid[] = {
    {"bytes that are never characters", "\x80\xa0\xfd\xfe\xff", U"\xdc80\xdca0\xdcfd\xdcfe\xdcff"},
    {"lead byte at the end", "a\x81", U"a\xdc81"},
    {"lead byte before a non-trail byte", "\x82\x20x", U"\xdc82 x"},
    {"lead byte before a lead byte that pairs", "\x88\x88\x9f", U"\xdc88亜"},
    {"lead byte before a control byte", "\x81\x0a", U"\xdc81\n"},
    {"unmapped pair", "\x85\x40", U"\xdc85@"},
    {"unmapped pair in NEC row 13", "\x87\x76", U"\xdc87v"},
    {"unmapped pair with a trail that is a lead", "\xeb\x9f\x40", U"\xdceb檗"},
};

TEST(Cp932, InvalidBytesRoundTrip) {
    for (const Invalid& c : kInvalid) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Decode(c.bytes), c.decoded);
        EXPECT_EQ(Encode(Decode(c.bytes)), c.bytes);
        // The escapes are lone surrogates, which UTF-8 cannot carry, so the strict form gives no
        // text.
        EXPECT_EQ(ToUtf8Strict(c.bytes), std::nullopt);
    }
}

TEST(Cp932, EveryByteStringRoundTripsApartFromDuplicateCodes) {
    // All single bytes and all pairs of the double-byte area.
    for (int b = 0; b < 0x100; ++b) {
        const std::string one(1, static_cast<char>(b));
        ASSERT_EQ(Encode(Decode(one)), one) << b;
    }
    int duplicates = 0;
    for (int lead = 0x80; lead < 0x100; ++lead) {
        for (int trail = 0; trail < 0x100; ++trail) {
            // The brace list makes a string of two characters even when the trail is zero.
            const std::string pair = {static_cast<char>(lead), static_cast<char>(trail)};
            const std::string back = Encode(Decode(pair));
            if (back == pair) continue;
            // A code CP932 has twice comes back in its preferred form.
            ASSERT_EQ(Decode(back), Decode(pair)) << lead << " " << trail;
            // Only these leads may change their bytes: ED 40 decodes to 纊 and comes back as FA 5C.
            ASSERT_TRUE((lead >= 0xed && lead <= 0xee) || (lead >= 0xfa && lead <= 0xfc) ||
                        lead == 0x87)
                << lead << " " << trail;
            ++duplicates;
        }
    }
    // If the duplicate codes were decoded as invalid bytes they would round trip unchanged, and
    // the loop would pass without ever testing a preferred form.
    EXPECT_GT(duplicates, 0);
}

// The UTF-16 decoding gives the code points of the UTF-32 one, unit for unit.
TEST(Cp932, Utf16DecodingMatchesTheCodePoints) {
    std::string texts[] = {"", "plain ASCII\r\n",
                           "\x82\xa0\x8a\xbf\xb6 mixed \x80\xff\xfd end\x82"};
    // The pairs run together in one text, so a lead that stands alone shifts the reading and later
    // characters cross the borders between pairs.
    std::string pairs;
    for (int lead = 0x80; lead < 0x100; ++lead)
        for (int trail = 0; trail < 0x100; ++trail)
            pairs += {static_cast<char>(lead), static_cast<char>(trail)};
    for (const std::string& text : {texts[0], texts[1], texts[2], pairs}) {
        const std::u32string code = Decode(text);
        // One unit for each byte is enough room: a character takes at least one byte and gives one
        // unit, as CP932 has none outside the BMP. The returned count then cuts the buffer to
        // length.
        std::u16string units(text.size(), u'\0');
        units.resize(DecodeUtf16(text, units.data()));
        ASSERT_EQ(units.size(), code.size());
        for (std::size_t i = 0; i < code.size(); ++i) ASSERT_EQ(char32_t{units[i]}, code[i]) << i;
    }
}

// Byte 41 always decodes to A, so U+DC41 never comes from Decode and is treated like any code
// point without a form.
TEST(Cp932, EscapesBelowTheHighBytesAreNoBytes) {
    EXPECT_EQ(Encode(U"\xdc41"), kGeta);  // only bytes >= 0x80 are ever escaped
}

struct Preferred {
    const char* what;
    char32_t unicode;
    // A character with three codes has a row for each other code: ∵ is 81 E6, and both 87 9A and
    // FA 5B must come back as that.
    std::string_view preferred;
    std::string_view other;  // another code that decodes to it
};

// The form Windows writes for characters CP932 has twice.
constexpr Preferred kPreferred[] = {
    {"not sign: JIS over NEC-selected and IBM", U'￢', "\x81\xca", "\xfa\x54"},
    {"because: JIS over NEC row 13", U'∵', "\x81\xe6", "\x87\x9a"},
    {"because: JIS over IBM", U'∵', "\x81\xe6", "\xfa\x5b"},
    {"approximately equal: JIS over NEC row 13", U'≒', "\x81\xe0", "\x87\x90"},
    {"roman one: NEC row 13 over IBM", U'Ⅰ', "\x87\x54", "\xfa\x4a"},
    {"kabushiki: NEC row 13 over IBM", U'㈱', "\x87\x8a", "\xfa\x58"},
    {"numero: NEC row 13 over IBM", U'№', "\x87\x82", "\xfa\x59"},
    {"small roman one: IBM over NEC-selected", U'ⅰ', "\xfa\x40", "\xee\xef"},
    {"kanji: IBM over NEC-selected", U'纊', "\xfa\x5c", "\xed\x40"},
};

TEST(Cp932, DuplicateCodesEncodeToTheWindowsForm) {
    for (const Preferred& c : kPreferred) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Decode(c.other), std::u32string(1, c.unicode));
        EXPECT_EQ(Encode(std::u32string(1, c.unicode)), c.preferred);
        EXPECT_EQ(Encode(Decode(c.other)), c.preferred);
    }
}

struct JisStyle {
    const char* what;
    std::string_view utf8;
    std::string_view cp932;
};

// These conversions go one way: 〜 is written as 81 60, which reads back as ～, and ¥ as 5C, which
// reads back as a backslash.
constexpr JisStyle kJisStyle[] = {
    {"wave dash", "〜", "\x81\x60"},
    {"double vertical line", "‖", "\x81\x61"},
    {"minus sign", "−", "\x81\x7c"},
    {"cent sign", "¢", "\x81\x91"},
    {"pound sign", "£", "\x81\x92"},
    {"not sign", "¬", "\x81\xca"},
    {"em dash", "—", "\x81\x5c"},
    {"yen sign: JIS Roman 0x5C", "¥", "\x5c"},
    {"overline: JIS Roman 0x7E", "‾", "\x7e"},
};

TEST(Cp932, JisStyleCharactersLandOnTheirCp932Codes) {
    for (const JisStyle& c : kJisStyle) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(FromUtf8(c.utf8), c.cp932);
        // CP932 decodes that code to another character: not a name's exact form.
        EXPECT_EQ(FromUtf8Strict(c.utf8), std::nullopt);
    }
}

// A sequence broken off after a good start gives one geta for all its bytes, as E3 81 does, and
// the z after it is kept. Bytes that cannot begin or continue a sequence give one each, so C0 AF
// gives two. ED B2 80 would spell U+DC80, the escape of byte 80, and is refused, so UTF-8 input
// cannot bring in an escape.
TEST(Cp932, UnmappableAndMalformedUtf8GiveGeta) {
    const struct {
        const char* what;
        std::string_view utf8;
        std::string_view cp932;
    } cases[] = {
        {"no CP932 form", "a\xf0\x9f\x98\x80z", "a\x81\xacz"},  // emoji
        {"no CP932 form in the BMP", "\xc3\xa9", "\x81\xac"},   // é
        {"stray continuation byte", "a\x80z", "a\x81\xacz"},
        {"truncated sequence", "a\xe3\x81z", "a\x81\xacz"},
        {"truncated at the end", "a\xe3", "a\x81\xac"},
        {"overlong slash", "\xc0\xaf", "\x81\xac\x81\xac"},
        {"encoded surrogate", "\xed\xb2\x80", "\x81\xac\x81\xac\x81\xac"},
        {"beyond U+10FFFF", "\xf4\x90\x80\x80", "\x81\xac\x81\xac\x81\xac\x81\xac"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(FromUtf8(c.utf8), c.cp932);
        EXPECT_EQ(FromUtf8Strict(c.utf8), std::nullopt);
    }
}

// Each invalid byte shows as one U+FFFD, here 80 and the lead 81 at the end, while 95 5C between
// them stays whole.
TEST(Cp932, InvalidBytesShowAsReplacementCharacters) {
    EXPECT_EQ(ToUtf8("a\x80\x95\x5c\x81"), "a\xef\xbf\xbd表\xef\xbf\xbd");
}

// Each code point gives one geta, even the number past U+10FFFF. Encode makes no approximations: é
// is a geta here, where the best-fit conversion writes e.
TEST(Cp932, EncodingUnmappableCodePointsGivesGeta) {
    EXPECT_EQ(Encode(U"x\u00e9\U0001F600\x110000"), "x\x81\xac\x81\xac\x81\xac");
}

TEST(Cp932, EmptyTexts) {
    EXPECT_EQ(Decode(""), U"");
    EXPECT_EQ(Encode(U""), "");
    // The strict forms return an empty string, not nullopt, so a caller must test for a value and
    // not for emptiness.
    EXPECT_EQ(ToUtf8Strict(""), "");
    EXPECT_EQ(FromUtf8Strict(""), "");
}

TEST(Cp932, NulBytesAreCharacters) {
    // The length is given because the constructor would otherwise stop at the NUL.
    const std::string withNul("a\0b", 3);
    EXPECT_EQ(Decode(withNul), std::u32string(U"a\0b", 3));
    EXPECT_EQ(FromUtf8(withNul), withNul);
}

}  // namespace
}  // namespace scrivette::cp932
