// The duplicate check: a mail is stored already when a member of its name
// series holds its bytes, whether the member is a file found on the disk,
// a save of the run (planned or named) or a dry run's proposal.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <optional>
#include <string>

#include "cli/DuplicateCheck.h"
#include "codec/Cp932.h"
#include "kit/TempFolder.h"

namespace scrivette::cli {
namespace {

// Holds one name series, 980105 with its followers, and the two things the check looks at besides
// the disk: run_, the names the run has taken, and planned_, the texts of saves not named yet.
// Tests fill these separately, so a member can be in the run without a file, or have a file that
// differs from its plan.
class DuplicateCheckTest : public testing::Test {
public:
    std::string Path(const char* name) const { return series_.folder + name + series_.ext; }
    // Writes to the disk alone; the check does not learn of the file until Found or Reserve adds
    // its path to run_. The extension here must match the one in series_, or Path() would name
    // another file.
    void WriteFile(const char* name, const std::string& bytes) const {
        test::WriteBytes(temp_.Path() / (std::string(name) + ".TXT"), bytes);
    }
    // Adds a member without any content, as for a file met on the disk, so its bytes have to be
    // read from there.
    static void Found(RunSeries& run, const std::string& path) {
        run.taken.push_back({path, std::nullopt, 0, false, true});
    }

    // The order of these members matters: series_ reads temp_, and text_ reads mail_, while they
    // are initialized.
    test::TempFolder temp_;
    const NameSeries series_{temp_.Folder(), "980105", ".TXT", {}};
    const LineList mail_ = {"Date: 5 Jan 1998", "ab", "cd"};
    // 2 + 2 characters against 3 + 1: just the line break moves, so a check that compared sizes
    // alone would take the two for the same mail.
    const LineList sameSize_ = {"Date: 5 Jan 1998", "abc", "d"};  // joined as long as mail_
    const std::string text_ = mail_.Text();
    std::map<std::string, std::string> planned_;
    RunSeries run_;
};

TEST_F(DuplicateCheckTest, AMemberThatHoldsTheBytesIsFound) {
    using Setup = std::function<void(DuplicateCheckTest&)>;
    const struct {
        const char* name;
        Setup setup;
        bool found;  // at 980105A
    } cases[] = {
        {"a file found holds them",
         [](DuplicateCheckTest& t) {
             t.WriteFile("980105A", t.text_);
             Found(t.run_, t.Path("980105A"));
         },
         true},
        {"a file found of the same size holds other bytes",
         [](DuplicateCheckTest& t) {
             t.WriteFile("980105A", t.sameSize_.Text());
             Found(t.run_, t.Path("980105A"));
         },
         false},
        {"a file found is gone since",
         [](DuplicateCheckTest& t) { Found(t.run_, t.Path("980105A")); }, false},
        {"a dry run's proposal, never written",
         [](DuplicateCheckTest& t) {
             // Nothing is on the disk or in planned_ in this case, so a match can come only from
             // the content handed to Reserve.
             RunNameSeries::Reserve(t.run_, t.Path("980105A"), MemoContent(t.mail_), false, false);
         },
         true},
        {"a dry run's proposal of other lines as long",
         [](DuplicateCheckTest& t) {
             RunNameSeries::Reserve(t.run_, t.Path("980105A"), MemoContent(t.sameSize_), false,
                                    false);
         },
         false},
        {"a save planned, its file not named yet",
         [](DuplicateCheckTest& t) {
             RunNameSeries::Reserve(t.run_, t.Path("980105A"), MemoContent(t.mail_), true, false);
             t.planned_[t.Path("980105A")] = t.text_;
         },
         true},
        {"a save planned is compared with its own text, not the file at its name",
         [](DuplicateCheckTest& t) {
             // The file at that name does hold the mail, but the save planned for the name has
             // other text, and the plan decides.
             RunNameSeries::Reserve(t.run_, t.Path("980105A"), MemoContent(t.mail_), true, false);
             t.planned_[t.Path("980105A")] = t.sameSize_.Text();
             t.WriteFile("980105A", t.text_);
         },
         false},
        {"a save named",
         [](DuplicateCheckTest& t) {
             // Reserved as a save but absent from planned_, so the lookup gives null and the file
             // itself is compared.
             RunNameSeries::Reserve(t.run_, t.Path("980105A"), MemoContent(t.mail_), true, false);
             t.WriteFile("980105A", t.text_);
         },
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // All cases share one fixture object, so the run, the plans and the file of the case
        // before must go first.
        run_ = {};
        planned_.clear();
        std::filesystem::remove(temp_.Path() / "980105A.TXT");
        // The first name of the series holds another mail in each case, so the search has to go on
        // past a member that does not match.
        WriteFile("980105", "another mail");
        Found(run_, Path("980105"));
        c.setup(*this);
        // Null means that no save is planned under this path. The pointer leads into planned_,
        // which must not change while Find runs.
        DuplicateCheck check(false, [this](const std::string& path) {
            const auto planned = planned_.find(path);
            return planned == planned_.end() ? nullptr : &planned->second;
        });
        const std::optional<std::string> found = check.Find(run_, MemoContent(mail_));
        EXPECT_EQ(found, c.found ? std::optional(Path("980105A")) : std::nullopt);
    }
}

TEST_F(DuplicateCheckTest, TheReportNamesTheFileThatHoldsTheMail) {
    WriteFile("980105A", text_);
    Found(run_, Path("980105A"));
    DuplicateCheck check(false, [](const std::string&) { return nullptr; });
    Report report;
    EXPECT_TRUE(check.ReportDuplicate(run_, series_, MemoContent(mail_), report));
    EXPECT_EQ(report.result, Result::Duplicate);
    // The name comes without its extension, the status with it, and the path is converted from
    // CP932 to UTF-8.
    EXPECT_EQ(report.name, "980105A");
    EXPECT_EQ(report.path, cp932::ToUtf8(Path("980105A")));
    EXPECT_EQ(report.status, "同じ内容: 980105A.TXT");
}

TEST_F(DuplicateCheckTest, AllowedDuplicatesAreNeverReported) {
    // The stored file holds the very bytes of the mail, so it is the true passed to the check that
    // prevents a match. The report must keep its initial values, since the caller goes on to fill
    // it.
    WriteFile("980105", text_);
    Found(run_, Path("980105"));
    DuplicateCheck check(true, [](const std::string&) { return nullptr; });
    Report report;
    EXPECT_FALSE(check.ReportDuplicate(run_, series_, MemoContent(mail_), report));
    EXPECT_EQ(report.result, Result::Failed);  // as it was
    EXPECT_FALSE(report.path);
}

}  // namespace
}  // namespace scrivette::cli
