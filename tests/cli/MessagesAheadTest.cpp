// A mailbox split and decoded ahead of the analysis: every mail comes in
// the mailbox's order with the text the analysis would have made of it,
// whichever threads or worker processes decode it, and an error of the
// reading or of a mail's decoding reaches the caller at its place.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <optional>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "cli/DecoderPool.h"
#include "cli/MessagesAhead.h"
#include "cli/ReadAhead.h"
#include "kit/FailingStream.h"
#include "kit/TempFolder.h"
#include "kit/ThrowMessage.h"
#include "mail/MailboxReader.h"
#include "mail/Message.h"
#include "support/Errors.h"

namespace scrivette::cli {
namespace {

// Enough mails to fill the read-ahead window more than once.
constexpr int kMails = 700;

std::string Mail(int n) {
    return "From a@example.com Mon Jan  5 00:00:00 1998\nFrom: a@example.com\n"
           "Subject: =?utf-8?B?5Lu25ZCN?= " +
           std::to_string(n) + "\nDate: Mon, 5 Jan 98 10:00:00 +0900\n\nbody " + std::to_string(n) +
           "\n";
}

// A mail whose parts nest beyond the limit: its decoding raises (where
// messages are decoded).
std::string TooDeep() {
    std::string body = "Content-Type: text/plain\n\ndeep\n";
    for (int level = 0; level <= mail::kMaxNesting + 1; ++level) {
        const std::string boundary = "b" + std::to_string(level);
        body = "Content-Type: multipart/mixed; boundary=\"" + boundary + "\"\n\n--" + boundary +
               "\n" + body + "\n--" + boundary + "--\n";
    }
    return "From a@example.com Mon Jan  5 00:00:00 1998\nFrom: a@example.com\n" + body;
}

std::string Mailbox(int mails, int tooDeepAt = -1) {
    std::string box;
    for (int n = 0; n < mails; ++n) box += n == tooDeepAt ? TooDeep() : Mail(n);
    return box;
}

// What the analysis would make of each mail, read at its turn.
std::vector<std::string> Expected(const std::string& box) {
    std::istringstream in(box);
    mail::MailboxReader reader(in);
    std::vector<std::string> texts;
    while (auto mail = reader.Next()) {
        try {
            texts.push_back(mail::MessageText(*mail));
        } catch (const ConvertError&) {
            texts.emplace_back("error");
        }
    }
    return texts;
}

// The texts Next gives, decoding at the caller's turn what came undecoded.
std::vector<std::string> Taken(MessagesAhead& ahead, bool expectDecoded) {
    std::vector<std::string> texts;
    while (std::optional<MessagesAhead::Mail> mail = ahead.Next()) {
        EXPECT_EQ(mail->decoded, expectDecoded);
        EXPECT_GT(mail->bytes, 0u);
        try {
            if (!mail->decoded) mail->text = mail::MessageText(mail->text);
            if (mail->error) std::rethrow_exception(mail->error);
            texts.push_back(mail->text);
        } catch (const ConvertError&) {
            texts.emplace_back("error");
        }
    }
    return texts;
}

struct Way {
    const char* name;
    std::size_t decoders;
    std::size_t workers;  // processes of a pool (0: no pool)
};

void PrintTo(const Way& way, std::ostream* out) { *out << way.name; }

class MessagesAheadWays : public ::testing::TestWithParam<Way> {};

TEST_P(MessagesAheadWays, EveryMailInOrderAsTheAnalysisMakesIt) {
    const Way way = GetParam();
    const std::string box = Mailbox(kMails, 5);
    std::optional<DecoderPool> pool;
    if (way.workers > 0) pool.emplace(way.workers);
    std::istringstream in(box);
    mail::MailboxReader reader(in);
    MessagesAhead ahead(reader, way.decoders, pool ? &*pool : nullptr);
    const std::vector<std::string> texts = Taken(ahead, way.decoders > 0);
    EXPECT_EQ(texts, Expected(box));
    if (mail::kDecodesMessages) {
        EXPECT_EQ(texts[5], "error");
    }
    EXPECT_FALSE(ahead.Next());  // and stays at the end
}

INSTANTIATE_TEST_SUITE_P(Ways, MessagesAheadWays,
                         ::testing::Values(Way{"NoThread", 0, 0}, Way{"OneThread", 1, 0},
                                           Way{"ThreeThreads", 3, 0}, Way{"ThreeWorkers", 3, 3},
                                           Way{"MoreDecodersThanWorkers", 3, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(MessagesAheadTest, AReadErrorComesAfterTheMailsReadBeforeIt) {
    // The last mail is cut by the failure: only those before it are whole.
    const std::string box = Mailbox(300) + Mail(300).substr(0, 60);
    for (const std::size_t decoders : {0, 2}) {
        SCOPED_TRACE(decoders);
        test::FailingBuffer buffer(box);
        std::istream in(&buffer);
        mail::MailboxReader reader(in);
        MessagesAhead ahead(reader, decoders);
        std::size_t mails = 0;
        EXPECT_THROW(
            {
                while (ahead.Next()) ++mails;
            },
            FileError);
        EXPECT_EQ(mails, 300u);
    }
}

TEST(MessagesAheadTest, AWorkerThatIsGoneLeavesItsMailsToTheThread) {
    const std::string box = Mailbox(kMails);
    DecoderPool pool(2);
    ASSERT_EQ(pool.Workers(), 2u);
    ASSERT_EQ(::kill(pool.Process(1), SIGKILL), 0);
    std::istringstream in(box);
    mail::MailboxReader reader(in);
    MessagesAhead ahead(reader, 2, &pool);
    EXPECT_EQ(Taken(ahead, true), Expected(box));
    EXPECT_FALSE(pool.Decode(1, {Mail(1)}));  // not asked again
}

TEST(MessagesAheadTest, MessageFilesInOrderAndOneThatCannotBeReadWithItsError) {
    test::TempFolder folder;
    std::vector<std::string> paths;
    for (int n = 0; n < 40; ++n) {
        const std::string name = std::to_string(n) + ":2,S";
        paths.push_back(
            (n == 7 ? folder.Path() / "missing" : folder.Write(name, Mail(n))).string());
    }
    for (const Way& way : {Way{"NoThread", 0, 0}, Way{"Threads", 3, 0}, Way{"Workers", 3, 2}}) {
        SCOPED_TRACE(way.name);
        std::optional<DecoderPool> pool;
        if (way.workers > 0) pool.emplace(way.workers);
        MessagesAhead ahead(MessagesAhead::MessageFiles({paths.begin(), paths.end()}), way.decoders,
                            pool ? &*pool : nullptr);
        for (int n = 0; n < 40; ++n) {
            SCOPED_TRACE(n);
            std::optional<MessagesAhead::Mail> mail = ahead.Next();
            ASSERT_TRUE(mail);
            if (n == 7) {
                ASSERT_TRUE(mail->readError);
                EXPECT_THROW_MSG_HAS(std::rethrow_exception(mail->readError), FileError, "missing");
                continue;
            }
            EXPECT_FALSE(mail->readError);
            const std::string text = mail->decoded ? mail->text : mail::MessageText(mail->text);
            EXPECT_EQ(text, mail::MessageText(Mail(n)));
        }
        EXPECT_FALSE(ahead.Next());
    }
}

// A dry run's files read ahead with their messages decoded by workers give
// what reading each at its turn gives: the text, or the error.
TEST(ReadAheadTest, MessagesDecodedByWorkersAsAtTheirTurn) {
    test::TempFolder folder;
    std::vector<std::string> paths;
    for (int n = 0; n < 30; ++n) {
        const std::string name = std::to_string(n) + (n % 5 == 4 ? ".txt" : ".eml");
        if (n == 11)
            paths.push_back((folder.Path() / "missing.eml").string());
        else
            paths.push_back(folder.Write(name, n == 13 ? TooDeep() : Mail(n)).string());
    }
    DecoderPool pool(3);
    ReadAhead ahead({paths.begin(), paths.end()}, &pool);
    for (const std::string& path : paths) {
        SCOPED_TRACE(path);
        const ReadAhead::Read read = ahead.Next();
        const ReadAhead::Read atTurn = ReadAhead::ReadNow(path);
        ASSERT_TRUE(read.done);
        EXPECT_EQ(read.error != nullptr, atTurn.error != nullptr);
        EXPECT_EQ(read.text, atTurn.text);
    }
}

TEST(DecoderPoolTest, ErrorsComeBackAsTheTypesTheReportsTellApart) {
    if (!mail::kDecodesMessages) GTEST_SKIP() << "a build without GMime decodes no message";
    DecoderPool pool(1);
    ASSERT_EQ(pool.Workers(), 1u);
    const auto decoded = pool.Decode(0, {Mail(1), TooDeep(), Mail(2)});
    ASSERT_TRUE(decoded);
    ASSERT_EQ(decoded->size(), 3u);
    EXPECT_EQ((*decoded)[0].text, mail::MessageText(Mail(1)));
    EXPECT_EQ((*decoded)[2].text, mail::MessageText(Mail(2)));
    ASSERT_TRUE((*decoded)[1].error);
    EXPECT_THROW_MSG_HAS(std::rethrow_exception((*decoded)[1].error), ConvertError, "nested");
    EXPECT_TRUE(pool.Decode(0, {}));  // an empty batch is answered too
}

}  // namespace
}  // namespace scrivette::cli
