#include "cli/Cli.h"

#include <getopt.h>

#include <array>
#include <cerrno>
#include <iostream>
#include <iterator>
#include <map>
#include <optional>
#include <system_error>

#include "analysis/Analysis.h"
#include "cli/Escape.h"
#include "cli/LearnFrame.h"
#include "cli/MailArchive.h"
#include "cli/ReadAhead.h"
#include "cli/Reasons.h"
#include "codec/Cp932.h"
#include "mail/MailboxReader.h"
#include "settings/SettingsFile.h"
#include "settings/SettingsLocation.h"
#include "support/Errors.h"
#include "support/FileIO.h"
#include "support/FileNames.h"
#include "support/Version.h"

namespace scrivette::cli {

namespace {

constexpr const char* kUsageText =
    "Usage: scrivette-cli [-s] [-j | -p] [-i FILE] [--mbox] [--allow-duplicates]\n"
    "                     [--summary-json] FILE...\n"
    "       scrivette-cli --learn-frame [-i FILE] A B\n";

constexpr const char* kHelpText =
    "Analyses each mail FILE (\"-\" for standard input) as the Scrivette window\n"
    "does when it opens a file: kanji conversion, web-mail frame, clean-up,\n"
    "date line and proposed file name. Each file starts from a fresh state; a\n"
    "file named *.eml is read as a mail message (MIME decoded, its Date: header\n"
    "first). Names proposed earlier in the run count as taken, so a dry run\n"
    "proposes the names --save writes.\n"
    "\n"
    "  -i, --ini FILE      settings file (default: the window program's, as\n"
    "                      --settings-file shows)\n"
    "  -s, --save          save each mail as automatic saving does; without it\n"
    "                      nothing is written, whatever the settings say\n"
    "  -m, --mbox          every FILE is a mailbox (mboxrd); each of its mails is\n"
    "                      reported as FILE#N\n"
    "      --allow-duplicates\n"
    "                      save a mail also when a file of its name series holds\n"
    "                      the same bytes (by default it is reported as duplicate)\n"
    "  -j, --json          one JSON object per mail: file, name, mail_magazine,\n"
    "                      path, status, result, reason, error, lost,\n"
    "                      approximated, text, date_line, rule, frame\n"
    "      --summary-json  with --json: a last object {\"summary\":{...}} with the\n"
    "                      count of each result\n"
    "  -p, --print         write the cleaned text after each mail's line, control\n"
    "                      characters made visible\n"
    "      --learn-frame A B\n"
    "                      propose a web-mail table row from two pastes A and B of\n"
    "                      one service's page, as JSON (with -i: the table it joins)\n"
    "      --settings-file the settings file read and the one a change of a\n"
    "                      setting writes, one a line; no FILE needed\n"
    "  -h, --help          this text\n"
    "  -V, --version       the version\n"
    "\n"
    "result: saved, duplicate, exists, no_name, no_date, failed, dry_run.\n"
    "Output is UTF-8; a summary closes the run on standard error. Exit status:\n"
    "0 when every mail was analysed (and, with --save, saved or found stored\n"
    "already), 1 when any was not (the others are still processed; the reason\n"
    "goes to stderr) or standard output could not be written, 2 for a usage\n"
    "error or a settings file that does not exist.\n";

constexpr const char* kShortOptions = ":si:mjphV";
enum LongOnly { kAllowDuplicates = 256, kSummaryJson, kSettingsFile };
constexpr std::array<option, 11> kLongOptions{{
    {"save", no_argument, nullptr, 's'},
    {"ini", required_argument, nullptr, 'i'},
    {"mbox", no_argument, nullptr, 'm'},
    {"json", no_argument, nullptr, 'j'},
    {"print", no_argument, nullptr, 'p'},
    {"help", no_argument, nullptr, 'h'},
    {"version", no_argument, nullptr, 'V'},
    {"allow-duplicates", no_argument, nullptr, kAllowDuplicates},
    {"summary-json", no_argument, nullptr, kSummaryJson},
    {"settings-file", no_argument, nullptr, kSettingsFile},
    {nullptr, 0, nullptr, 0},
}};

// ---- Reports ----

std::string JsonOrNull(const std::optional<std::string>& s) { return s ? JsonString(*s) : "null"; }
std::string JsonOrNull(const std::optional<int64_t>& n) { return n ? std::to_string(*n) : "null"; }

void WriteJson(const Report& r, std::ostream& out) {
    out << "{\"file\":" << JsonString(r.file) << ",\"name\":" << JsonString(r.name)
        << ",\"mail_magazine\":" << (r.mailMagazine ? "true" : "false")
        << ",\"path\":" << JsonOrNull(r.path) << ",\"status\":" << JsonString(r.status)
        << ",\"result\":\"" << ResultName(r.result) << "\",\"reason\":" << JsonOrNull(r.reason)
        << ",\"error\":" << JsonOrNull(r.error) << ",\"lost\":" << JsonOrNull(r.lost)
        << ",\"approximated\":" << JsonOrNull(r.approximated) << ",\"text\":" << JsonString(r.text)
        << ",\"date_line\":" << JsonOrNull(r.dateLine) << ",\"rule\":" << JsonOrNull(r.rule)
        << ",\"frame\":" << JsonOrNull(r.frame) << "}\n";
}

// The line is made in line, whose room serves the next report, and written
// at once.
void WriteLine(const Report& r, std::ostream& out, std::string& line) {
    line.clear();
    AppendTsvField(line, r.file);
    line += '\t';
    if (r.path)
        AppendTsvField(line, *r.path);
    else
        line += "(no name)";
    line += '\t';
    if (r.error)
        line += "error";
    else
        AppendTsvField(line, r.status);
    line += '\n';
    out.write(line.data(), static_cast<std::streamsize>(line.size()));
}

bool IsFailure(const Report& r, bool save) {
    return r.result == Result::Failed ||
           (save && (r.result == Result::Exists || r.result == Result::NoName ||
                     r.result == Result::NoDate));
}

class Summary {
public:
    void Count(const Report& r, bool failure) {
        ++counts_[r.result];
        ++files_;
        if (failure) ++failures_;
    }
    // "3000 件: 保存 2990, 重複 5, 失敗 5"; a dry run counts the names it
    // proposed and the mails without one.
    std::string Text(bool save) const {
        const std::string head = std::to_string(files_) + " 件: ";
        const std::string tail =
            ", 重複 " + Of(Result::Duplicate) + ", 失敗 " + std::to_string(failures_);
        if (save) return head + "保存 " + Of(Result::Saved) + tail;
        return head + "保存予定 " + Of(Result::DryRun) + ", 名前なし " +
               std::to_string(Count(Result::NoDate) + Count(Result::NoName)) + tail;
    }
    std::string Json() const {
        std::string json = "{\"summary\":{\"files\":" + std::to_string(files_);
        for (const Result r : {Result::Saved, Result::Duplicate, Result::Exists, Result::NoName,
                               Result::NoDate, Result::Failed, Result::DryRun})
            json += ",\"" + std::string(ResultName(r)) + "\":" + Of(r);
        return json + "}}\n";
    }

private:
    std::size_t Count(Result r) const {
        const auto found = counts_.find(r);
        return found == counts_.end() ? 0 : found->second;
    }
    std::string Of(Result r) const { return std::to_string(Count(r)); }
    std::map<Result, std::size_t> counts_;
    std::size_t files_ = 0;
    std::size_t failures_ = 0;
};

// ---- The run ----

class Batch {
public:
    Batch(const Options& options, const MainState& settings, std::filesystem::path module,
          std::istream& in, std::ostream& out, std::ostream& err)
        : options_(options),
          archive_(settings, {options.save,
                              options.allowDuplicates,
                              options.json || options.print,
                              std::move(module),
                              {options.beforeCreate, options.beforeCommit},
                              options.groupFiles}),
          in_(in),
          out_(out),
          err_(err) {
        if (options.save || options.mbox) return;
        try {
            readAhead_.emplace(FilesToRead(options.files));
        } catch (const std::system_error&) {  // no second thread: each file is read at its turn
        }
    }

