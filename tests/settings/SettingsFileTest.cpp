/*
 * Checks reading and writing of the INI settings file, the text form of lists in it, and the
 * fitting of stored window bounds to a screen. The fixture tests put raw bytes into the file or
 * leave it out, call the loader or the writers, and then compare the filled state, the raw text or
 * the folder's entries. The loader fills the caller's MainState and returns font and bounds, while
 * a writer replaces its own keys and must carry over the other lines. Failure tests expect a
 * FileError and an unchanged old file; further tests cover threads, a byte order mark and symbolic
 * links.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <limits>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "../support/ReadOnlyMount.h"
#include "codec/Cp932.h"
#include "kit/FaultLoop.h"
#include "kit/TempFolder.h"
#include "kit/ThrowMessage.h"
#include "settings/SettingsFile.h"
#include "support/Errors.h"
#include "support/FileIO.h"
#include "support/Strings.h"

namespace scrivette {
namespace {

namespace fs = std::filesystem;

// A fresh folder per test with the settings file "s.INI" in it.
class SettingsFileTest : public testing::Test {
protected:
    // Only the path is set. No file exists until a test calls Put or a writer, which
    // NoFileGivesEveryDefault relies on.
    void SetUp() override { ini_ = dir_ / "s.INI"; }
    // ReadOnlyFolderRaisesAFileError ends with either a scripted failure or a folder without write
    // permission still in place, so both are undone here, before folder_ is destroyed.
    void TearDown() override {
        io_fault::Reset();
        fs::permissions(dir_, fs::perms::owner_all);  // so that the folder can go
    }
    // Opening the stream truncates the file, so a call replaces the whole content. Binary mode
    // keeps "\r\n" as given, and the temporary stream closes at the end of the statement, so the
    // text is in the file before the next step.
    void Put(const std::string& text) const { std::ofstream(ini_, std::ios::binary) << text; }
    std::string Get() const { return ReadFileBytes(ini_); }
    // Lists the names directly in the folder, without going into subfolders. Tests compare the set
    // with {"s.INI"} to show that no temporary or other helper file stays behind.
    std::set<std::string> Entries() const {
        std::set<std::string> names;
        for (const auto& entry : fs::directory_iterator(dir_))
            names.insert(entry.path().filename().string());
        return names;
    }

    // Must stay declared before dir_, whose initializer calls folder_.Path(); members are
    // initialized in declaration order.
    test::TempFolder folder_;
    fs::path dir_ = folder_.Path();
    fs::path ini_;
};

TEST(SettingsFileNameTest, ReplacesOrAppendsTheExtension) {
    EXPECT_EQ(SettingsFileName("/x/scrivette"), "/x/scrivette.INI");
    EXPECT_EQ(SettingsFileName("/x/scrivet.exe"), "/x/scrivet.INI");
    // The dot in "/x.d" belongs to a folder, so it must not be taken for the start of the
    // extension.
    EXPECT_EQ(SettingsFileName("/x.d/scrivette"), "/x.d/scrivette.INI");
}

TEST(SettingsFileNameTest, DefaultFontIsTheFixedPitchFace) {
    EXPECT_EQ(kDefaultFontName, cp932::FromUtf8("ＭＳ ゴシック"));
    // Counted in CP932 bytes, not characters: six full-width characters at two bytes each and one
    // plain space make 13.
    EXPECT_EQ(kDefaultFontName.size(), 13u);
}

// Shared by the tests for a missing and an unreadable file, as both must leave the state with
// these values.
void ExpectDefaults(const MainState& state) {
    EXPECT_EQ(state.mailFolder, "");
    EXPECT_EQ(state.magazineFolder, "");
    EXPECT_EQ(state.extension, ".TXT");
    EXPECT_EQ(state.dateFormat, "YYMMDD");
    EXPECT_EQ(state.lineLimit, 10);
    EXPECT_FALSE(state.autoSave);
    EXPECT_FALSE(state.removeFrame);
    for (const LineList* column :
         {&state.findStrings, &state.fileHeaders, &state.magazineFlags, &state.serviceNames,
          &state.headerLines, &state.footerLines, &state.serviceStrings})
        EXPECT_TRUE(column->Empty());
}

TEST_F(SettingsFileTest, NoFileGivesEveryDefault) {
    MainState state;
    // The row put in beforehand shows that a load clears the old state and does not merely add to
    // it.
    state.findStrings.Add("left over");
    const LoadedSettings loaded = LoadSettings(ini_, state);
    ExpectDefaults(state);
    EXPECT_EQ(loaded.font.name, cp932::FromUtf8("ＭＳ ゴシック"));
    EXPECT_EQ(loaded.font.size, 9);
    // A missing style counts as a known regular one, whereas an empty "Style=" in FontStyles
    // counts as unknown.
    EXPECT_TRUE(loaded.font.styleKnown);
    EXPECT_FALSE(loaded.font.bold);
    EXPECT_FALSE(loaded.font.italic);
    EXPECT_EQ(loaded.bounds.left, 0);
    EXPECT_EQ(loaded.bounds.top, 0);
    EXPECT_EQ(loaded.bounds.width, 400);
    EXPECT_EQ(loaded.bounds.height, 270);
}

TEST_F(SettingsFileTest, ValueForms) {
    // Text that is no number gives the default, so "abc" leaves the limit at 10, while a written 0
    // is kept as 0. A flag is read as a number where nonzero means true: 2 turns it on, and the
    // word "true" leaves it off. Section names are matched by case, so "[setting]" has no effect.
    const struct {
        const char* lines;
        int32_t lineLimit;
        bool autoSave;
    } cases[] = {
        {"[Format]\r\nLineLimit=abc\r\n", 10, false},
        {"[Format]\r\nLineLimit=0\r\n[Setting]\r\nAutoSave=1\r\n", 0, true},
        {"[Setting]\r\nAutoSave=2\r\n", 10, true},
        {"[Setting]\r\nAutoSave=0\r\n", 10, false},
        {"[Setting]\r\nAutoSave=true\r\n", 10, false},
        {"[setting]\r\nAutoSave=1\r\n", 10, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(test::Quoted(c.lines));
        Put(c.lines);
        MainState state;
        LoadSettings(ini_, state);
        EXPECT_EQ(state.lineLimit, c.lineLimit);
        EXPECT_EQ(state.autoSave, c.autoSave);
    }
}

TEST_F(SettingsFileTest, FontStyles) {
    // The style must match exactly, including case and a trailing blank. With an unknown style
    // both flags are false, so styleKnown is the only thing that tells it from "Regular".
    const struct {
        const char* style;
        bool known, bold, italic;
    } cases[] = {
        {"Regular", true, false, false}, {"Bold", true, true, false},
        {"Italic", true, false, true},   {"BoldItalic", true, true, true},
        {"bold", false, false, false},   {"", false, false, false},
        {"Bold ", false, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(test::Quoted(c.style));
        Put(std::string("[Font]\r\nStyle=") + c.style + "\r\n");
        MainState state;
        const FontSetting font = LoadSettings(ini_, state).font;
        EXPECT_EQ(font.styleKnown, c.known);
        EXPECT_EQ(font.bold, c.bold);
        EXPECT_EQ(font.italic, c.italic);
    }
}

TEST(CommaListTest, BothFormsReadBack) {
    // GetCommaText quotes an item only where needed, as for a blank, a tab, a comma or a quote in
    // it, while JoinQuoted quotes every item; a quote inside is doubled in both. A list with one
    // empty item has to be written as "" because empty text reads back as no items. With more
    // items an empty one needs no quotes: {"news", ""} becomes "news," and the trailing comma
    // stands for the last item.
    const struct {
        LineList items;
        const char* comma;
        const char* quoted;
    } cases[] = {
        {{"a", "say \"hi\"", ""}, "a,\"say \"\"hi\"\"\",", "\"a\",\"say \"\"hi\"\"\",\"\""},
        {{""}, "\"\"", "\"\""},
        {{}, "", ""},
        {{"ML news"}, "\"ML news\"", "\"ML news\""},
        {{"\x8f\x54\x8a\xa7", "\x8c\x8e\x8a\xa7"},  // 週刊, 月刊
         "\x8f\x54\x8a\xa7,\x8c\x8e\x8a\xa7",
         "\"\x8f\x54\x8a\xa7\",\"\x8c\x8e\x8a\xa7\""},
        {{"news", ""}, "news,", "\"news\",\"\""},
        {{"", ""}, ",", "\"\",\"\""},
        {{"", "a"}, ",a", "\"\",\"a\""},
        {{"a,b", "tab\there", "a=b"}, "\"a,b\",\"tab\there\",a=b", "\"a,b\",\"tab\there\",\"a=b\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(test::Quoted(c.comma));
        EXPECT_EQ(GetCommaText(c.items), c.comma);
        EXPECT_EQ(JoinQuoted(c.items), c.quoted);
        // Starts with a row in it so that a SetCommaText that only appended would fail; the second
        // call below likewise has to replace the result of the first.
        LineList back{"left over"};
        SetCommaText(back, c.comma);
        EXPECT_EQ(back, c.items);
        SetCommaText(back, c.quoted);
        EXPECT_EQ(back, c.items);
    }
}

TEST(CommaListTest, HandWrittenTexts) {
    // Outside quotes a blank separates items just as a comma does, and blanks around a comma add
    // no item. A trailing comma does add an empty one, so "a, " gives two items while a lone blank
    // gives none. A quote counts as opening only at the start of an item, which is why x"y stays
    // as it is. In "a"" the doubled quote yields one quote character and the text then ends
    // unclosed, giving a".
    const struct {
        const char* text;
        LineList items;
    } cases[] = {
        {"a b", {"a", "b"}},
        {"\"a=b\"", {"a=b"}},
        {"  a ,  b  ", {"a", "b"}},
        {" ", {}},
        {"a, ", {"a", ""}},
        {"a,,b", {"a", "", "b"}},
        {"\"abc", {"abc"}},      // a quote never
                                 // closed runs to the
                                 // end
        {"\"a\"b", {"a", "b"}},  // bytes after the closing quote: the next item
        {"\"a\"\"", {"a\""}},
        {"x\"y", {"x\"y"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(test::Quoted(c.text));
        LineList list;
        SetCommaText(list, c.text);
        EXPECT_EQ(list, c.items);
    }
}

TEST_F(SettingsFileTest, WritersWriteTheirKeysInOrder) {
    MainState state;
    state.mailFolder = "/m/";
    state.extension = ".TXT";
    state.dateFormat = "YYMMDD";
    state.lineLimit = 10;
    state.removeFrame = true;
    WriteFileSettings(ini_, state);
    // The initializer runs left, top, width, height, but the file has Top before Left, so {1, 2,
    // 3, 4} must appear as Top=2, Left=1.
    WriteWindowBounds(ini_, {1, 2, 3, 4});
    EXPECT_EQ(Get(),
              "[File]\r\nDefaultPath=/m/\r\nMailMagPath=\r\nExtension=.TXT\r\n\r\n"
              "[Format]\r\nDate=YYMMDD\r\nLineLimit=10\r\n\r\n"
              "[Setting]\r\nAutoSave=0\r\nHeaderDelete=1\r\n\r\n"
              "[Position]\r\nTop=2\r\nLeft=1\r\nWidth=3\r\nHeight=4\r\n");

    MainState tables;
    tables.findStrings = {"Weekly News", "ML-info"};
    tables.fileHeaders = {"news", "ml"};
    tables.magazineFlags = {"true", "false"};
    tables.serviceNames = {"Mail A", "Mail B"};
    tables.headerLines = {"12", "8"};
    tables.footerLines = {"3", "5"};
    tables.serviceStrings = {"Welcome to Mail A", "Mail B Inbox"};
    // Starts again without a file, so the expected text below holds only what the three table and
    // font writers produce.
    fs::remove(ini_);
    // FindString is written with every item quoted, even "ML-info", which needs no quotes;
    // FileHeader quotes only on need, so news,ml stays bare.
    WriteFileHeaderTable(ini_, tables);
    WriteWebMailTable(ini_, tables);
    WriteFontSetting(ini_, {"Mono", 12, true, true, false});
    EXPECT_EQ(Get(),
              "[Format]\r\nFindString=\"Weekly News\",\"ML-info\"\r\nFileHeader=news,ml\r\n"
              "MailMagazine=true,false\r\n\r\n"
              "[WebMail]\r\nServiceName=\"Mail A\",\"Mail B\"\r\nHeaderLine=12,8\r\n"
              "FooterLine=3,5\r\nServiceString=\"Welcome to Mail A\",\"Mail B Inbox\"\r\n\r\n"
              "[Font]\r\nName=Mono\r\nSize=12\r\nStyle=Bold\r\n");
}

TEST_F(SettingsFileTest, RoundTripThroughAllWritersKeepsUnknownLines) {
    // Lines that no writer owns, some chosen to be mistaken for others: a key named like a
    // section, and an indented LineLimit=99 that must stay beside the LineLimit=-3 written later
    // without changing what a load returns.
    const std::string unknown[] = {
        "; kept as it is", "[Extra]",     "Key = spaced",  "Setting=not a section", "",
        "[Format]",        "Custom=mine", " LineLimit=99",
    };
    std::string before;
    for (const auto& line : unknown) before += line + "\r\n";
    // These two font keys are known and hold old values in an unusual order. They are left out of
    // the array above because the font writer has to replace them.
    Put(before + "[Font]\r\nStyle=odd\r\nName=old\r\n");

    MainState state;
    // The values from here on carry characters with a meaning in the file, such as brackets, "=",
    // quotes and commas. In Shift-JIS the second byte of ー is 0x5B, the same code as "[", so the
    // bytes must pass through unchanged.
    state.mailFolder = test::Sjis("/home/u/メール/");
    state.magazineFolder = "/m m/[x]/";
    state.extension = ".t=t";
    state.dateFormat = "\"YY\"MM'DD'";
    state.lineLimit = -3;
    state.autoSave = true;
    state.removeFrame = false;
    // Each of these three columns has five rows, with empty items in the middle, so a dropped or
    // merged item would shift the rows against each other.
    state.findStrings = {"a", "say \"hi\"", "", "a,b c", "[Format]"};
    state.fileHeaders = {"ML news", "", test::Sjis("週刊"), "x=y", "\"q\""};
    state.magazineFlags = {"true", "false", "true", "", "false"};
    state.serviceNames = {"Mail A", "=", ","};
    state.headerLines = {"12", "", "abc"};
    state.footerLines = {"3", "5", " "};
    state.serviceStrings = {"Welcome to Mail A", "", "\"\""};
    const FontSetting font{std::string(texts::gui::kWindowFace), 11, true, false, true};
    const WindowBounds bounds{-5, 7, 640, 480};

    WriteFileSettings(ini_, state);
    WriteFileHeaderTable(ini_, state);
    WriteWebMailTable(ini_, state);
    WriteFontSetting(ini_, font);
    WriteWindowBounds(ini_, bounds);

    // The unknown lines stand in their order, byte for byte.
    LineList lines;
    lines.SetText(Get());
    // Walks the file once and moves on only when the next expected line turns up. Written keys may
    // stand in between, but a lost, altered or reordered line stops the count short of the array's
    // size. The range check comes first because next may already be past the last element.
    std::size_t next = 0;
    for (const auto& line : lines)
        if (next < std::size(unknown) && line == unknown[next]) ++next;
    EXPECT_EQ(next, std::size(unknown)) << Get();

    MainState back;
    const LoadedSettings loaded = LoadSettings(ini_, back);
    EXPECT_EQ(back.mailFolder, state.mailFolder);
    EXPECT_EQ(back.magazineFolder, state.magazineFolder);
    EXPECT_EQ(back.extension, state.extension);
    EXPECT_EQ(back.dateFormat, state.dateFormat);
    EXPECT_EQ(back.lineLimit, state.lineLimit);
    EXPECT_EQ(back.autoSave, state.autoSave);
    EXPECT_EQ(back.removeFrame, state.removeFrame);
    EXPECT_EQ(back.findStrings, state.findStrings);
    EXPECT_EQ(back.fileHeaders, state.fileHeaders);
    EXPECT_EQ(back.magazineFlags, state.magazineFlags);
    EXPECT_EQ(back.serviceNames, state.serviceNames);
    EXPECT_EQ(back.headerLines, state.headerLines);
    EXPECT_EQ(back.footerLines, state.footerLines);
    EXPECT_EQ(back.serviceStrings, state.serviceStrings);
    EXPECT_EQ(loaded.font.name, font.name);
    EXPECT_EQ(loaded.font.size, font.size);
    EXPECT_TRUE(loaded.font.styleKnown);
    EXPECT_FALSE(loaded.font.bold);
    EXPECT_TRUE(loaded.font.italic);
    EXPECT_EQ(loaded.bounds.left, bounds.left);
    EXPECT_EQ(loaded.bounds.top, bounds.top);
    EXPECT_EQ(loaded.bounds.width, bounds.width);
    EXPECT_EQ(loaded.bounds.height, bounds.height);

    // Writing the same values again changes nothing.
    const std::string written = Get();
    WriteFileSettings(ini_, state);
    WriteFileHeaderTable(ini_, state);
    WriteWebMailTable(ini_, state);
    WriteFontSetting(ini_, font);
    WriteWindowBounds(ini_, bounds);
    // Comparing bytes also catches what a load would not show, such as a repeated key or one more
    // blank line after each save.
    EXPECT_EQ(Get(), written);
}

TEST_F(SettingsFileTest, UnreadableFileRaisesAndLeavesTheDefaults) {
    fs::create_directory(ini_);  // a folder cannot be read as a file
    MainState state;
    // The stale value shows that the defaults are in place even though the load throws, so a
    // caller that catches the error does not go on with old settings.
    state.extension = "stale";
    EXPECT_THROW(LoadSettings(ini_, state), FileError);
    ExpectDefaults(state);
}

TEST_F(SettingsFileTest, WriterFailuresKeepTheOldFile) {
    const std::string old = "[File]\r\nExtension=.OLD\r\n[Other]\r\nX=1\r\n";
    MainState state;
    state.extension = ".NEW";
    const auto loop = test::RunFaultLoop(
        {test::kNoSpace}, {.minFailures = 5},  // lock, read, temporary, write, flush, rename
        [&](test::FaultRun& run) {
            SCOPED_TRACE(run.Name());
            // Rewritten in each run, since a run in which the writer succeeded has replaced the
            // text.
            Put(old);
            // Armed after Put and disarmed before the checks, so the scripted failure is meant for
            // the writer alone.
            run.Arm();
            bool failed = false;
            try {
                WriteFileSettings(ini_, state);
            } catch (const FileError& e) {
                failed = true;
                // The message has to name the settings file, whichever step failed.
                EXPECT_NE(std::string(e.what()).find("s.INI"), std::string::npos) << e.what();
            }
            run.Disarm(failed);
            // There are just two allowed outcomes: the old bytes untouched, or the new value
            // together with the foreign section. A half-written file fits neither.
            if (failed) {
                EXPECT_EQ(Get(), old);
            } else {
                EXPECT_NE(Get().find("Extension=.NEW\r\n"), std::string::npos);
                EXPECT_NE(Get().find("[Other]\r\nX=1\r\n"), std::string::npos);
            }
            // Holds for failed and successful runs alike: a writer must clear away its temporary
            // file even when a later step fails.
            EXPECT_EQ(Entries(), std::set<std::string>{"s.INI"});
        });
    EXPECT_TRUE(loop) << loop.problems;
}

TEST_F(SettingsFileTest, ReadOnlyFolderRaisesAFileError) {
    Put("[File]\r\nExtension=.OLD\r\n");
    // Permission bits do not stop root, so there the failure is scripted instead. The calls listed
    // below add up to six, one for the folder, one for the lock and four for the read, which makes
    // the temporary the seventh. If the writer's sequence of calls changes, this number has to
    // follow.
    if (::geteuid() == 0) {
        // The folder, the lock; the read: open, fstat, two reads; the temporary.
        io_fault::FailNthCall(7, EROFS);
    } else {
        // Read and execute stay on so that the file can still be found and read; only creating new
        // entries in the folder is blocked.
        fs::permissions(dir_, fs::perms::owner_read | fs::perms::owner_exec);
    }
    MainState state;
    EXPECT_THROW_MSG_HAS(WriteFileSettings(ini_, state), FileError, ini_.filename().string());
    EXPECT_EQ(Get(), "[File]\r\nExtension=.OLD\r\n");
}

// The same where permissions do not stop root: a read-only mount.
TEST_F(SettingsFileTest, ReadOnlyMountRaisesAFileError) {
    Put("[File]\r\nExtension=.OLD\r\n");
    // There are three outcomes: no value when the mount could not be set up, which skips the test;
    // false when the write succeeded or the message lacks the file name; true when the expected
    // error came. The lambda only reports a bool, and the assertions follow outside.
    const auto passed = InReadOnlyMount(dir_, [&] {
        try {
            WriteFileSettings(ini_, MainState());
            return false;
        } catch (const FileError& e) {
            return std::string(e.what()).find("s.INI") != std::string::npos;
        }
    });
    if (!passed) GTEST_SKIP() << "no private mount namespace allowed here";
    EXPECT_TRUE(*passed);
    EXPECT_EQ(Get(), "[File]\r\nExtension=.OLD\r\n");
    EXPECT_EQ(Entries(), std::set<std::string>{"s.INI"});
}

TEST_F(SettingsFileTest, MissingFolderRaisesAFileError) {
    MainState state;
    // A writer given a bare path does not create the folder it names.
    EXPECT_THROW(WriteFileSettings(dir_ / "gone" / "s.INI", state), FileError);
}

TEST_F(SettingsFileTest, ValueWithALineBreakIsRefused) {
    Put("[File]\r\nExtension=.OLD\r\n");
    MainState state;
    // Written as it is, this item would break the key's line in two, and the rest would be read
    // back as a line of its own.
    state.fileHeaders = {"two\r\nlines"};
    state.findStrings = {"x"};
    state.magazineFlags = {"true"};
    EXPECT_THROW(WriteFileHeaderTable(ini_, state), FileError);
    // The other two columns are valid but must not be saved either: the refusal covers the whole
    // write, so the table cannot end up with columns of different lengths.
    EXPECT_EQ(Get(), "[File]\r\nExtension=.OLD\r\n");
}

// Two writers at once, each many times: neither loses the other's keys.
TEST_F(SettingsFileTest, ConcurrentWritersKeepEachOthersKeys) {
    constexpr int kRounds = 60;
    std::thread files([&] {
        MainState state;
        // Both loops end at 60, so both values must be 60 in the final file. A writer that put
        // back text read before the other's last write would leave an older value, for example
        // LineLimit=59.
        for (int i = 1; i <= kRounds; ++i) {
            state.lineLimit = i;
            WriteFileSettings(ini_, state);
        }
    });
    std::thread position([&] {
        for (int i = 1; i <= kRounds; ++i) WriteWindowBounds(ini_, {i, i, i, i});
    });
    files.join();
    position.join();
    MainState state;
    const LoadedSettings loaded = LoadSettings(ini_, state);
    EXPECT_EQ(state.lineLimit, kRounds);
    EXPECT_EQ(loaded.bounds.height, kRounds);
    EXPECT_EQ(Entries(), (std::set<std::string>{"s.INI"}));
}

// Five writers each alternate a table of 2 rows and one of 5 rows, every
// row naming its writer and round, while the loads go on: a load sees one
// writer's one round, never columns of two versions.
TEST_F(SettingsFileTest, LoadsDuringWritesSeeOneVersion) {
    constexpr int kWriters = 5;
    constexpr int kLoads = 1000;
    std::atomic<bool> loading{true};
    std::vector<std::thread> writers;
    writers.reserve(kWriters);
    // The index is captured by value because the loop goes on changing it while the threads
    // already run.
    for (int w = 0; w < kWriters; ++w)
        writers.emplace_back([&, w] {
            MainState state;
            for (int round = 0; loading; ++round) {
                state.findStrings.Clear();
                state.fileHeaders.Clear();
                state.magazineFlags.Clear();
                // Odd rounds write two rows and even ones five, so columns from neighbouring
                // rounds of one writer differ in length. Columns of equal length from different
                // writers or rounds differ in the id, such as "3-7".
                for (int row = 0; row < (round % 2 ? 2 : 5); ++row) {
                    const std::string id = std::to_string(w) + "-" + std::to_string(round);
                    state.findStrings.Add(id);
                    state.fileHeaders.Add(id);
                    state.magazineFlags.Add(row == 0 ? "true" : "false");
                }
                WriteFileHeaderTable(ini_, state);
            }
        });
    // Torn loads are counted and checked once at the end, which gives a single message with the
    // total.
    int torn = 0;
    for (int i = 0; i < kLoads; ++i) {
        MainState state;
        LoadSettings(ini_, state);
        const std::size_t rows = state.findStrings.Count();
        // The flags carry no id, so only their number of rows can be checked. A load before the
        // first write finds no rows at all and counts as whole; the loop below then never touches
        // row 0.
        bool whole = state.fileHeaders.Count() == rows && state.magazineFlags.Count() == rows;
        for (std::size_t row = 0; whole && row < rows; ++row)
            whole = state.findStrings[row] == state.findStrings[0] &&
                    state.fileHeaders[row] == state.findStrings[0];
        if (!whole) ++torn;
    }
    // Ends the writers' loops, which run as long as loads are being made. They must be joined
    // before the folder is listed, since a write under way may have its temporary file there.
    loading = false;
    for (auto& writer : writers) writer.join();
    EXPECT_EQ(torn, 0) << "of " << kLoads << " loads";
    EXPECT_EQ(Entries(), std::set<std::string>{"s.INI"});
}

// An editor may put a UTF-8 byte order mark in front of the first section.
TEST_F(SettingsFileTest, ByteOrderMarkIsNoPartOfTheFirstSection) {
    const std::string bom = "\xEF\xBB\xBF";
    const std::string file = "[File]\r\nExtension=.BOM\r\n";
    const std::string format = "[Format]\r\nFindString=\"a\"\r\n";
    // Both orders are tried so that each section stands once directly behind the mark; if the mark
    // were taken as part of the name, that section's value would be missing.
    for (const std::string& text : {file + format, format + file}) {
        SCOPED_TRACE(test::Quoted(text));
        Put(bom + text);
        MainState state;
        LoadSettings(ini_, state);
        EXPECT_EQ(state.extension, ".BOM");
        EXPECT_EQ(state.findStrings, LineList({"a"}));
    }
    WriteFontSetting(ini_, FontSetting());
    // The loop leaves its second text in the file, with the format section first, so that is the
    // order expected here. The new font section may only follow after it.
    EXPECT_TRUE(Get().starts_with(bom + format + file)) << Get();
    // The search starts at position 1 to pass over the mark at the front; a second one further on
    // would mean the writer had added its own.
    EXPECT_EQ(Get().find(bom, 1), std::string::npos);
}

// A settings file that is a link (to a file kept elsewhere) stays a link:
// its target gets the new text, and the temporary is made beside it.
TEST_F(SettingsFileTest, LinkedFileIsWrittenThrough) {
    fs::create_directory(dir_ / "real");
    const fs::path target = dir_ / "real" / "s.INI";
    std::ofstream(target, std::ios::binary) << "[Other]\r\nX=1\r\n";
    // The first link is relative and has to be resolved from the folder that holds it, not from
    // the working directory; the second is absolute.
    for (const fs::path& link : {fs::path("real/s.INI"), target}) {
        SCOPED_TRACE(link.string());
        // Removes only the link on the second pass; the target keeps its text from the first.
        fs::remove(ini_);
        fs::create_symlink(link, ini_);
        MainState state;
        // Gives ".s.INI0" for the relative link and ".s.INI1" for the absolute one, so the second
        // pass cannot succeed on the value the first left in the target.
        state.extension = "." + link.filename().string() + std::to_string(link.is_absolute());
        WriteFileSettings(ini_, state);
        EXPECT_TRUE(fs::is_symlink(ini_));
        EXPECT_NE(ReadFileBytes(target).find("[Other]\r\nX=1\r\n"), std::string::npos);
        MainState loaded;
        LoadSettings(ini_, loaded);
        EXPECT_EQ(loaded.extension, state.extension);
        // A temporary file left beside the link, and not beside the target, would show up here.
        EXPECT_EQ(Entries(), (std::set<std::string>{"real", "s.INI"}));
        EXPECT_EQ(fs::directory_iterator(dir_ / "real")->path(), target);
    }
}

TEST(FittedBoundsTest, WindowStaysOnTheScreen) {
    // With these extremes a plain 32-bit sum such as left plus width would overflow, so the
    // fitting has to cope with values far outside any screen.
    constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
    constexpr int32_t kMin = std::numeric_limits<int32_t>::min();
    const WindowBounds screen{0, 0, 1024, 768};
    // The size is held between 1 and the screen's size, and the position is then moved until the
    // whole window is visible. For the window at 5000, 3000 with size 400 by 270, left becomes
    // 1024 - 400 = 624 and top 768 - 270 = 498.
    const struct {
        const char* name;
        WindowBounds stored, fitted;
    } cases[] = {
        {"inside", {30, 40, 500, 300}, {30, 40, 500, 300}},
        {"all max", {kMax, kMax, kMax, kMax}, {0, 0, 1024, 768}},
        {"all min", {kMin, kMin, kMin, kMin}, {0, 0, 1, 1}},
        {"huge", {0, 0, 100000, 100000}, {0, 0, 1024, 768}},
        {"off right and below", {5000, 3000, 400, 270}, {624, 498, 400, 270}},
        {"off left and above", {-5000, -300, 400, 270}, {0, 0, 400, 270}},
        {"partly off", {900, 700, 400, 270}, {624, 498, 400, 270}},
        {"zero size", {10, 10, 0, 0}, {10, 10, 1, 1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const WindowBounds got = FittedBounds(c.stored, screen);
        EXPECT_EQ(got.left, c.fitted.left);
        EXPECT_EQ(got.top, c.fitted.top);
        EXPECT_EQ(got.width, c.fitted.width);
        EXPECT_EQ(got.height, c.fitted.height);
    }
    const WindowBounds second{1024, -200, 800, 600};  // a screen to the right, higher up
    // This screen covers 1024 to 1824 across and -200 to 400 down, so the window lies fully inside
    // and must not move. A fit that took every screen to start at 0, 0 would push the top from
    // -100 to 0.
    const WindowBounds got = FittedBounds({1100, -100, 400, 270}, second);
    EXPECT_EQ(got.left, 1100);
    EXPECT_EQ(got.top, -100);
}

}  // namespace
}  // namespace scrivette
