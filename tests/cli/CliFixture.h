/*
 * Gives each test a temporary folder with a settings file in it and runs the command line inside
 * the test process. The constructor writes the file and keeps the same state in settings_, which
 * AutoSave changes and writes out again. Run puts that file in front of the arguments, parses
 * them, and leaves the output in out_ and err_ until the next Run clears both.
 */
#pragma once
// The settings and folders the scrivette-cli tests run in.
#include <gmock/gmock.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "cli/Cli.h"
#include "kit/TempFolder.h"
#include "settings/MainState.h"
#include "settings/SettingsFile.h"

namespace scrivette::cli {

inline const char* const kPlainText =
    "Date: Mon, 5 Jan 1998 12:34:56 +0900\r\nFrom: someone@example.com\r\nSubject: hello\r\n"
    "\r\n    Hello,\r\n    this is the body.\r\n";
// In UTF-8, as --print and the JSON show it; a test must pass it through cp932::FromUtf8 before
// comparing it with a saved file.
inline const char* const kMagazineText =
    "[ML] 週刊ニュース 第12号\r\n送信日時: 1998年12月24日 "
    "10:00\r\n\r\nこんにちは。\r\n今週の話題です。\r\n";

inline const std::filesystem::path kFixtures = FIXTURES;

inline std::string ReadFile(const std::filesystem::path& file) { return test::ReadBytes(file); }

// A settings file of our own: automatic saving on (a dry run must ignore
// it), the mail-magazine row "[ML]" and the web-mail service "WebMail"
// with two header lines and one footer line.
class CliTest : public ::testing::Test {
public:
    CliTest() {
        std::filesystem::create_directory(root_ / "mail");
        std::filesystem::create_directory(root_ / "mag");
        MainState state;
        // The folders end in a slash, as the paths Mail() and Mag() build do.
        state.mailFolder = root_.string() + "/mail/";
        state.magazineFolder = root_.string() + "/mag/";
        state.extension = ".TXT";
        state.dateFormat = "YYMMDD";
        state.lineLimit = 10;
        state.autoSave = true;
        state.removeFrame = true;
        // Entry k of each list belongs to row k, so lists of one table must stay equally long. Row
        // 0 turns a mail of 24 December 1998 with "[ML]" in it into ML_ + 981224 + .TXT.
        state.findStrings = {"[ML]"};
        state.fileHeaders = {"ML_"};
        state.magazineFlags = {"true"};
        state.serviceNames = {"web"};
        state.headerLines = {"2"};
        state.footerLines = {"1"};
        state.serviceStrings = {"WebMail"};
        ini_ = root_ / "test.INI";
        WriteFileSettings(ini_, state);
        WriteFileHeaderTable(ini_, state);
        WriteWebMailTable(ini_, state);
        settings_ = state;
    }
    void AutoSave(bool on) {
        settings_.autoSave = on;
        WriteFileSettings(ini_, settings_);
    }

    // Runs with the test settings and no conversion module (or the real one).
    int Run(std::vector<std::string> args, const std::string& stdinText = "",
            const std::function<void(Options&)>& adjust = {}) {
        // In front, because after a "--" among the test's arguments these two words would be taken
        // as mail files.
        args.insert(args.begin(), {"--ini", ini_.string()});
        std::string error;
        auto options = ParseArguments(args, error);
        EXPECT_TRUE(options) << error;
        // Set before adjust runs, so a test that wants the real module can put its path back
        // there.
        options->module = "/nonexistent/libnkf32.so";
        if (adjust) adjust(*options);
        std::istringstream in(stdinText);
        // Output of an earlier run is gone after this; a test that compares two runs must copy the
        // text first.
        out_.str("");
        err_.str("");
        return cli::Run(*options, in, out_, err_);
    }
    static std::string Fixture(const char* name) { return (kFixtures / name).string(); }
    std::string Mail(const char* file) const { return root_.string() + "/mail/" + file; }
    std::string Mag(const char* file) const { return root_.string() + "/mag/" + file; }

    // Must stay above root_, whose initializer calls folder_.Path(); members are initialized in
    // the order they are declared.
    test::TempFolder folder_;
    std::filesystem::path root_ = folder_.Path();
    std::filesystem::path ini_;
    MainState settings_;
    std::ostringstream out_;
    std::ostringstream err_;
};

}  // namespace scrivette::cli
