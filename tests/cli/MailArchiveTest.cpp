// The archive of a run's mails: a dry run reports each mail at once with
// the name it reserves; a save holds the reports back until its group of
// files has its names, and gives them in the order of the mails.
#include <gmock/gmock.h>

#include <sstream>
#include <string>
#include <vector>

#include "CliFixture.h"
#include "cli/MailArchive.h"

namespace scrivette::cli {
namespace {

using ::testing::IsEmpty;

std::string Plain(int n) { return "Date: 5 Jan 1998\r\nmail " + std::to_string(n) + "\r\n"; }
const std::string kNoDate = "no date here\r\n";

class MailArchiveTest : public CliTest {
protected:
    MailArchive Archive(bool save, std::size_t groupFiles = NewFileGroup::kFiles) const {
        ArchiveOptions options;
        options.save = save;
        options.module = "/nonexistent/libnkf32.so";
        options.groupFiles = groupFiles;
        return MailArchive(settings_, options);
    }
    // The mail as standard input, labelled by its place in the run.
    static std::vector<Report> Process(MailArchive& archive, const std::string& mail, int at) {
        std::istringstream in(mail);
        const std::string label = "mail" + std::to_string(at);
        return archive.Process({MailInput::Kind::StandardInput, label}, in);
    }
    static std::vector<std::string> Files(const std::vector<Report>& reports) {
        std::vector<std::string> files;
        files.reserve(reports.size());
        for (const Report& report : reports) files.push_back(report.file);
        return files;
    }
};

TEST_F(MailArchiveTest, ADryRunReportsEachMailAtOnceWithTheNameItReserves) {
    MailArchive archive = Archive(false);
    const struct {
        std::string mail;
        Result result;
        const char* name;
        std::optional<std::string> reason;
    } cases[] = {
        {Plain(1), Result::DryRun, "980105", std::nullopt},
        {Plain(2), Result::DryRun, "980105A", std::nullopt},
        {Plain(1), Result::Duplicate, "980105", std::nullopt},
        {kNoDate, Result::NoDate, "", "日付行が見つかりません"},
        {Plain(3), Result::DryRun, "980105B", std::nullopt},
    };
    int at = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<Report> reports = Process(archive, c.mail, at++);
        ASSERT_EQ(reports.size(), 1u);
        EXPECT_EQ(reports[0].result, c.result);
        EXPECT_EQ(reports[0].name, c.name);
        EXPECT_EQ(reports[0].reason, c.reason);
    }
    EXPECT_THAT(archive.Flush(), IsEmpty());
    EXPECT_TRUE(std::filesystem::is_empty(root_ / "mail"));
}

TEST_F(MailArchiveTest, ASaveHoldsTheReportsUntilItsGroupIsNamed) {
    MailArchive archive = Archive(true, 3);
    EXPECT_THAT(Process(archive, Plain(0), 0), IsEmpty());
    EXPECT_THAT(Process(archive, kNoDate, 1), IsEmpty());  // follows a report held back
    EXPECT_THAT(Process(archive, Plain(1), 2), IsEmpty());
    EXPECT_TRUE(std::filesystem::is_empty(root_ / "mail"));  // written, not named

    const std::vector<Report> group = Process(archive, Plain(2), 3);  // the group is full
    EXPECT_EQ(Files(group), (std::vector<std::string>{"mail0", "mail1", "mail2", "mail3"}));
    EXPECT_EQ(group[0].result, Result::Saved);
    EXPECT_EQ(group[1].result, Result::NoDate);
    EXPECT_EQ(group[3].path, Mail("980105B.TXT"));
    EXPECT_EQ(ReadFile(Mail("980105B.TXT")), Plain(2));

    EXPECT_THAT(Process(archive, Plain(3), 4), IsEmpty());
    EXPECT_FALSE(std::filesystem::exists(Mail("980105C.TXT")));
    EXPECT_EQ(Files(archive.Flush()), std::vector<std::string>{"mail4"});
    EXPECT_EQ(ReadFile(Mail("980105C.TXT")), Plain(3));
}

}  // namespace
}  // namespace scrivette::cli
