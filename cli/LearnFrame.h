#pragma once
// scrivette-cli --learn-frame A B: the web-mail row learnt from two pastes
// of one service's page, as one JSON object.
#include <filesystem>
#include <iosfwd>
#include <string>
#include <vector>

namespace scrivette::cli {

// True when the arguments ask for it (their first word is --learn-frame).
bool IsLearnFrame(const std::vector<std::string>& args);

// args: "--learn-frame" A B, and "--ini FILE" (the table the row would
// join) anywhere after it. Writes {"row":{...}|null,"message":...} to out;
// returns the exit code: 0 with a row, 1 without, 2 for a usage error.
// module: the conversion module; empty: the one beside the program.
int LearnFrameMain(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
                   const std::filesystem::path& module = {});

}  // namespace scrivette::cli
