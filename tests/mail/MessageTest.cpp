// A message as a mail client shows it: the part chosen, each part's
// charset, the header words, flowed text, HTML, forwarded messages.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "kit/ThrowMessage.h"
#include "mail/Charset.h"
#include "mail/Flowed.h"
#include "mail/Html.h"
#include "mail/Message.h"
#include "support/Errors.h"

namespace scrivette::mail {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

// One message and what its rendering must and must not hold. MessageCases() builds the table,
// MessageTest runs MessageText() on each row, and the tests after it check the date, charset,
// flowed-text and HTML helpers by themselves. The rows are filled by position, so the order of the
// fields matters. The name becomes part of a test's name: it has to be unique and made of letters,
// digits or underscores.
struct MessageCase {
    const char* name;
    std::string message;
    std::vector<std::string> shown;   // each is in the text
    std::vector<std::string> hidden;  // none is
};

// GoogleTest finds this by the type's namespace; without it a failure would print the raw bytes of
// the struct.
void PrintTo(const MessageCase& c, std::ostream* out) { *out << c.name; }

// Builds a multipart entity that begins with its own Content-Type field, so the result can follow
// other header fields or serve as a part of another multipart. A part brings its own fields, an
// empty line and its body. The break ahead of a boundary line belongs to the boundary, so "the
// real body" is a part without a final break. Nested levels need different boundaries, or an inner
// line would end the outer part.
std::string Multipart(const std::string& type, const std::vector<std::string>& parts,
                      const std::string& boundary = "b") {
    std::string text = "Content-Type: multipart/" + type + "; boundary=\"" + boundary + "\"\n\n";
    for (const std::string& part : parts) text += "--" + boundary + "\n" + part + "\n";
    return text + "--" + boundary + "--\n";
}

// There is no empty line at the end, so a case can add more fields before it closes the header.
const std::string kHeader =
    "From: sender@example.com\nDate: Mon, 5 Jan 1998 12:34:56 +0900\nMIME-Version: 1.0\n";

// A subject in UTF-8 beside a body in another charset: a body left in its
// own bytes would put two codings in one text, which no detection of the
// whole text reads right.
const std::string kUtf8Subject = "Subject: =?utf-8?B?5pel5pys6Kqe44Gu5Lu25ZCN44Gn44GZ?=\n";
// The break at the end is part of the match: nothing may follow the decoded subject in its field.
const std::string kSubjectShown = "Subject: 日本語の件名です\n";

// The rows go from the choice of parts to charsets, encoded header words, flowed text, HTML,
// forwarded messages and odd headers. Most charset rows look for the subject and the body
// together, which shows that each was converted from its own charset. Where a character is split
// between two encoded words, their bytes must be joined before conversion: converted one by one,
// the halves would give U+FFFD, which that row forbids. A forwarded message gets a line of its own
// above it, and its header is cut down like the outer one.
std::vector<MessageCase> MessageCases() {
    // The type is text/plain, as for a body, so only Content-Disposition tells that this part must
    // not be shown. The rows put it first, where taking the first text part would pick it.
    const std::string attachment =
        "Content-Type: text/plain; name=\"notes.txt\"\n"
        "Content-Disposition: attachment; filename=\"notes.txt\"\n\nattached notes\n";
    // Level 0 is wrapped first and ends up innermost, level 19 outermost. The level in the
    // boundary keeps the 20 of them apart, and the text must still be found below them all.
    std::string deep = "Content-Type: text/plain; charset=utf-8\n\ndeep body text\n";
    for (int level = 0; level < 20; ++level)
        deep = Multipart("mixed", {deep}, "level" + std::to_string(level));
    // Expected texts are UTF-8 with LF breaks. The header comes out as From, To, Cc, Date,
    // Subject, whatever order the mail has, and other fields are dropped. Without a Date field,
    // the date behind the semicolon of the first Received field is shown. A first line that is no
    // field starts the body, even with no empty line before it. A CR LF hidden in an encoded word
    // becomes two spaces, so a subject cannot begin a new line in the header shown.
    return {
        {"AttachmentAheadOfTheBody",
         kHeader + Multipart("mixed", {attachment, "Content-Type: text/plain\n\nthe real body"}),
         {"the real body"},
         {"attached notes"}},
        {"AttachmentBeforeAnHtmlBody",
         kHeader + Multipart("mixed", {attachment, "Content-Type: text/html\n\n<p>html body</p>"}),
         {"\n\nhtml body\n"},
         {"attached notes", "<p>"}},
        {"InlineTextPartsOfMixedInOrder",
         kHeader + Multipart("mixed", {"Content-Type: text/plain\n\nfirst part",
                                       "Content-Type: image/png\nContent-Transfer-Encoding: "
                                       "base64\n\niVBORw0KGgo=",
                                       "Content-Type: text/plain\n\nsecond part"}),
         {"first part\n\nsecond part\n"},
         {"iVBOR"}},
        {"PlainTextOfAnAlternative",
         kHeader + Multipart("alternative", {"Content-Type: text/html\n\n<b>html</b>",
                                             "Content-Type: text/plain\n\nplain text"}),
         {"plain text"},
         {"html"}},
        {"UnlabelledShiftJisBody",
         kHeader + kUtf8Subject +
             "\n\x93\xfa\x96\x7b\x8c\xea\x82\xcc\x83\x65\x83\x4c\x83\x58\x83\x67\n",
         {kSubjectShown, "日本語のテキスト"},
         {}},
        {"UnlabelledEucJpBody",
         kHeader + kUtf8Subject +
             "\n\xc6\xfc\xcb\xdc\xb8\xec\xa4\xce\xa5\xc6\xa5\xad\xa5\xb9\xa5\xc8\n",
         {kSubjectShown, "日本語のテキスト"},
         {}},
        {"LabelMs932",
         kHeader + kUtf8Subject + "Content-Type: text/plain; charset=MS932\n\n\x93\x63\x92\x86\n",
         {kSubjectShown, "田中"},
         {}},
        {"LabelCsShiftJis",
         kHeader + kUtf8Subject +
             "Content-Type: text/plain; charset=csShiftJIS\n\n\x93\x63\x92\x86\n",
         {kSubjectShown, "田中"},
         {}},
        {"LabelXMsCp932",
         kHeader + kUtf8Subject +
             "Content-Type: text/plain; charset=x-ms-cp932\n\n\x93\x63\x92\x86\n",
         {kSubjectShown, "田中"},
         {}},
        {"Rfc2231Charset",
         kHeader + kUtf8Subject +
             "Content-Type: text/plain; charset*=shift_jis''\n\n\x93\x63\x92\x86\n",
         {kSubjectShown, "田中"},
         {}},
        {"RawShiftJisSubjectBesideAnEncodedFrom",
         "From: =?utf-8?B?55Sw5Lit?= <t@example.com>\nSubject: \x8c\x8f\x96\xbc\x82\xc5\x82\xb7\n"
         "Date: Mon, 5 Jan 1998 12:34:56 +0900\n\nbody\n",
         {"From: 田中 <t@example.com>\n", "Subject: 件名です\n"},
         {}},
        {"Windows1252Body",
         kHeader + "Content-Type: text/plain; charset=windows-1252\n\n"
                   "\x63\x61\x66\xe9\x20\x96\x20\x93\x71\x75\x6f\x74\x65\x64\x94\x20\x80\n",
         {"café – “quoted” €"},
         {}},
        {"Iso885915Body",
         kHeader +
             "Content-Type: text/plain; charset=iso-8859-15\n\n\xbd\x75\x76\x72\x65\x20\xa4\n",
         {"œuvre €"},
         {}},
        {"Koi8rBody",
         kHeader + "Content-Type: text/plain; charset=koi8-r\n\n\xf0\xd2\xc9\xd7\xc5\xd4\n",
         {"Привет"},
         {}},
        {"Gb2312Body",
         kHeader + "Content-Type: text/plain; charset=gb2312\n\n\xc4\xe3\xba\xc3\n",
         {"你好"},
         {}},
        {"Big5Body",
         kHeader + "Content-Type: text/plain; charset=big5\n\n\xa7\x41\xa6\x6e\n",
         {"你好"},
         {}},
        {"EucKrBody",
         kHeader + "Content-Type: text/plain; charset=euc-kr\n\n\xbe\xc8\xb3\xe7\n",
         {"안녕"},
         {}},
        {"Utf16Body",
         kHeader + "Content-Type: text/plain; charset=utf-16\nContent-Transfer-Encoding: "
                   "base64\n\n//7lZSxnnoo=\n",
         {"日本語"},
         {}},
        {"Iso2022Jp2Body",
         kHeader + "Content-Type: text/plain; charset=iso-2022-jp-2\n\ncaf\x1b.A\x1bNi "
                   "\x1b$BF|K\\\x1b(B\n",
         {"café 日本"},
         {}},
        {"HeaderWordsInIso885915AndKsC5601",
         "Subject: =?iso-8859-15?B?3GJlcnNpY2h0IKQ=?= =?ks_c_5601-1987?B?vsiz58fPvLy/5A==?=\n\nx\n",
         {"Subject: Übersicht €안녕하세요\n"},
         {"=?"}},
        {"ShiftJisWordsSplitInsideACharacter",
         "Subject: =?shift_jis?B?k/qWe4w=?= =?shift_jis?B?6oLMjI+WvILFgrc=?=\n\nx\n",
         {"Subject: 日本語の件名です\n"},
         {"\xef\xbf\xbd"}},
        // Its bytes cut every 25: the second word goes on in JIS X 0208
        // without an escape sequence of its own.
        {"Iso2022JpWordsFoldedEvery25Bytes",
         "Subject: =?ISO-2022-JP?B?GyRCRDkkJEZ8S1w4bCRON29MPiRyQF4kag==?=\n "
         "=?ISO-2022-JP?B?SlYkNyReJDkbKEI=?=\n\nx\n",
         {"Subject: 長い日本語の件名を折り返します\n"},
         {"\x1b"}},
        {"Rfc2231Boundary",
         kHeader + "Content-Type: multipart/mixed; boundary*=\"sep\"\n\n--sep\n"
                   "Content-Type: text/plain\n\nbody behind a 2231 boundary\n--sep--\n",
         {"body behind a 2231 boundary"},
         {"--sep"}},
        {"FormatFlowed",
         kHeader + "Content-Type: text/plain; format=flowed\n\nA paragraph cut \ninto transport \n"
                   "lines.\n From stuffed\n> quoted \n> text\n-- \nsig\n",
         {"A paragraph cut into transport lines.\nFrom stuffed\n> quoted text\n-- \nsig\n"},
         {}},
        {"FormatFlowedDelSp",
         kHeader + "Content-Type: text/plain; format=flowed; delsp=yes\n\n日本語の \n文章です。\n",
         {"日本語の文章です。\n"},
         {}},
        {"HtmlOnly",
         kHeader +
             "Content-Type: text/html; charset=utf-8\n\n<html><head><style>p{color:red}"
             "</style><script>alert(1)</script></head><body><p>Hello&nbsp;&amp; "
             "welcome</p><ul><li>one</li><li>two</li></ul><a href=\"https://ex.com/\">site</a>"
             "<br><table><tr><td>A</td><td>B</td></tr></table></body></html>\n",
         {"Hello\xc2\xa0& welcome\n\none\ntwo\n\nsite [https://ex.com/]\n\nA\tB\n"},
         {"color", "alert", "<p>", "&nbsp;"}},
        {"ForwardedMessage",
         kHeader + Multipart("mixed", {"Content-Type: text/plain\n\nsee below",
                                       "Content-Type: message/rfc822\n\nFrom: other@example.com\n"
                                       "Subject: inner\nReceived: x\n\ninner body"}),
         {"see below\n\n---------- Forwarded message ----------\nFrom: other@example.com\n"
          "Subject: inner\n\ninner body\n"},
         {"Received"}},
        {"Digest",
         kHeader + Multipart("digest", {"\nSubject: first\n\none", "\nSubject: second\n\ntwo"}),
         {"Subject: first\n\none\n", "Subject: second\n\ntwo\n"},
         {}},
        {"TextPartTwentyLevelsDeep", kHeader + deep, {"deep body text"}, {}},
        {"EucJpSupplementAndIbmExtension",
         kHeader + "Content-Type: text/plain; charset=euc-jp\n\n\x8f\xf3\xf3 \x8f\xb0\xa1\n",
         {"ⅰ 丂"},
         {}},
        {"OnlyTheDisplayedFields",
         "Received: from a by b; Mon, 5 Jan 1998 12:00:00 +0900\nDKIM-Signature: v=1; a=rsa\n"
         "Subject: hello\nCc: c@example.com\nTo: t@example.com\nFrom: f@example.com\n"
         "Date: Mon, 5 Jan 1998 12:34:56 +0900\nX-Mailer: x\n\nbody\n",
         {"From: f@example.com\nTo: t@example.com\nCc: c@example.com\n"
          "Date: Mon, 5 Jan 1998 12:34:56 +0900\nSubject: hello\n\nbody\n"},
         {"Received", "DKIM", "X-Mailer"}},
        {"NoEmptyLineAfterTheHeader",
         "From: a@example.com\nSubject: s\nno separating empty line here\n",
         {"Subject: s\n\nno separating empty line here\n"},
         {}},
        {"NoHeaderAtAll",
         "Send submissions to\n\tlist@example.com\n\nmore\n",
         {"\nSend submissions to\n\tlist@example.com\n\nmore\n"},
         {}},
        {"TypeWithoutASubtypeIsText",
         kHeader + "Content-Type: text; charset=us-ascii\n\nplain words\n",
         {"\n\nplain words\n"},
         {}},
        {"DateFromTheTopmostReceivedField",
         "Received: by b; Tue, 6 Jan 1998 01:00:00 +0900\nReceived: by a; Mon, 5 Jan 1998 "
         "23:00:00 +0900\nSubject: s\n\nx\n",
         {"Date: Tue, 6 Jan 1998 01:00:00 +0900\nSubject: s\n"},
         {}},
        {"LineBreakInAnEncodedWordStaysInItsField",
         "Subject: =?utf-8?Q?two=0D=0Alines?=\n\nbody\n",
         {"Subject: two  lines\n\nbody\n"},
         {}},
        {"TwoDigitYear",
         "Date: Mon, 5 Jan 98 12:34:56 +0900\n\nx\n",
         {"Date: Mon, 5 Jan 1998 12:34:56 +0900\n"},
         {}},
    };
}

class MessageTest : public ::testing::TestWithParam<MessageCase> {};

// The checks do not stop at a failure, so one run of a row reports every text that is missing or
// should not be there.
TEST_P(MessageTest, ShowsWhatAMailClientShows) {
    const MessageCase& c = GetParam();
    const std::string text = MessageText(c.message);
    for (const std::string& shown : c.shown) EXPECT_THAT(text, HasSubstr(shown));
    for (const std::string& hidden : c.hidden) EXPECT_THAT(text, Not(HasSubstr(hidden)));
}

// The function names each test after its row; without it the rows would be numbered, and a new row
// would shift the numbers of those behind it.
INSTANTIATE_TEST_SUITE_P(Cases, MessageTest, ::testing::ValuesIn(MessageCases()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(MessageTextTest, NestingBeyondTheLimitIsRefused) {
    std::string deep = "Content-Type: text/plain\n\ntext\n";
    // The loop includes kMaxNesting itself, so it wraps the text kMaxNesting + 1 times.
    // MessageText() must then raise a ConvertError, not return a text with the deep part left out.
    for (int level = 0; level <= kMaxNesting; ++level)
        deep = Multipart("mixed", {deep}, "n" + std::to_string(level));
    EXPECT_THROW_MSG_HAS(MessageText(kHeader + deep), ConvertError, "nested deeper than");
}

TEST(MessageTextTest, WholeTextOfASimpleMessage) {
    // CR LF comes out as LF, From moves ahead of Subject although the mail has them the other way
    // round, and the small b is read as base64 just like a capital one.
    EXPECT_EQ(MessageText("Subject: =?utf-8?b?5pel?=\r\nFrom: a@example.com\r\n\r\nline\r\n"),
              "From: a@example.com\nSubject: 日\n\nline\n");
    // No header block: the body as it is.
    EXPECT_EQ(MessageText("\njust text\nmore\n"), "\njust text\nmore\n");
}

TEST(DisplayedDateTest, ObsoleteFormsAreRead) {
    // A two-digit year is completed: 98 gives 1998 and 03 gives 2003. A missing weekday is worked
    // out from the date, missing seconds become 00, runs of blanks shrink to one, and a comment in
    // parentheses is dropped. The time and its zone are shown as sent, not converted to the
    // reader's.
    const struct {
        const char* written;
        const char* shown;
    } cases[] = {
        {"Mon, 5 Jan 1998 12:34:56 +0900", "Mon, 5 Jan 1998 12:34:56 +0900"},
        {"Mon, 5 Jan 98 12:34:56 +0900", "Mon, 5 Jan 1998 12:34:56 +0900"},
        {"5 Jan 03 01:02:03 -0500", "Sun, 5 Jan 2003 01:02:03 -0500"},
        {"Mon,  5   Jan  1998  12:34  +0900", "Mon, 5 Jan 1998 12:34:00 +0900"},
        {"Thu, 24 Dec 1998 10:00:00 +0900 (JST)", "Thu, 24 Dec 1998 10:00:00 +0900"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.written);
        EXPECT_EQ(DisplayedDate(c.written), c.shown);
    }
    // An empty result means the date could not be read. MessageText() then shows the field as
    // written, so the reader still sees it.
    EXPECT_EQ(DisplayedDate("next Tuesday"), "");
    EXPECT_THAT(MessageText("Date: next Tuesday\n\nx\n"), HasSubstr("Date: next Tuesday\n"));
}

TEST(CharsetTest, LabelsAndDetection) {
    // Shift_JIS and EUC-JP labels are given the wider Microsoft forms, because mails so labelled
    // often hold NEC and IBM characters that the strict charsets lack. The *ja behind utf-8 is a
    // language tag and is cut off before the lookup.
    EXPECT_EQ(IconvCharset("Shift_JIS"), "CP932");
    EXPECT_EQ(IconvCharset("x-sjis"), "CP932");
    EXPECT_EQ(IconvCharset("EUC-JP"), "EUC-JP-MS");
    EXPECT_EQ(IconvCharset("utf-8*ja"), "UTF-8");
    // Strict ISO-2022-JP has neither of these characters, yet both must come through.
    EXPECT_EQ(ToUtf8("\x1b$B-!\x1b(B \x1b(I1\x1b(B", "iso-2022-jp"), "① ｱ");  // NEC row 13, kana
    // The literal is split because \xff followed directly by b would be read as one longer hex
    // escape. A text labelled UTF-8 that is not UTF-8 loses its label and goes to detection,
    // whereas the Shift_JIS text below keeps its label and has just the bad byte replaced.
    EXPECT_EQ(ToUtf8("a\xff"
                     "b",
                     "utf-8"),
              "a\xc3\xbf"
              "b");                                                    // not UTF-8: detected
    EXPECT_EQ(ToUtf8("\x93\xfa\xff", "shift_jis"), "日\xef\xbf\xbd");  // invalid byte: U+FFFD
    // An unknown label is no error: the text still comes back.
    EXPECT_EQ(ToUtf8("x", "no-such-charset"), "x");
    EXPECT_EQ(DetectedToUtf8("\xc6\xfc\xcb\xdc\xa4\xce"), "日本の");
}

TEST(FlowedTest, EdgeCases) {
    EXPECT_EQ(UndoFlowed("", false), "");
    // A soft break with no line after it has nothing to join: the space stays and the line gets
    // its break. The empty text above gets none.
    EXPECT_EQ(UndoFlowed("last soft ", false), "last soft \n");
    EXPECT_EQ(UndoFlowed(">> a \n> b\n", false), ">> a \n> b\n");  // depth changes: a hard break
    // With false as the second argument, the space that marks the soft break stays and parts the
    // words: "a " and "b" give "a b". The FormatFlowedDelSp row shows the other setting, where it
    // is removed.
    EXPECT_EQ(UndoFlowed("a \r\nb\r\n", false), "a b\n");
}

TEST(HtmlTest, Rendering) {
    EXPECT_EQ(HtmlToText(""), "");
    // Paragraphs are parted by one empty line, and the text ends in a single break. Inside pre, as
    // the next line shows, breaks and leading blanks stay.
    EXPECT_EQ(HtmlToText("<p>a</p><p>b</p>"), "a\n\nb\n");
    EXPECT_EQ(HtmlToText("<pre>a\n  b</pre>"), "a\n  b\n");
    // The address equals the link's text once mailto: is taken off, so it is not repeated in
    // brackets, unlike the site link of the HtmlOnly row.
    EXPECT_EQ(HtmlToText("<a href=\"mailto:x@y\">x@y</a>"), "x@y\n");
    // Neither the unclosed b nor the end tag cut off by the end of the text may show up or swallow
    // the words before it.
    EXPECT_EQ(HtmlToText("<div>broken <b>markup</div"), "broken markup\n");
    // An image is replaced by its alt text. The decoded < and > are text and must not be taken for
    // a tag, which would lose the character between them.
    EXPECT_EQ(HtmlToText("<img alt=\"logo\"> &lt;&#x65E5;&gt;"), "logo <日>\n");
}

}  // namespace
}  // namespace scrivette::mail
