// The mailbox reader: where mails start, Content-Length, the quoting.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "kit/FailingStream.h"
#include "kit/TempFolder.h"
#include "kit/ThrowMessage.h"
#include "mail/MailboxReader.h"
#include "support/Errors.h"

namespace scrivette::mail {
namespace {

using ::testing::ElementsAre;

// Splits a mailbox held in memory and gives its mails in order, without their separator lines. The
// loop ends at the first empty optional; a mail of no bytes is still a value and does not end it.
// The stream is declared ahead of the reader, so it outlives it.
std::vector<std::string> Mails(const std::string& mailbox) {
    std::istringstream in(mailbox);
    MailboxReader reader(in);
    std::vector<std::string> mails;
    while (auto mail = reader.Next()) mails.push_back(std::move(*mail));
    return mails;
}

// A separator line with its break. It is a plain pointer, so a sum of texts has to start from
// std::string(kFrom).
constexpr const char* kFrom = "From a@example.com Mon Jan  5 00:00:00 1998\n";

TEST(MailboxReaderTest, SplitsAtSeparatorsAndKeepsAQuotedFromLine) {
    const std::string mbox = std::string(kFrom) +
                             "Subject: one\n\nbody\n>From quoted\n\n"
                             "From b@example.com Tue Jan  6 00:00:00 1998\r\n"
                             "Subject: two\r\n\r\nlast\r\n";
    // The empty line ahead of a separator belongs to the mailbox, so the first mail ends in one
    // break, not two. CR LF stays as it was, and the quoted line keeps its >, since Next() does
    // not unquote.
    EXPECT_THAT(Mails(mbox), ElementsAre("Subject: one\n\nbody\n>From quoted\n",
                                         "Subject: two\r\n\r\nlast\r\n"));
}

TEST(MailboxReaderTest, EdgeCases) {
    EXPECT_THAT(Mails(""), ElementsAre());
    // Blank lines alone are no mail, yet two separators in a row below give two empty ones.
    EXPECT_THAT(Mails("\n \n"), ElementsAre());
    EXPECT_THAT(Mails("no separator\n"), ElementsAre("no separator\n"));
    EXPECT_THAT(Mails(std::string(kFrom) + kFrom), ElementsAre("", ""));
    EXPECT_THAT(Mails(std::string(kFrom) + "last line without break"),
                ElementsAre("last line without break"));
}

// A body line that begins "From " but has not the form of a separator
// stays in its mail, as mutt writes and reads it.
TEST(MailboxReaderTest, SeparatorsByTheirForm) {
    // The weekday or the seconds may be missing and a zone may stand before the year, but the time
    // of day may not be left out. A > in front or a small f is enough to make it an ordinary line.
    const struct {
        const char* line;
        bool separator;
    } cases[] = {
        {"From a@example.com Mon Jan  5 00:00:00 1998", true},
        {"From a@example.com Mon Jan 5 00:00 1998", true},
        {"From a@example.com Mon Jan  5 00:00:00 +0900 1998", true},
        {"From a@example.com Jan  5 00:00:00 1998", true},
        {"From MAILER-DAEMON Sun Dec 20 16:31:25 2026\r\n", true},
        {"From the start of a line", false},
        {"From here on, we meet Jan 5", false},
        {"From a@example.com Mon Jan  5 1998", false},
        {">From a@example.com Mon Jan  5 00:00:00 1998", false},
        {"from a@example.com Mon Jan  5 00:00:00 1998", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(MailboxReader::IsSeparator(c.line), c.separator);
    }
    EXPECT_THAT(Mails(std::string(kFrom) + "Subject: x\n\nFrom the start of a line\n\n" + kFrom +
                      "Subject: y\n\ny\n"),
                ElementsAre("Subject: x\n\nFrom the start of a line\n", "Subject: y\n\ny\n"));
}

TEST(MailboxReaderTest, ContentLengthWhereItPointsAtASeparator) {
    // These are 48 bytes: 4 for the first line and 44 for one in the form of a separator. The
    // length carries the reader over that line, to the empty line and the separator behind it.
    const std::string body = "one\nFrom b@example.com Tue Jan  6 00:00:00 1998\n";
    const std::string counted = std::string(kFrom) +
                                "Content-Length: " + std::to_string(body.size()) + "\n\n" + body +
                                "\n" + kFrom + "Subject: two\n\ntwo\n";
    EXPECT_THAT(Mails(counted),
                ElementsAre("Content-Length: " + std::to_string(body.size()) + "\n\n" + body,
                            "Subject: two\n\ntwo\n"));
    // A length that does not end at a separator is not honoured.
    const std::string wrong =
        std::string(kFrom) + "Content-Length: 2\n\nlonger body\n\n" + kFrom + "Subject: two\n\n2\n";
    // Two bytes end inside the word "longer", so the mail is split by its separators instead. The
    // field stays in the mail as written.
    EXPECT_THAT(Mails(wrong),
                ElementsAre("Content-Length: 2\n\nlonger body\n", "Subject: two\n\n2\n"));
    // Nor one past the end of the file.
    EXPECT_THAT(Mails(std::string(kFrom) + "Content-Length: 999\n\nshort\n"),
                ElementsAre("Content-Length: 999\n\nshort\n"));
}

// mboxo and mboxrd writers both quote "From "; only mboxrd writers quote
// ">From " again, and a mail that shows that is unquoted.
TEST(MailboxReaderTest, QuotingIsUndoneOnlyInMboxrdMails) {
    // No line here begins >>From, so the > may be the mail's own and stays. The next text has such
    // lines, and there each quoted From line loses one >, while >x keeps its own.
    EXPECT_EQ(MailboxReader::Unquoted(">From a\n>not From\n"), ">From a\n>not From\n");
    EXPECT_EQ(MailboxReader::Unquoted(">From a\n>>From b\n>>>From c\n>x\n"),
              "From a\n>From b\n>>From c\n>x\n");
}

TEST(MailboxReaderTest, MissingFileIsAFileError) {
    test::TempFolder folder;
    // The constructor itself raises the error, ahead of the first Next().
    EXPECT_THROW_MSG_HAS(MailboxReader(folder.Path() / "missing.mbox"), FileError, "missing.mbox");
    const auto file = folder.Write("a.mbox", std::string(kFrom) + "Subject: a\n\na\n");
    MailboxReader reader(file);
    EXPECT_EQ(reader.Next(), std::optional<std::string>("Subject: a\n\na\n"));
    EXPECT_EQ(reader.Next(), std::nullopt);
}

TEST(MailboxReaderTest, AFailedReadIsAFileErrorWithItsReason) {
    // The second separator ends the first mail, so that one is still given whole. The second mail
    // is cut by the failed read, and Next() raises instead of returning the part it has.
    test::FailingBuffer buffer(std::string(kFrom) + "Subject: a\n\na\n" + kFrom + "Subject: b\n");
    std::istream in(&buffer);
    MailboxReader reader(in);
    EXPECT_EQ(reader.Next(), std::optional<std::string>("Subject: a\n\na\n"));
    // A bare stream has no file name, so the message shows "-". The expected text stops at the
    // colon: the reason behind it is not compared.
    EXPECT_THROW_MSG_HAS(reader.Next(), FileError, test::Sjis("\"-\" を読み込めません: "));
}

}  // namespace
}  // namespace scrivette::mail