    // False when standard output failed: the run stops there.
    bool File(const std::string& file, bool lastFile) {
        if (!options_.mbox && file == "-")
            return Mail({MailInput::Kind::StandardInput, file}, lastFile);
        if (!options_.mbox) {
            ReadAhead::Read read = readAhead_ ? readAhead_->Next() : ReadAhead::Read{};
            if (!read.done) return Mail({MailInput::Kind::File, file}, lastFile);
            return Mail({MailInput::Kind::File,
                         file,
                         {},
                         [&read] {
                             if (read.error) std::rethrow_exception(read.error);
                             return std::move(read.text);
                         }},
                        lastFile);
        }
        // A mail at a time, one read ahead to know the last.
        std::optional<mail::MailboxReader> reader;
        std::optional<std::string> next;
        try {
            reader.emplace(file == "-" ? mail::MailboxReader(in_)
                                       : mail::MailboxReader(std::filesystem::path(file)));
            next = reader->Next();
        } catch (const std::exception& e) {
            Report report;
            report.file = file;
            report.error = report.reason = ErrorReason(e);
            return Write(archive_.Flush()) && Write(report);
        }
        Report readError;  // a mailbox that cannot be read on: its mails so far count
        for (std::size_t i = 1; next; ++i) {
            const std::string mail = std::move(*next);
            try {
                next = reader->Next();
            } catch (const std::exception& e) {
                next.reset();
                readError.file = file;
                readError.error = readError.reason = ErrorReason(e);
            }
            const std::string label = file + "#" + std::to_string(i);
            if (!Mail({MailInput::Kind::Message, label, mail}, lastFile && !next)) return false;
        }
        return readError.file.empty() || (Write(archive_.Flush()) && Write(readError));
    }

