#include "cli/Cli.h"

#include <cstdio>
#include <iostream>
#include <iterator>

#include "analysis/Analysis.h"
#include "analysis/HeadlessWindow.h"
#include "analysis/Texts.h"
#include "codec/Cp932.h"
#include "settings/SettingsFile.h"
#include "support/Errors.h"
#include "support/FileNames.h"

namespace scrivette::cli {

namespace {

constexpr const char* kUsageText =
    "Usage: scrivette-cli [--ini FILE] [--save] [--json] [--print] FILE...\n";

constexpr const char* kHelpText =
    "Analyses each mail FILE (\"-\" for standard input) as the Scrivette window\n"
    "does when it opens a file: kanji conversion, web-mail frame, clean-up,\n"
    "date line and proposed file name. Each file starts from a fresh state.\n"
    "\n"
    "  --ini FILE  settings file (default: scrivette.INI beside the program)\n"
    "  --save      save each analysed mail as automatic saving does; without it\n"
    "              nothing is written, whatever the settings say\n"
    "  --json      one JSON object per file: file, name, mail_magazine, path,\n"
    "              status, error, lost, approximated, text\n"
    "  --print     write the cleaned text after each file's line\n"
    "  --help      this text\n"
    "\n"
    "Output is UTF-8. Exit status: 0 when every file was analysed, 1 when any\n"
    "failed (the others are still processed; errors go to stderr), 2 for a\n"
    "usage error.\n";

// What one file's analysis left behind, in UTF-8.
struct Report {
    std::string file;
    std::string name;
    bool mailMagazine = false;
    std::optional<std::string> path;
    std::string status;
    std::optional<std::string> error;
    std::string text;
    bool failed = false;
    // Characters the conversion wrote as "〓" and through its best-fit
    // table; unknown without a module that reports them.
    std::optional<int64_t> lost;
    std::optional<int64_t> approximated;
};

std::string ReadAll(std::istream& in) {
    return std::string(std::istreambuf_iterator<char>(in), {});
}

Report AnalyzeOne(const std::string& file, const TMainState& settings, const Options& options,
                  std::istream& in) {
    TMainState state = settings;
    state.FWorkLines.Clear();
    state.FIsMailMag = false;
    state.FAutoSave = options.save;  // --save saves as automatic saving does; else a dry run
    HeadlessWindow window;
    Report report;
    report.file = file;
    try {
        const auto module =
            options.module.empty() ? ProgramFolder() / kModuleFileName : options.module;
        TMailAnalysis analysis(state, window, module);
        if (file == "-")
            analysis.InputText(ReadAll(in));
        else
            analysis.InputFile(std::filesystem::path(file));
        if (analysis.LastLoss().known) {
            report.lost = analysis.LastLoss().lost;
            report.approximated = analysis.LastLoss().approximated;
        }
    } catch (const std::exception& e) {
        report.error = cp932::ToUtf8(e.what());
    }
    report.name = cp932::ToUtf8(window.OutputFile());
    report.mailMagazine = state.FIsMailMag;
    if (!window.OutputFile().empty())
        report.path = cp932::ToUtf8(SaveFileName(state, window.OutputFile()));
    report.status = cp932::ToUtf8(window.Status());
    if (options.json || options.print) report.text = cp932::ToUtf8(window.MemoText());
    report.failed = report.error.has_value() || window.Status() == texts::kFailed;
    return report;
}

std::string JsonString(std::string_view s) {
    std::string out = "\"";
    for (const char c : s) {
        switch (c) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            default:
                if (static_cast<unsigned char>(c) < 0x20) {
                    char buf[8];
                    std::snprintf(buf, sizeof buf, "\\u%04x", static_cast<unsigned>(c));
                    out += buf;
                } else {
                    out += c;
                }
        }
    }
    return out + "\"";
}

std::string JsonOrNull(const std::optional<std::string>& s) { return s ? JsonString(*s) : "null"; }
std::string JsonOrNull(const std::optional<int64_t>& n) { return n ? std::to_string(*n) : "null"; }

void WriteJson(const Report& r, std::ostream& out) {
    out << "{\"file\":" << JsonString(r.file) << ",\"name\":" << JsonString(r.name)
        << ",\"mail_magazine\":" << (r.mailMagazine ? "true" : "false")
        << ",\"path\":" << JsonOrNull(r.path) << ",\"status\":" << JsonString(r.status)
        << ",\"error\":" << JsonOrNull(r.error) << ",\"lost\":" << JsonOrNull(r.lost)
        << ",\"approximated\":" << JsonOrNull(r.approximated) << ",\"text\":" << JsonString(r.text)
        << "}\n";
}

void WriteLine(const Report& r, std::ostream& out) {
    out << r.file << "\t" << r.path.value_or("(no name)") << "\t" << (r.error ? "error" : r.status)
        << "\n";
}

}  // namespace

std::optional<Options> ParseArguments(const std::vector<std::string>& args, std::string& error) {
    Options options;
    bool onlyFiles = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (onlyFiles || arg == "-" || arg.empty() || arg[0] != '-')
            options.files.push_back(arg);
        else if (arg == "--")
            onlyFiles = true;
        else if (arg == "--save")
            options.save = true;
        else if (arg == "--json")
            options.json = true;
        else if (arg == "--print")
            options.print = true;
        else if (arg == "--help" || arg == "-h")
            options.help = true;
        else if (arg == "--ini" && i + 1 < args.size())
            options.ini = args[++i];
        else if (arg.starts_with("--ini="))
            options.ini = arg.substr(6);
        else {
            error = arg == "--ini" ? "--ini needs a file name" : "unknown option " + arg;
            return std::nullopt;
        }
    }
    if (!options.help && options.files.empty()) {
        error = "no FILE given";
        return std::nullopt;
    }
    return options;
}

int Run(const Options& options, std::istream& in, std::ostream& out, std::ostream& err) {
    TMainState settings;
    std::filesystem::path ini;
    try {
        ini = options.ini ? *options.ini : SettingsFileName(ProgramFolder() / "scrivette");
        LoadSettings(ini, settings);
    } catch (const std::exception& e) {
        err << "scrivette-cli: " << ini.string() << ": " << cp932::ToUtf8(e.what()) << "\n";
        return kFailed;
    }
    int code = kOk;
    for (const std::string& file : options.files) {
        const Report report = AnalyzeOne(file, settings, options, in);
        if (report.error)
            err << "scrivette-cli: " << file << ": " << *report.error << "\n";
        else if (report.failed)
            err << "scrivette-cli: " << file << ": " << report.status << "\n";
        if (report.failed) code = kFailed;
        if (!options.json && report.lost.value_or(0) + report.approximated.value_or(0) > 0)
            err << "scrivette-cli: " << file << ": warning: " << *report.lost
                << " characters written as \"\u3013\", " << *report.approximated
                << " replaced by a near equivalent\n";
        if (options.json)
            WriteJson(report, out);
        else
            WriteLine(report, out);
        if (options.print) out << report.text;
        out.flush();
    }
    return code;
}

int Main(const std::vector<std::string>& args, std::istream& in, std::ostream& out,
         std::ostream& err) {
    std::string error;
    const auto options = ParseArguments(args, error);
    if (!options) {
        err << "scrivette-cli: " << error << "\n" << kUsageText;
        return kUsage;
    }
    if (options->help) {
        out << kUsageText << "\n" << kHelpText;
        return kOk;
    }
    return Run(*options, in, out, err);
}

}  // namespace scrivette::cli
