// The save command: name, folder, extension, the tests in their order, and
// never a replaced or half-written file.
#include <gmock/gmock.h>

#include <algorithm>
#include <cerrno>

#include "AnalysisFixture.h"
#include "analysis/Texts.h"
#include "kit/FaultLoop.h"
#include "support/Errors.h"
#include "support/FileIO.h"

namespace scrivette::test {
namespace {

// Mail and magazine folders are kept apart, so a file saved into the wrong one is noticed.
class SaveTest : public AnalysisTest {
protected:
    SaveTest() {
        std::filesystem::create_directory(folder.Path() / "mail");
        std::filesystem::create_directory(folder.Path() / "mag");
        state.mailFolder = folder.Folder() + "mail/";
        state.magazineFolder = folder.Folder() + "mag/";
        window.EditMemo("line 1\r\nline 2\r\n");
    }
    // Runs before the members are destroyed, so a fault left armed by a test that ended early
    // reaches neither the removal of the folder nor the next test.
    ~SaveTest() override { io_fault::Reset(); }

    // Sorted because a directory iterator gives its entries in no fixed order. It lists every
    // entry, so a leftover under some other name is seen too.
    std::vector<std::string> FilesIn(const char* sub) const {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(folder.Path() / sub))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    TempFolder folder;
};

// ML990101 is saved twice but into different folders. If the flag were ignored, the last case
// would meet the first one's file and end in kFileExists.
TEST_F(SaveTest, NameFolderAndExtension) {
    const struct {
        const char* name;
        std::string field;
        bool mailMag;
        const char* sub;
        const char* file;
    } cases[] = {
        {"extension added", "ML990101", false, "mail", "ML990101.TXT"},
        {"extension kept", "a.txt", false, "mail", "a.txt"},
        {"trailing dot is an extension", "b.", false, "mail", "b."},
        {"folder by the flag", "ML990101", true, "mag", "ML990101.TXT"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        window.SetOutputFile(c.field);
        state.isMailMagazine = c.mailMag;
        analysis.SaveMail();
        EXPECT_EQ(window.Status(), texts::kSaved);
        EXPECT_EQ(ReadBytes(folder.Path() / c.sub / c.file), "line 1\r\nline 2\r\n");
        // The added extension belongs to the file only; the field keeps what was typed.
        EXPECT_EQ(window.OutputFile(), c.field);
    }
}

// Only a period after the last slash counts. A search of the whole name would find the one in
// "v1.0" and save "x" without an extension.
TEST_F(SaveTest, DotInAFolderOfTheNameIsNoExtension) {
    std::filesystem::create_directory(folder.Path() / "mail" / "v1.0");
    window.SetOutputFile("v1.0/x");
    analysis.SaveMail();
    EXPECT_TRUE(std::filesystem::exists(folder.Path() / "mail" / "v1.0" / "x.TXT"));
}

// An empty name plus the extension is ".TXT", which exists here. If the existence test came first,
// the status would be kFileExists.
TEST_F(SaveTest, EmptyNameComesFirst) {
    window.SetOutputFile("");
    folder.Write("mail/.TXT", "old");
    analysis.SaveMail();
    EXPECT_EQ(window.Status(), texts::kNoFileName);
    EXPECT_EQ(ReadBytes(folder.Path() / "mail" / ".TXT"), "old");
}

// The memo is changed between the saves, so a replaced file would show in its bytes.
TEST_F(SaveTest, SecondSaveFindsTheFileAndLeavesIt) {
    window.SetOutputFile("ML990101");
    analysis.SaveMail();
    window.EditMemo("edited\r\n");
    analysis.SaveMail();
    EXPECT_EQ(window.Status(), texts::kFileExists);
    EXPECT_EQ(ReadBytes(folder.Path() / "mail" / "ML990101.TXT"), "line 1\r\nline 2\r\n");
}

// The memo's text is its lines each followed by CR LF, however the user
// broke them: that is what the window writes.
TEST_F(SaveTest, EditedMemoIsSavedAsItStands) {
    // 28 bytes typed become 31 in the file: the lone LF grows to CR LF, and the unended last line
    // gains its own.
    window.EditMemo("typed by the user\nno CR here");
    window.SetOutputFile("x");
    analysis.SaveMail();
    EXPECT_EQ(ReadBytes(folder.Path() / "mail" / "x.TXT"), "typed by the user\r\nno CR here\r\n");
}

TEST_F(SaveTest, EmptyFolderIsTheCurrentFolder) {
    // The current folder belongs to the whole process, so it is put back before the check and
    // before the temporary folder goes.
    const auto previous = std::filesystem::current_path();
    std::filesystem::current_path(folder.Path());
    state.mailFolder.clear();
    window.SetOutputFile("here");
    analysis.SaveMail();
    std::filesystem::current_path(previous);
    EXPECT_TRUE(std::filesystem::exists(folder.Path() / "here.TXT"));
}

// Another process takes the name between the existence test and the
// creation: the window reads the memo's text in between.
class RacingWindow : public HeadlessWindow {
public:
    // Empty means no race; the test sets it last, just before the save.
    std::filesystem::path racer;
    // The stream is a temporary, closed at the end of its statement, so the other file is complete
    // before the save goes on.
    std::string MemoText() const override {
        if (!racer.empty()) std::ofstream(racer, std::ios::binary) << "racer";
        return HeadlessWindow::MemoText();
    }
};

// The existence test has already passed when the file appears, so only a creation that refuses an
// existing file can give this status and leave "racer" in place.
TEST_F(SaveTest, RacingCreationIsNotReplaced) {
    RacingWindow racing;
    MailAnalysis save(state, racing, "");
    racing.EditMemo("mine\r\n");
    racing.SetOutputFile("race");
    racing.racer = folder.Path() / "mail" / "race.TXT";
    save.SaveMail();
    EXPECT_EQ(racing.Status(), texts::kFileExists);
    EXPECT_EQ(ReadBytes(racing.racer), "racer");
}

TEST_F(SaveTest, FailingWriteLeavesNothingBehind) {
    const auto saved = folder.Path() / "mail" / "big.TXT";
    window.EditMemo(std::string(1 << 20, 'x'));
    window.SetOutputFile("big");
    // Each run saves the same 1 MiB line with one fault armed, and must end either in a FileError
    // with an empty folder or in a complete file.
    const auto loop =
        RunFaultLoop({kNoSpace, kIoError, kShortWrite}, {.maxCalls = 40}, [&](FaultRun& run) {
            SCOPED_TRACE(run.Name());
            window.SetStatus("before");
            run.Arm();
            bool failed = false;
            try {
                analysis.SaveMail();
            } catch (const FileError&) {
                failed = true;
            }
            // Disarmed before the checks, which use the file system themselves.
            const bool reached = run.Disarm(failed);
            if (failed) {
                EXPECT_EQ(window.Status(), "before");
                EXPECT_THAT(FilesIn("mail"), ::testing::IsEmpty());
                return;
            }
            EXPECT_EQ(window.Status(), texts::kSaved);
            // 1,048,576 bytes of text and 2 for the line's end make 1,048,578.
            EXPECT_EQ(ReadBytes(saved).size(), (1u << 20) + 2);  // one line and its CR LF
            // A fault with an error number must surface as a failure. One without, such as a short
            // write, may be met and still end in a complete file.
            if (run.Kind().err != 0) {
                EXPECT_FALSE(reached) << "a failed call reported as success";
            }
            // Otherwise the next run would stop at kFileExists and never reach the write.
            std::filesystem::remove(saved);
        });
    EXPECT_TRUE(loop) << loop.problems;
}

// Called directly, the save throws and leaves the status to its caller.
TEST_F(SaveTest, MissingFolderIsAFileError) {
    state.mailFolder = folder.Folder() + "missing/";
    window.SetOutputFile("x");
    window.SetStatus("before");
    EXPECT_THROW(analysis.SaveMail(), FileError);
    EXPECT_EQ(window.Status(), "before");
}

// A hand-edited extension may hold a NUL: the system would end the name
// there, so nothing is saved and no success is reported.
TEST_F(SaveTest, NulInTheExtensionIsAFileError) {
    // The length is given because the literal would otherwise end at the NUL. Cut there, the file
    // would be "980105.T".
    state.extension = std::string(".T\0XT", 5);
    window.SetOutputFile("980105");
    EXPECT_THROW(analysis.SaveMail(), FileError);
    EXPECT_NE(window.Status(), texts::kSaved);
    EXPECT_THAT(FilesIn("mail"), ::testing::IsEmpty());
}

TEST_F(SaveTest, NameWithoutFileSystemFormIsAFileError) {
    // The extension's period cannot complete the character either: 0x2E lies below the CP932 trail
    // bytes, which start at 0x40.
    window.SetOutputFile("bad\x81");  // a lead byte without its trail byte
    EXPECT_THROW(analysis.SaveMail(), FileError);
    EXPECT_THAT(FilesIn("mail"), ::testing::IsEmpty());
}

// Here the analysis catches the error that a direct save throws. The name was set before the save
// and stays in the field.
TEST_F(SaveTest, AutoSaveErrorIsReportedByTheAnalysis) {
    state.autoSave = true;
    state.mailFolder = folder.Folder() + "missing/";
    Analyze({"Date: 5 Jan 1998"});
    EXPECT_EQ(window.OutputFile(), "980105");
    EXPECT_EQ(window.Status(), texts::kFailed);
}

// The saved text is the cleaned memo, without the leading blanks of the mail.
TEST_F(SaveTest, AutoSaveAfterAnalysis) {
    state.autoSave = true;
    Analyze({"  Date: 5 Jan 1998", "  body"});
    EXPECT_EQ(window.Status(), texts::kSaved);
    EXPECT_EQ(ReadBytes(folder.Path() / "mail" / "980105.TXT"), "Date: 5 Jan 1998\r\nbody\r\n");
}

}  // namespace
}  // namespace scrivette::test