    int Finish() {
        const std::vector<Report> rest = archive_.Flush();  // saved whether or not reported
        if (!outputError_) Write(rest);
        for (const auto& [folder, reason] : archive_.SyncFolders()) {
            failed_ = true;
            err_ << "scrivette-cli: " << TsvField(folder) << ": " << TsvField(reason) << "\n";
        }
        if (options_.summaryJson) out_ << summary_.Json();
        const bool written = OutputWritten();
        err_ << summary_.Text(options_.save) << "\n";
        return failed_ || !written ? kFailed : kOk;
    }

private:
    bool Mail(const MailInput& input, bool last) {
        return Write(archive_.Process(input, in_, last));
    }

    // The reports of a group of saves, in order.
    bool Write(const std::vector<Report>& reports) {
        for (const Report& report : reports)
            if (!Write(report)) return false;
        return true;
    }

    bool Write(const Report& report) {
        const bool failure = IsFailure(report, options_.save);
        summary_.Count(report, failure);
        if (failure) {
            failed_ = true;
            err_ << "scrivette-cli: " << TsvField(report.file) << ": "
                 << TsvField(report.reason.value_or(report.status)) << "\n";
        }
        if (!options_.json && report.lost.value_or(0) + report.approximated.value_or(0) > 0)
            err_ << "scrivette-cli: " << TsvField(report.file) << ": warning: " << *report.lost
                 << " characters written as \"\u3013\", " << *report.approximated
                 << " replaced by a near equivalent\n";
        if (options_.json)
            WriteJson(report, out_);
        else
            WriteLine(report, out_, line_);
        if (options_.print) out_ << VisibleText(report.text);
        return OutputWritten(false);
    }

    // Output is flushed when its buffer fills and at the end, not per mail;
    // a failed write shows at the next flush and stops the run there.
    bool OutputWritten(bool flush = true) {
        errno = 0;
        if (flush) out_.flush();
        if (out_) return true;
        if (!outputError_) {
            outputError_ = true;
            err_ << "scrivette-cli: " << OutputReason(errno) << "\n";
        }
        return false;
    }

    static std::vector<std::string_view> FilesToRead(const std::vector<std::string>& files) {
        std::vector<std::string_view> read;
        read.reserve(files.size());
        for (const std::string& file : files)
            if (file != "-") read.emplace_back(file);
        return read;
    }

