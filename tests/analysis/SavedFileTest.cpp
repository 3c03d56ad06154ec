// The record of a saved file: still exactly what was saved, changed, or gone.
#include <unistd.h>

#include <functional>

#include "AnalysisFixture.h"
#include "analysis/SavedFile.h"
#include "analysis/Texts.h"

namespace scrivette::test {
namespace {

namespace fs = std::filesystem;

// A change made to a recorded file, and what Check must say afterwards. The function gets the path
// of the saved file.
struct AfterSave {
    const char* name;
    std::function<void(const fs::path&)> change;
    SavedFile::State state;
};

// Prints the name, since the function member has no readable form.
void PrintTo(const AfterSave& c, std::ostream* out) { *out << c.name; }

std::vector<AfterSave> AfterSaveCases() {
    using State = SavedFile::State;
    // The changes get harder to notice as they go. "HELLO" keeps the 7 bytes of "hello" with its
    // CR LF, so size alone is not enough; the replacement keeps the bytes too, so the file's
    // identity must count as well.
    return {
        {"Untouched", [](const fs::path&) {}, State::kUnchanged},
        {"BytesAppended",
         [](const fs::path& file) { WriteBytes(file, ReadBytes(file) + "more\r\n"); },
         State::kChanged},
        {"SameSizeOtherBytes", [](const fs::path& file) { WriteBytes(file, "HELLO\r\n"); },
         State::kChanged},
        {"ReplacedBySameBytes",
         [](const fs::path& file) {
             // Written while the saved file still exists: another inode.
             const fs::path other = file.string() + ".new";
             WriteBytes(other, ReadBytes(file));
             fs::rename(other, file);
         },
         State::kChanged},
        {"ReplacedByALink",
         [](const fs::path& file) {
             // Reading the path still gives "hello", but through a link to another file.
             const fs::path copy = file.string() + ".copy";
             fs::copy_file(file, copy);
             fs::remove(file);
             fs::create_symlink(copy, file);
         },
         State::kChanged},
        {"Removed", [](const fs::path& file) { fs::remove(file); }, State::kGone},
    };
}

class SavedFileTest : public ::testing::TestWithParam<AfterSave> {};

TEST_P(SavedFileTest, TellsWhetherTheFileIsStillWhatWasSaved) {
    TempFolder folder;
    const fs::path file = folder.Write("saved.TXT", "hello\r\n");
    // Recorded while the file is intact; the change comes after, and Check compares the path's
    // present file with this record.
    const std::optional<SavedFile> saved = SavedFile::Record(file, "hello\r\n");
    ASSERT_TRUE(saved);
    GetParam().change(file);
    EXPECT_EQ(saved->Check(), GetParam().state);
}

INSTANTIATE_TEST_SUITE_P(Changes, SavedFileTest, ::testing::ValuesIn(AfterSaveCases()),
                         [](const auto& info) { return std::string(info.param.name); });

// Record compares the file with the bytes it is told were written and returns nothing when the
// file is absent or differs. Callers must test the result before using it.
TEST(SavedFileRecord, NeedsTheFileAsWritten) {
    TempFolder folder;
    EXPECT_FALSE(SavedFile::Record(folder.Path() / "missing", "x"));
    EXPECT_FALSE(SavedFile::Record(folder.Write("a", "abc"), "other bytes"));
}

TEST_F(AnalysisTest, TheSaveRecordsTheFileItWrote) {
    TempFolder folder;
    state.mailFolder = folder.Path().string() + "/";
    state.autoSave = true;
    Analyze({"Date: Mon, 5 Jan 1998 12:34:56"});
    // Stops the test here if there is no record, as the lines below dereference it.
    ASSERT_TRUE(analysis.LastSave());
    EXPECT_EQ(analysis.LastSave()->Path(), folder.Path() / "980105.TXT");
    EXPECT_EQ(analysis.LastSave()->Check(), SavedFile::State::kUnchanged);
    // A second save that finds its name taken leaves the record of the first.
    window.SetOutputFile("980105");
    analysis.SaveMail();
    EXPECT_EQ(window.Status(), texts::kFileExists);
    EXPECT_EQ(analysis.LastSave()->Path(), folder.Path() / "980105.TXT");
}

}  // namespace
}  // namespace scrivette::test
