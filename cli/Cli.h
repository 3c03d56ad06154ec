#pragma once
// scrivette-cli: the window's input sequence, analysis and save command for
// many mail files at once, without a window.
#include <cstddef>
#include <filesystem>
#include <functional>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include "support/NewFiles.h"

namespace scrivette::cli {

struct Options {
    std::optional<std::filesystem::path> ini;  // default: scrivette.INI beside the program
    bool save = false;
    bool json = false;
    bool print = false;
    bool help = false;
    bool version = false;
    bool mbox = false;  // every FILE is a mailbox (mboxrd)
    bool allowDuplicates = false;
    bool summaryJson = false;
    bool settingsFile = false;             // print the settings file read and the one written
    bool quiet = false;                    // no progress display
    std::optional<std::string> filesFrom;  // a list of names; "-" is the standard input
    bool nul = false;                      // the list's names end in NUL, not a line break
    std::vector<std::string> files;        // "-" is the standard input
    // Set by Main: standard error is a terminal, and the run shows its
    // progress there.
    bool progress = false;
    // The conversion module; empty: the one beside the program. Not an
    // option of the command line.
    std::filesystem::path module;
    // Tests: runs just before a mail's file is created, as a racing process would.
    std::function<void(const std::filesystem::path&)> beforeCreate;
    // Tests: runs before a saved file is synced (naming false) and before it
    // is named (true).
    std::function<void(const std::filesystem::path&, bool naming)> beforeCommit;
    // Tests: the saves named after one flush of the disk (1: one at a time).
    std::size_t groupFiles = NewFileGroup::kFiles;
};

// Exit codes; a run stopped by a signal exits 128 and its number (130 for
// SIGINT, 143 for SIGTERM).
inline constexpr int kOk = 0;
inline constexpr int kFailed = 1;
inline constexpr int kUsage = 2;
inline constexpr int kSignalBase = 128;

// nullopt, with the reason in error, for a usage error.
std::optional<Options> ParseArguments(const std::vector<std::string>& args, std::string& error);

// Analyses every file in turn and reports each on out (UTF-8); errors go to
// err with the file named, and a summary closes the run there. Returns the
// exit code.
int Run(const Options& options, std::istream& in, std::ostream& out, std::ostream& err);

// The whole program: arguments without the program's name. errTerminal:
// err is a terminal, where the progress is shown unless --quiet.
int Main(const std::vector<std::string>& args, std::istream& in, std::ostream& out,
         std::ostream& err, bool errTerminal = false);

}  // namespace scrivette::cli