    const Options& options_;
    MailArchive archive_;
    std::optional<ReadAhead> readAhead_;  // dry runs only
    std::istream& in_;
    std::ostream& out_;
    std::ostream& err_;
    Summary summary_;
    std::string line_;  // the report line being written
    bool failed_ = false;
    bool outputError_ = false;
};

// The word getopt_long refused: a long option as written (also one given
// a value it does not take), or the short option's letter.
std::string UnknownOption(std::string_view word, int letter) {
    if (word.starts_with("--"))
        return "unknown option " + std::string(word.substr(0, word.find('=')));
    return std::string("unknown option -") + static_cast<char>(letter);
}

}  // namespace

std::optional<Options> ParseArguments(const std::vector<std::string>& args, std::string& error) {
    // getopt_long reorders the pointers, never the bytes they point to: the
    // arguments are not copied (a batch names thousands of files).
    static char program[] = "scrivette-cli";
    std::vector<char*> argv;
    argv.reserve(args.size() + 2);
    argv.push_back(program);
    for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    const int argc = static_cast<int>(args.size() + 1);

    Options options;
    optind = 0;  // a fresh scan, also on the second call
    opterr = 0;
    for (int c; (c = ::getopt_long(argc, argv.data(), kShortOptions, kLongOptions.data(),
                                   nullptr)) != -1;) {
        switch (c) {
            case 's':
                options.save = true;
                break;
            case 'i':
                options.ini = optarg;
                break;
            case 'm':
                options.mbox = true;
                break;
            case 'j':
                options.json = true;
                break;
            case 'p':
                options.print = true;
                break;
            case 'h':
                options.help = true;
                break;
            case 'V':
                options.version = true;
                break;
            case kAllowDuplicates:
                options.allowDuplicates = true;
                break;
            case kSummaryJson:
                options.summaryJson = true;
                break;
            case kSettingsFile:
                options.settingsFile = true;
                break;
            case ':':
                error = "--ini needs a file name";
                return std::nullopt;
            default:
                error = UnknownOption(argv[optind - 1], optopt);
                return std::nullopt;
        }
    }
    for (int i = optind; i < argc; ++i) options.files.emplace_back(argv[i]);
    if (options.help || options.version || options.settingsFile) return options;
    if (options.json && options.print)
        error = "--json and --print do not go together (the text is in the JSON)";
    else if (options.summaryJson && !options.json)
        error = "--summary-json needs --json";
    else if (options.files.empty())
        error = "no FILE given";
    if (!error.empty()) return std::nullopt;
    return options;
}

int Run(const Options& options, std::istream& in, std::ostream& out, std::ostream& err) {
    MainState settings;
    std::filesystem::path ini;
    try {
        ini =
            options.ini ? *options.ini : LocateSettingsFile(ProgramFolder() / "scrivette").Source();
        if (options.ini && !PathExists(ini)) {
            err << "scrivette-cli: " << TsvField(ini.string()) << ": " << NoSettingsFileReason()
                << "\n";
            return kUsage;
        }
        LoadSettings(ini, settings);
    } catch (const std::exception& e) {
        err << "scrivette-cli: " << TsvField(ini.string()) << ": " << ErrorReason(e) << "\n";
        return kFailed;
    }
    const std::filesystem::path module =
        options.module.empty() ? ProgramFolder() / kModuleFileName : options.module;
    Batch batch(options, settings, module, in, out, err);
    for (std::size_t i = 0; i < options.files.size(); ++i)
        if (!batch.File(options.files[i], i + 1 == options.files.size())) break;
    return batch.Finish();
}

int Main(const std::vector<std::string>& args, std::istream& in, std::ostream& out,
         std::ostream& err) {
    if (IsLearnFrame(args)) return LearnFrameMain(args, out, err);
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
    if (options->version) {
        out << "scrivette-cli " << kVersion << "\n";
        return out.flush() ? kOk : kFailed;
    }
    if (options->settingsFile) {
        const SettingsLocation location = options->ini
                                              ? SettingsLocation(*options->ini)
                                              : LocateSettingsFile(ProgramFolder() / "scrivette");
        out << location.Source().string() << "\n" << location.file.string() << "\n";
        return out.flush() ? kOk : kFailed;
    }
    return Run(*options, in, out, err);
}

}  // namespace scrivette::cli
