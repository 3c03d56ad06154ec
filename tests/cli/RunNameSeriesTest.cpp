// The run's name series: the first free name of each series, the walk
// resumed where it stopped, names reserved by the run counted as taken,
// and a series taken back to a point of the run.
#include <gmock/gmock.h>

#include <set>
#include <string>
#include <vector>

#include "cli/RunNameSeries.h"
#include "kit/ThrowMessage.h"
#include "support/Errors.h"

namespace scrivette::cli {
namespace {

using ::testing::ElementsAre;

const NameSeries kSeries{"mail/", "980105", ".TXT", {}};

class RunNameSeriesTest : public testing::Test {
protected:
    // What the run reserves in the series: a save's file.
    static void Reserve(RunSeries& run, const std::string& name) {
        const LineList lines = {"Date: 5 Jan 1998", name};
        RunNameSeries::Reserve(run, RunNameSeries::MemberPath(kSeries, name), MemoContent(lines),
                               true, false);
    }

    std::set<std::string> onDisk_;
    std::vector<std::string> tested_;  // the paths the walks tested, in order
    RunNameSeries series_{[this](const std::string& path) {
        tested_.push_back(path);
        return onDisk_.contains(path);
    }};
};

TEST_F(RunNameSeriesTest, TheFirstFreeNameIsChosenAndTheTakenOnesKept) {
    onDisk_ = {"mail/980105.TXT", "mail/980105A.TXT"};
    EXPECT_EQ(series_.ChooseName(kSeries), "980105B");
    const RunSeries& run = series_.Of(kSeries);
    ASSERT_EQ(run.taken.size(), 2u);
    for (const SeriesMember& member : run.taken) {
        SCOPED_TRACE(member.path);
        EXPECT_TRUE(member.onDisk);
        EXPECT_FALSE(member.reserved);
        EXPECT_FALSE(member.size);  // found, not compared yet
    }
    EXPECT_EQ(run.taken[0].path, "mail/980105.TXT");
    EXPECT_EQ(run.taken[1].path, "mail/980105A.TXT");
}

// A proposed name counts as taken once the run reserves it; the next walk
// starts after it and tests no name it passed.
TEST_F(RunNameSeriesTest, AWalkResumesWhereTheLastOneStopped) {
    onDisk_ = {"mail/980105A.TXT"};
    EXPECT_EQ(series_.ChooseName(kSeries), "980105");
    EXPECT_EQ(series_.ChooseName(kSeries), "980105");  // not reserved: still free
    Reserve(series_.Of(kSeries), "980105");
    tested_.clear();
    EXPECT_EQ(series_.ChooseName(kSeries), "980105B");
    EXPECT_THAT(tested_, ElementsAre("mail/980105A.TXT", "mail/980105B.TXT"));
    Reserve(series_.Of(kSeries), "980105B");
    tested_.clear();
    EXPECT_EQ(series_.ChooseName(kSeries), "980105C");
    EXPECT_THAT(tested_, ElementsAre("mail/980105C.TXT"));
}

TEST_F(RunNameSeriesTest, FolderNameAndExtensionMakeASeries) {
    const struct {
        const char* name;
        NameSeries a, b;
    } cases[] = {
        {"another folder", kSeries, {"mag/", "980105", ".TXT", {}}},
        {"the folder's end moved into the name",
         {"m/", "ab", ".TXT", {}},
         {"m/a", "b", ".TXT", {}}},
        {"the name's end moved into the extension", {"m/", "ab", ".T", {}}, {"m/", "a", "b.T", {}}},
        {"another extension", kSeries, {"mail/", "980105", ".txt", {}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RunSeries& a = series_.Of(c.a);
        EXPECT_NE(&a, &series_.Of(c.b));
        EXPECT_EQ(&a, &series_.Of(c.a));
    }
}

// A save of a group that did not get its name sends the mails after it
// back: the series is as it was, and the next choice is the same again.
TEST_F(RunNameSeriesTest, GoingBackToAPointUndoesWhatCameAfterIt) {
    onDisk_ = {"mail/980105A.TXT"};
    EXPECT_EQ(series_.ChooseName(kSeries), "980105");
    Reserve(series_.Of(kSeries), "980105");
    RunSeries& run = series_.Of(kSeries);
    const SeriesPoint point = RunNameSeries::PointOf(run);

    EXPECT_EQ(series_.ChooseName(kSeries), "980105B");
    Reserve(run, "980105B");
    EXPECT_EQ(series_.ChooseName(kSeries), "980105C");
    RunNameSeries::GoBackTo(point);
    EXPECT_EQ(run.place, point.place);
    EXPECT_EQ(run.placeTaken, point.placeTaken);
    EXPECT_EQ(run.taken.size(), point.taken);
    EXPECT_EQ(series_.ChooseName(kSeries), "980105B");
}

TEST_F(RunNameSeriesTest, ReservedAndNotedMembers) {
    RunSeries& run = series_.Of(kSeries);
    const LineList lines = {"Date: 5 Jan 1998", "text"};
    const MemoContent content(lines);
    RunNameSeries::Reserve(run, "mail/980105.TXT", content, false, false);
    RunNameSeries::Reserve(run, "mail/980105A.TXT", content, true, true);
    RunNameSeries::NoteTaken(run, "mail/980105B.TXT");  // created by another process
    ASSERT_EQ(run.taken.size(), 3u);
    const SeriesMember& proposed = run.taken[0];
    EXPECT_TRUE(proposed.reserved);
    EXPECT_FALSE(proposed.onDisk);  // a dry run's: never read
    EXPECT_EQ(proposed.size, content.Size());
    EXPECT_EQ(proposed.hash, content.Hash());
    EXPECT_TRUE(run.taken[1].onDisk);
    EXPECT_EQ(run.taken[1].hash, 0u);  // the last mail of the run: no later mail compares
    const SeriesMember& noted = run.taken[2];
    EXPECT_FALSE(noted.reserved);
    EXPECT_FALSE(noted.size);
    EXPECT_TRUE(run.placeTaken);
}

// Looking for every member, a series first met is tested at each of its
// 124 places once; the members behind a free name are known, and a walk
// that passes them later does not note them twice, also after the series
// went back to a point.
TEST_F(RunNameSeriesTest, EveryMemberIsFoundOnceWhenTheSeriesIsFirstMet) {
    RunNameSeries every(
        [this](const std::string& path) {
            tested_.push_back(path);
            return onDisk_.contains(path);
        },
        true);
    onDisk_ = {"mail/980105.TXT", "mail/980105B.TXT", "mail/980105\xdf.TXT"};
    RunSeries& run = every.Of(kSeries);
    EXPECT_EQ(tested_.size(), 124u);
    std::vector<std::string> members;
    for (const SeriesMember& member : run.taken) members.push_back(member.path);
    EXPECT_THAT(members, ElementsAre("mail/980105.TXT", "mail/980105B.TXT", "mail/980105\xdf.TXT"));

    const SeriesPoint start = RunNameSeries::PointOf(run);
    EXPECT_EQ(every.ChooseName(kSeries), "980105A");
    Reserve(run, "980105A");
    EXPECT_EQ(every.ChooseName(kSeries), "980105C");  // B is found, not noted again
    EXPECT_EQ(run.taken.size(), 4u);
    RunNameSeries::GoBackTo(start);
    EXPECT_EQ(run.taken.size(), 3u);
    EXPECT_EQ(every.ChooseName(kSeries), "980105A");
    EXPECT_EQ(run.taken.size(), 3u);
}

TEST_F(RunNameSeriesTest, ASeriesWithNoFreeNameRaisesAnOverflowError) {
    RunNameSeries full([](const std::string&) { return true; });
    EXPECT_THROW_MSG(full.ChooseName(kSeries), OverflowError, "Integer overflow: 255 + 1");
}

}  // namespace
}  // namespace scrivette::cli
