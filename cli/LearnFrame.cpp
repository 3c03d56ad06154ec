/*
 * Learns a web-mail row from two pastes and prints it as a single JSON object. LearnFrameMain
 * sorts the arguments, turns both files into line lists, loads the settings table if one was
 * named, and hands them to LearnFrame; WriteLearning prints the outcome. Wrong arguments, an
 * unreadable file or settings that do not load end the run before that, with a message on err and
 * nothing on out.
 */
#include "cli/LearnFrame.h"

#include <iostream>
#include <optional>

#include "analysis/Analysis.h"
#include "analysis/FrameLearner.h"
#include "cli/Cli.h"
#include "cli/Escape.h"
#include "cli/Reasons.h"
#include "codec/Cp932.h"
#include "settings/SettingsFile.h"
#include "support/FileIO.h"
#include "support/FileNames.h"

namespace scrivette::cli {

namespace {

// Converts before escaping: the second byte of a CP932 character can be 0x5C, the backslash, which
// escaping byte by byte would take for a character of its own.
std::string Json(const std::string& cp932) { return JsonString(cp932::ToUtf8(cp932)); }

void WriteLearning(const FrameLearning& learning, std::ostream& out) {
    out << "{\"row\":";
    if (const auto& row = learning.row) {
        out << "{\"service_name\":" << Json(row->serviceName)
            << ",\"header_lines\":" << row->headerLines << ",\"footer_lines\":" << row->footerLines
            << ",\"service_string\":" << Json(row->serviceString)
            << ",\"varying_header_lines\":" << row->varyingHeaderLines
            << ",\"varying_footer_lines\":" << row->varyingFooterLines
            << ",\"shadowed_by\":" << (row->shadowedBy ? Json(*row->shadowedBy) : "null") << "}";
    } else {
        out << "null";
    }
    out << ",\"message\":" << (learning.message.empty() ? "null" : Json(learning.message)) << "}\n";
}

}  // namespace

bool IsLearnFrame(const std::vector<std::string>& args) {
    return !args.empty() && args.front() == "--learn-frame";
}

int LearnFrameMain(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
                   const std::filesystem::path& module) {
    std::vector<std::string> files;
    std::optional<std::filesystem::path> ini;
    for (std::size_t i = 1; i < args.size(); ++i) {
        if (args[i] == "--ini" || args[i] == "-i") {
            // Steps onto the option's value. With --learn-frame A B --ini, i goes from 3 to 4, the
            // size, so the value is missing.
            if (++i == args.size()) {
                err << "scrivette-cli: --ini needs a file name\n";
                return kUsage;
            }
            ini = args[i];
        } else {
            // Any other word counts as a file, even one that begins with a dash.
            files.push_back(args[i]);
        }
    }
    if (files.size() != 2) {
        err << "scrivette-cli: --learn-frame needs two files\n";
        return kUsage;
    }
    const std::filesystem::path moduleFile =
        module.empty() ? ProgramFolder() / kModuleFileName : module;
    std::vector<LineList> texts;
    for (const std::string& file : files) {
        try {
            texts.push_back(ConvertedLines(FileText(file, ReadFileBytes(file)), moduleFile));
        } catch (const std::exception& e) {
            err << "scrivette-cli: " << TsvField(file) << ": " << ErrorReason(e) << "\n";
            return kFailed;
        }
    }
    MainState table;
    if (ini) {
        try {
            LoadSettings(*ini, table);
        } catch (const std::exception& e) {
            err << "scrivette-cli: " << TsvField(ini->string()) << ": " << ErrorReason(e) << "\n";
            return kFailed;
        }
    }
    const FrameLearning learning = LearnFrame(texts[0], texts[1], ini ? &table : nullptr);
    WriteLearning(learning, out);
    // Flushed before the test, so a write that fails only when the buffer empties still gives
    // kFailed, even with a row learnt.
    out.flush();
    if (!out) return kFailed;
    return learning.row ? kOk : kFailed;
}

}  // namespace scrivette::cli
