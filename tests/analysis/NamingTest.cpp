// Classification and the proposed output file name.
#include <gmock/gmock.h>

#include <set>

#include "AnalysisFixture.h"
#include "kit/ThrowMessage.h"
#include "support/Errors.h"

namespace scrivette::test {
namespace {

class NamingTest : public AnalysisTest {
protected:
    NamingTest() {
        state.findStrings = {"[ML]", "Newsletter"};
        state.fileHeaders = {"ML_", "NL_"};
        state.magazineFlags = {"true", "false"};
        state.mailFolder = "mail/";
        state.magazineFolder = "mag/";
    }
    void Memo(const std::string& text) { window.EditMemo(text); }
};

TEST_F(NamingTest, Classification) {
    const struct {
        const char* name;
        std::string memo;
        int32_t lineLimit;
        std::string header;
        bool mailMag;
    } cases[] = {
        {"second line", "Date: x\r\n[ML] weekly\r\n", 10, "ML_", true},
        {"earlier line wins", "Newsletter\r\n[ML]\r\n", 10, "NL_", false},
        {"table order within a line", "Newsletter [ML]\r\n", 10, "ML_", true},
        {"no row", "nothing\r\n", 10, "", false},
        {"limit above the line count", "a\r\nb\r\nc\r\n[ML]\r\n", 10, "ML_", true},
        {"limit 0 is all lines", "a\r\nb\r\nc\r\n[ML]\r\n", 0, "ML_", true},
        {"limit 2 stops before line 2", "a\r\nb\r\n[ML]\r\n", 2, "", false},
        {"negative limit searches nothing", "[ML]\r\n", -1, "", false},
        {"case-sensitive", "[ml] newsletter\r\n", 10, "", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        state.isMailMagazine = !c.mailMag;
        state.lineLimit = c.lineLimit;
        Memo(c.memo);
        EXPECT_EQ(analysis.ClassifyMail(), c.header);
        EXPECT_EQ(state.isMailMagazine, c.mailMag);
    }
}

TEST_F(NamingTest, FlagMustBeExactlyTrueAndEmptyStringNeverMatches) {
    state.findStrings = {"", "A", "B"};
    state.fileHeaders = {"E_", "A_", "B_"};
    state.magazineFlags = {"true", "True", "TRUE"};
    for (const char* memo : {"A\r\n", "B\r\n"}) {
        Memo(memo);
        EXPECT_EQ(analysis.ClassifyMail(), std::string(1, memo[0]) + "_");
        EXPECT_FALSE(state.isMailMagazine);
    }
}

TEST_F(NamingTest, ShortColumnIsAnIndexError) {
    state.magazineFlags = {"true"};
    Memo("Newsletter\r\n");
    EXPECT_THROW(analysis.ClassifyMail(), IndexError);
    EXPECT_FALSE(state.isMailMagazine);
}

TEST_F(NamingTest, SuffixSkipsExistingFilesInTheChosenFolder) {
    TempFolder folder;
    std::filesystem::create_directory(folder.Path() / "mag");
    state.magazineFolder = folder.Folder() + "mag/";
    state.mailFolder = folder.Folder();
    folder.Write("mag/ML_980105.TXT", "");
    folder.Write("mag/ML_980105A.TXT", "");
    folder.Write("ML_980105B.TXT", "");  // the other folder does not count
    Memo("[ML]\r\n");
    analysis.MakeOutputName({1998, 1, 5});
    EXPECT_EQ(window.OutputFile(), "ML_980105B");
    EXPECT_TRUE(state.isMailMagazine);
}

TEST_F(NamingTest, NameWithoutFileAndDateFormat) {
    state.mailFolder = "/nonexistent/";
    state.dateFormat = "yyyy-mm-dd";
    Memo("plain\r\n");
    analysis.MakeOutputName({2003, 12, 24});
    EXPECT_EQ(window.OutputFile(), "2003-12-24");
}

// A file header or date pattern that would take the name out of its folder
// (or hide a byte in it) refuses the naming, and so the automatic save,
// with the setting named; nothing is written anywhere.
TEST_F(NamingTest, UnsafeHeaderOrDatePatternRefusesTheSave) {
    const struct {
        const char* name;
        std::string header;
        std::string dateFormat;
        std::string message;
    } cases[] = {
        {"header climbing out", "../../x", "YYMMDD",
         Sjis("ﾌｧｲﾙﾍｯﾀﾞ \"../../x\" はファイル名に使えません "
              "(「/」「..」や制御文字を含んでいます)")},
        {"header with a separator", "sub/x", "YYMMDD", Sjis("ﾌｧｲﾙﾍｯﾀﾞ \"sub/x\"")},
        {"header of two dots", "..", "YYMMDD", Sjis("ﾌｧｲﾙﾍｯﾀﾞ \"..\"")},
        {"header with a control byte", "a\x1b[2Jb", "YYMMDD", Sjis("ﾌｧｲﾙﾍｯﾀﾞ \"a\\x1B[2Jb\"")},
        {"header with a NUL", std::string("a\0b", 3), "YYMMDD", Sjis("ﾌｧｲﾙﾍｯﾀﾞ \"a\\x00b\"")},
        {"date into subfolders", "ML_", "YYYY/MM/DD",
         Sjis("日付ﾌｫｰﾏｯﾄ \"YYYY/MM/DD\" はファイル名に使えません "
              "(「/」「..」や制御文字を含む日付になります)")},
        {"date quoting a climb", "ML_", "'../'YYMMDD", Sjis("日付ﾌｫｰﾏｯﾄ \"'../'YYMMDD\"")},
    };
    TempFolder folder;
    std::filesystem::create_directories(folder.Path() / "a" / "b");
    state.mailFolder = state.magazineFolder = folder.Folder() + "a/b/";
    state.autoSave = true;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        state.fileHeaders = {c.header, "NL_"};
        state.dateFormat = c.dateFormat;
        window.SetOutputFile("before");
        analysis.InputText("[ML] weekly\r\nDate: 1 Apr 2024\r\nbody\r\n");
        EXPECT_EQ(analysis.Outcome(), AnalysisOutcome::kFailed);
        EXPECT_THAT(analysis.OutcomeText(), testing::StartsWith(c.message));
        EXPECT_EQ(window.Status(), Sjis("処理できませんでした"));
        EXPECT_EQ(window.OutputFile(), "");  // the earlier mail's name is cleared too
        for (const auto& entry : std::filesystem::recursive_directory_iterator(folder.Path()))
            EXPECT_TRUE(entry.is_directory()) << entry.path();
    }
    // Dots, spaces and Japanese stay usable.
    state.fileHeaders = {Sjis("ML.週刊 "), "NL_"};
    state.dateFormat = "YYYY.MM.DD";
    analysis.InputText("[ML] weekly\r\nDate: 1 Apr 2024\r\nbody\r\n");
    EXPECT_EQ(analysis.Outcome(), AnalysisOutcome::kNamed) << Quoted(analysis.OutcomeText());
    EXPECT_EQ(window.OutputFile(), Sjis("ML.週刊 2024.04.01"));
}

TEST(CheckNameSettingsTest, RefusesWhatWouldLeaveTheFolder) {
    EXPECT_NO_THROW(CheckFileHeader(""));
    EXPECT_NO_THROW(CheckFileHeader(Sjis("週刊ソフト_")));  // a trail byte 0x5C is no separator
    EXPECT_NO_THROW(CheckDateFormat("YYMMDD"));
    EXPECT_NO_THROW(CheckDateFormat("yyyy-mm-dd"));
    EXPECT_THROW_MSG_HAS(CheckFileHeader("a/"), FileError, Sjis("ﾌｧｲﾙﾍｯﾀﾞ"));
    EXPECT_THROW_MSG_HAS(CheckFileHeader("\x7f"), FileError, "\\x7F");
    EXPECT_THROW_MSG_HAS(CheckDateFormat("YY\tMM"), FileError, Sjis("日付ﾌｫｰﾏｯﾄ"));
    EXPECT_THROW_MSG_HAS(CheckDateFormat("YYYY/MM"), FileError, "YYYY/MM");
}

TEST(FreeOutputNameTest, SuffixRunsPastZToTheBracketAndOverflowsPast255) {
    std::set<std::string> files;
    auto exists = [&](const std::string& path) { return files.count(path) != 0; };
    EXPECT_EQ(FreeOutputName("d/", "N", ".TXT", exists), "N");
    files.insert("d/N.TXT");
    EXPECT_EQ(FreeOutputName("d/", "N", ".TXT", exists), "NA");
    for (char s = 'A'; s <= 'Z'; ++s) files.insert(std::string("d/N") + s + ".TXT");
    EXPECT_EQ(FreeOutputName("d/", "N", ".TXT", exists), "N[");
    for (int s = '['; s <= '~'; ++s)
        files.insert("d/N" + std::string(1, static_cast<char>(s)) + ".TXT");
    EXPECT_EQ(FreeOutputName("d/", "N", ".TXT", exists), "N\xa1");
    files.erase("d/N\\.TXT");  // never a suffix: the walk does not test it
    files.erase("d/N|.TXT");
    EXPECT_EQ(FreeOutputName("d/", "N", ".TXT", exists), "N\xa1");
    for (int s = 0xA1; s <= 0xDF; ++s)
        files.insert("d/N" + std::string(1, static_cast<char>(s)) + ".TXT");
    EXPECT_THROW(FreeOutputName("d/", "N", ".TXT", exists), OverflowError);
}

// Each proposed name is taken in turn: the codes the run gives after "~"
// are the visible one-byte characters, never DEL nor a lead byte, which
// would make the extension's "." its trail byte, and never a character
// Windows refuses in a name (the backslash and "|" among those from "A" on).
TEST(FreeOutputNameTest, SuffixRunSkipsControlAndLeadBytes) {
    std::set<std::string> files{"d/N.TXT"};
    auto exists = [&](const std::string& path) { return files.count(path) != 0; };
    std::string run;
    try {
        for (;;) {
            const std::string name = FreeOutputName("d/", "N", ".TXT", exists);
            run += name.substr(1);
            files.insert("d/" + name + ".TXT");
        }
    } catch (const OverflowError&) {
    }
    std::string expected;
    for (int c = 'A'; c <= '~'; ++c)
        if (c != '\\' && c != '|') expected += static_cast<char>(c);
    for (int c = 0xA1; c <= 0xDF; ++c) expected += static_cast<char>(c);
    EXPECT_EQ(run, expected);
    EXPECT_EQ(run.size() + 1, 124U);  // the names a series holds
}

// A walk resumed at a place tests only that place and those after it, in
// the same run of suffix bytes as a walk from the start, and leaves the
// place at the name it returns.
TEST(FreeOutputNameTest, ResumedWalkStartsAtItsPlace) {
    std::set<std::string> files{"d/N.TXT", "d/NC.TXT", "d/N~.TXT"};
    std::vector<std::string> tested;
    auto exists = [&](const std::string& path) {
        tested.push_back(path);
        return files.count(path) != 0;
    };
    SuffixPlace place = 'C';
    EXPECT_EQ(FreeOutputName("d/", "N", ".TXT", exists, place), "ND");
    EXPECT_EQ(place, 'D');
    EXPECT_THAT(tested, ::testing::ElementsAre("d/NC.TXT", "d/ND.TXT"));

    place = '~';  // DEL and the bytes up to 0xA0 are no suffixes
    EXPECT_EQ(FreeOutputName("d/", "N", ".TXT", exists, place), "N\xa1");
    EXPECT_EQ(place, 0xA1);
    place = 0;
    EXPECT_EQ(FreeOutputName("d/", "N", ".TXT", exists, place), "NA");
    EXPECT_EQ(place, 'A');

    place = 0xDF;  // the last suffix byte, taken
    files.insert("d/N\xdf.TXT");
    EXPECT_THROW(FreeOutputName("d/", "N", ".TXT", exists, place), OverflowError);
    EXPECT_EQ(SuffixedName("N", 0), "N");
    EXPECT_EQ(SuffixedName("N", 'B'), "NB");
}

TEST(FreeOutputNameTest, ExtensionFollowsAPeriodInTheName) {
    std::set<std::string> tested;
    FreeOutputName("", "a.b", ".TXT", [&](const std::string& path) {
        tested.insert(path);
        return false;
    });
    EXPECT_THAT(tested, ::testing::ElementsAre("a.b.TXT"));
}

TEST_F(NamingTest, SuffixRunWithRealFiles) {
    TempFolder folder;
    state.mailFolder = folder.Folder();
    folder.Write("980105.TXT", "");
    for (char s = 'A'; s <= 'Z'; ++s) folder.Write(std::string("980105") + s + ".TXT", "");
    Memo("plain\r\n");
    analysis.MakeOutputName({1998, 1, 5});
    EXPECT_EQ(window.OutputFile(), "980105[");
}

}  // namespace
}  // namespace scrivette::test
