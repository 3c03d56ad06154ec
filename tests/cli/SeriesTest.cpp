// Name series in a run: every member is compared, a full series still finds
// its duplicates, and only a new mail of a full series is refused.
#include <gmock/gmock.h>

#include <regex>
#include <string>
#include <vector>

#include "CliFixture.h"
#include "analysis/Analysis.h"
#include "codec/Cp932.h"
#include "kit/TakenNames.h"
#include "support/FileNames.h"

namespace scrivette::cli {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

std::string Plain(int n) { return "Date: 5 Jan 1998\r\nmail " + std::to_string(n) + "\r\n"; }

// The value of one key in each JSON line, as written.
std::vector<std::string> Field(const std::string& json, const std::string& key) {
    std::vector<std::string> values;
    const std::regex pattern("\"" + key + "\":(\"(?:[^\"\\\\]|\\\\.)*\"|null)");
    for (auto it = std::sregex_iterator(json.begin(), json.end(), pattern);
         it != std::sregex_iterator(); ++it)
        values.push_back((*it)[1].str());
    return values;
}

class SeriesTest : public CliTest {
public:
    std::vector<std::string> Inputs(const std::vector<std::string>& texts) {
        std::filesystem::create_directories(root_ / "in");
        std::vector<std::string> files;
        for (std::size_t i = 0; i < texts.size(); ++i) {
            const auto file = root_ / "in" / (std::to_string(i) + ".txt");
            test::WriteBytes(file, texts[i]);
            files.push_back(file.string());
        }
        return files;
    }
    // The CP932 path of the member at a place of 980105's series.
    std::string Member(SuffixPlace place) const {
        return root_.string() + "/mail/" + SuffixedName("980105", place) + ".TXT";
    }
    static SuffixPlace LastPlace() {
        SuffixPlace place = 0;
        for (;;) try {
                place = NextSuffixPlace(place);
            } catch (const OverflowError&) {
                return place;
            }
    }
    void FreshFolder() {
        std::filesystem::remove_all(root_ / "mail");
        std::filesystem::create_directory(root_ / "mail");
    }
};

// Every name taken; the member at Q holds mail 1. A dry run and a save
// both call its copies duplicates and refuse the new mail alone, also when
// run again.
TEST_F(SeriesTest, AFullSeriesFindsItsDuplicatesAndRefusesOnlyANewMail) {
    const auto files = Inputs({Plain(1), Plain(2), Plain(1)});
    const std::string full =
        "\"ファイル名の連番が尽きました: \\\"" + root_.string() + "/mail/980105.TXT\\\"\"";
    for (const bool save : {false, true}) {
        SCOPED_TRACE(save ? "save" : "dry run");
        FreshFolder();
        test::TakeEveryName(root_.string() + "/mail/", "980105", ".TXT");
        test::WriteBytes(NativePath(Member('Q')), Plain(1));
        for (int round = 0; round < 2; ++round) {
            std::vector<std::string> args = {"--json"};
            if (save) args.emplace_back("--save");
            args.insert(args.end(), files.begin(), files.end());
            EXPECT_EQ(Run(args), kFailed);
            const std::string json = out_.str();
            EXPECT_THAT(Field(json, "result"),
                        ElementsAre("\"duplicate\"", "\"series_full\"", "\"duplicate\""));
            EXPECT_THAT(Field(json, "reason"), ElementsAre("null", full, "null"));
            const std::string member = "\"" + Member('Q') + "\"";
            EXPECT_THAT(Field(json, "path"), ElementsAre(member, "null", member));
            EXPECT_THAT(err_.str(), HasSubstr(files[1] + ": ファイル名の連番が尽きました"));
        }
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(root_ / "mail"), {}), 124);
    }
}

// The series fills during the run: its last free name is taken by mail 1,
// mail 2 finds none, and mail 1's copy is a duplicate of the last member.
TEST_F(SeriesTest, ASeriesThatFillsDuringTheRunStaysConsistent) {
    const auto files = Inputs({Plain(1), Plain(2), Plain(1)});
    const std::string last = "\"" + cp932::ToUtf8(Member(LastPlace())) + "\"";
    for (const bool save : {false, true}) {
        SCOPED_TRACE(save ? "save" : "dry run");
        FreshFolder();
        test::TakeEveryName(root_.string() + "/mail/", "980105", ".TXT");
        std::filesystem::remove(NativePath(Member(LastPlace())));
        std::vector<std::string> args = {"--json"};
        if (save) args.emplace_back("--save");
        args.insert(args.end(), files.begin(), files.end());
        EXPECT_EQ(Run(args), kFailed);
        const std::string json = out_.str();
        EXPECT_THAT(Field(json, "result"), ElementsAre(save ? "\"saved\"" : "\"dry_run\"",
                                                       "\"series_full\"", "\"duplicate\""));
        EXPECT_THAT(Field(json, "path"), ElementsAre(last, "null", last));
    }
    EXPECT_EQ(ReadFile(NativePath(Member(LastPlace()))), Plain(1));
}

// A member deleted from the middle of a series leaves a free name before
// the later members; a copy of a later member is still a duplicate.
TEST_F(SeriesTest, AGapInTheSeriesHidesNoMember) {
    test::WriteBytes(NativePath(Member(0)), Plain(0));
    test::WriteBytes(NativePath(Member('B')), Plain(2));
    test::WriteBytes(NativePath(Member('C')), Plain(3));
    const auto files = Inputs({Plain(3), Plain(2), Plain(4)});
    for (const bool save : {false, true}) {
        SCOPED_TRACE(save ? "save" : "dry run");
        std::vector<std::string> args = {"--json"};
        if (save) args.emplace_back("--save");
        args.insert(args.end(), files.begin(), files.end());
        EXPECT_EQ(Run(args), kOk);
        EXPECT_THAT(Field(out_.str(), "path"),
                    ElementsAre("\"" + Member('C') + "\"", "\"" + Member('B') + "\"",
                                "\"" + Member('A') + "\""));
    }
}

}  // namespace
}  // namespace scrivette::cli
