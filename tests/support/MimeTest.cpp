// The small MIME decoder and the mailbox splitter.
#include <gmock/gmock.h>

#include "support/Mbox.h"
#include "support/Mime.h"

namespace scrivette {
namespace {

using ::testing::ElementsAre;

TEST(MimeTest, TransferEncodings) {
    EXPECT_EQ(mime::DecodeBase64("5pel5pys"), "日本");
    EXPECT_EQ(mime::DecodeBase64("5pe\r\nl5pys\n"), "日本");  // breaks inside
    EXPECT_EQ(mime::DecodeBase64("YWI="), "ab");
    EXPECT_EQ(mime::DecodeBase64("YQ=="), "a");
    EXPECT_EQ(mime::DecodeBase64("Y"), "");  // a lone sextet gives no byte
    // Here =3D gives an equals sign, while an equals sign right before CR LF or a bare LF is a
    // soft break and vanishes together with it.
    EXPECT_EQ(mime::DecodeQuotedPrintable("a=3Db=\r\nc=\nd"), "a=bcd");
    // Hex digits count in either case.
    EXPECT_EQ(mime::DecodeQuotedPrintable("=e6=97=A5"), "日");
    EXPECT_EQ(mime::DecodeQuotedPrintable("50% =zz ="), "50% =zz =");  // malformed stays
    // The flag turns on the rule of header words, where an underscore stands for a blank; in a
    // body it stays an underscore.
    EXPECT_EQ(mime::DecodeQuotedPrintable("a_b", true), "a b");
}

// Charset names match in upper or lower case. Bytes in an unknown charset come back unchanged
// rather than as an error, so a caller can still examine them.
TEST(MimeTest, CharsetsBecomeUtf8) {
    const struct {
        const char* charset;
        std::string bytes;
        std::string utf8;
    } cases[] = {
        {"ISO-2022-JP", "\x1b$BF|K\\\x1b(B abc", "日本 abc"},
        {"iso-2022-jp", "\x1b(I\x31\x1b(B", "ｱ"},        // half-width katakana
        {"iso-2022-jp", "\x1b$(D\x22\x2f\x1b(B", "〓"},  // JIS X 0212
        {"EUC-JP", "\xc6\xfc\xcb\xdc\x8e\xb1", "日本ｱ"},
        {"Shift_JIS", "\x93\xfa\x96\x7b", "日本"},
        {"windows-31j", "\x87\x40", "①"},
        {"iso-8859-1", "caf\xe9", "café"},
        {"utf-8", "日本", "日本"},
        {"x-unknown", "\x93\xfa", "\x93\xfa"},  // left to the module's detection
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.charset);
        EXPECT_EQ(mime::CharsetToUtf8(c.bytes, c.charset), c.utf8);
    }
}

// Blanks between two neighbouring encoded words vanish, but those next to plain text stay. A word
// that can't be decoded, through its charset, its encoding letter or a missing end, is kept as
// written. Raw ISO-2022-JP outside any encoded word is converted as well.
TEST(MimeTest, EncodedWordsInHeaders) {
    const struct {
        const char* name;
        const char* value;
        const char* decoded;
    } cases[] = {
        {"B, UTF-8", "=?UTF-8?B?5pel5pys?=", "日本"},
        {"Q, ISO-2022-JP", "=?iso-2022-jp?q?=1B$BF|K\\=1B(B?=", "日本"},
        {"words joined across blanks", "=?utf-8?b?5pel?= \t =?utf-8?b?5pys?= x", "日本 x"},
        {"text around words", "Re: =?utf-8?b?5pel?= (a)", "Re: 日 (a)"},
        {"unknown charset stays", "=?x-foo?b?YQ==?=", "=?x-foo?b?YQ==?="},
        {"malformed stays", "=?utf-8?x?YQ==?= =?utf-8", "=?utf-8?x?YQ==?= =?utf-8"},
        {"raw ISO-2022-JP", "\x1b$BF|K\\\x1b(B", "日本"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(mime::DecodeHeaderValue(c.value), c.decoded);
    }
}

TEST(MimeTest, MessageTextHasTheHeadersAndTheTextPart) {
    // The wanted text lies two levels deep, behind an HTML part and before a plain-text
    // attachment. So the search must enter nested multiparts, prefer text/plain over an earlier
    // text/html, and stop at the first match.
    const std::string message =
        "Subject: =?utf-8?b?5pel?=\r\n"
        "  continued\r\n"
        "Content-Type: multipart/mixed; boundary=\"outer\"\r\n"
        "\r\n"
        "preamble\r\n"
        "--outer\r\n"
        "Content-Type: multipart/alternative; boundary=inner\r\n"
        "\r\n"
        "--inner\r\n"
        "Content-Type: text/html\r\n\r\n<b>no</b>\r\n"
        "--inner\r\n"
        "Content-Type: text/plain; charset=utf-8\r\n"
        "Content-Transfer-Encoding: base64\r\n\r\n"
        "5pys5paH\r\n"
        "--inner--\r\n"
        "--outer\r\n"
        "Content-Type: text/plain\r\n\r\nattachment\r\n"
        "--outer--\r\n";
    // Unfolding takes out only the line break, so both blanks before "continued" stay. Header
    // lines end in LF whatever the message used, and the body is decoded without the break that
    // belongs to the boundary after it.
    EXPECT_EQ(mime::MessageText(message),
              "Subject: 日  continued\nContent-Type: multipart/mixed; boundary=\"outer\"\n\n本文");
    // Without a text/plain part, the first text part.
    EXPECT_EQ(mime::MessageText("Content-Type: multipart/alternative; boundary=b\n\n--b\n"
                                "Content-Type: text/html\n\n<p>x</p>\n--b--\n"),
              "Content-Type: multipart/alternative; boundary=b\n\n<p>x</p>");
    // No header block at all: the text as it is; a line that is no field
    // ends the header block.
    EXPECT_EQ(mime::MessageText("just text\nmore\n"), "just text\nmore\n");
    // A field name can't hold blanks, so the second line starts the body despite its colon, and an
    // empty line is put in between.
    EXPECT_EQ(mime::MessageText("Subject: a\nnot a field: b\n"), "Subject: a\n\nnot a field: b\n");
    // A mailbox's "From " line in front of a saved message goes.
    EXPECT_EQ(mime::MessageText("From a@b Mon Jan  5 10:00:00 1998\nSubject: x\n\nbody\n"),
              "Subject: x\n\nbody\n");
}

// Splitting and unquoting are separate steps: SplitMails leaves the quoted lines as they are, and
// Unquote is called on a single mail afterwards.
TEST(MboxTest, SplitsAtFromLinesAndUnquotes) {
    const std::string mbox =
        "From a@example.com Mon Jan  5 00:00:00 1998\n"
        "Subject: one\n\nbody\n>From quoted\n>>From twice\n\n"
        "From b@example.com Tue Jan  6 00:00:00 1998\r\n"
        "Subject: two\r\n\r\nlast\r\n";
    const auto mails = mbox::SplitMails(mbox);
    ASSERT_EQ(mails.size(), 2u);
    // The "From " line is gone, and so is the empty line in front of the next separator. The
    // second mail keeps its CR LF breaks.
    EXPECT_EQ(mails[0], "Subject: one\n\nbody\n>From quoted\n>>From twice\n");
    EXPECT_EQ(mails[1], "Subject: two\r\n\r\nlast\r\n");
    // One ">" goes from each quoted line, so ">>From" becomes ">From" and deeper quoting survives.
    EXPECT_EQ(mbox::Unquote(mails[0]), "Subject: one\n\nbody\nFrom quoted\n>From twice\n");
    // Only a line whose leading ">" signs run straight into "From " is quoted; others keep theirs.
    EXPECT_EQ(mbox::Unquote(">not From\n>\n"), ">not From\n>\n");
}

// Input of nothing but blank lines holds no mail, yet two separators in a row give two empty
// mails. Text without a separator is one mail, and a last line needs no break.
TEST(MboxTest, EdgeCases) {
    EXPECT_THAT(mbox::SplitMails(""), ElementsAre());
    EXPECT_THAT(mbox::SplitMails("\n \n"), ElementsAre());
    EXPECT_THAT(mbox::SplitMails("no separator\n"), ElementsAre("no separator\n"));
    EXPECT_THAT(mbox::SplitMails("From x\nFrom y\n"), ElementsAre("", ""));
    EXPECT_THAT(mbox::SplitMails("From x\nlast line without break"),
                ElementsAre("last line without break"));
}

}  // namespace
}  // namespace scrivette
