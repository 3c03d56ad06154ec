#include "cli/Cli.h"

#include <getopt.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <iostream>
#include <iterator>
#include <map>
#include <optional>
#include <system_error>
#include <thread>
#include <utility>

#include "analysis/Analysis.h"
#include "analysis/Texts.h"
#include "cli/DecoderPool.h"
#include "cli/Escape.h"
#include "cli/Inputs.h"
#include "cli/Interrupt.h"
#include "cli/LearnFrame.h"
#include "cli/MailArchive.h"
#include "cli/MailboxHint.h"
#include "cli/MessagesAhead.h"
#include "cli/Progress.h"
#include "cli/ReadAhead.h"
#include "cli/Reasons.h"
#include "codec/Cp932.h"
#include "mail/MailboxReader.h"
#include "settings/SettingsFile.h"
#include "settings/SettingsLocation.h"
#include "support/ErrorText.h"
#include "support/Errors.h"
#include "support/FileIO.h"
#include "support/FileNames.h"
#include "support/Version.h"

namespace scrivette::cli {

namespace {

constexpr const char* kUsageText =
    "Usage: scrivette-cli [-s] [-j | -p] [-q] [-i FILE] [--mbox] [--allow-duplicates]\n"
    "                     [--summary-json] [--files-from LIST [-0]] FILE...\n"
    "       scrivette-cli --learn-frame [-i FILE] A B\n";

constexpr const char* kHelpText =
    "Analyses each mail FILE (\"-\" for standard input) as the Scrivette window\n"
    "does when it opens a file: kanji conversion, web-mail frame, clean-up,\n"
    "date line and proposed file name. Each file starts from a fresh state; a\n"
    "file named *.eml is read as a mail message (MIME decoded, its Date: header\n"
    "first). Names proposed earlier in the run count as taken, so a dry run\n"
    "proposes the names --save writes. A folder is read as the files under it,\n"
    "in name order; a Maildir (a folder with cur/ and new/) as its messages, in\n"
    "the order they were delivered.\n"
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
    "      --files-from LIST\n"
    "                      also the files named in LIST (\"-\": standard input), one\n"
    "                      a line\n"
    "  -0, --null          the names in LIST each end in a NUL (find -print0)\n"
    "  -q, --quiet         no progress display (shown only when standard error is\n"
    "                      a terminal)\n"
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
    "result: saved, duplicate, exists, no_name, no_date, series_full, failed,\n"
    "dry_run. A mail whose bytes a file of its name series holds is a duplicate.\n"
    "Output is UTF-8; a summary closes the run on standard error. Exit status:\n"
    "0 when every mail was analysed (and, with --save, saved or found stored\n"
    "already), 1 when any was not (the others are still processed; the reason\n"
    "goes to stderr) or standard output could not be written, 2 for a usage\n"
    "error or a settings file that does not exist; 130 and 143 when SIGINT or\n"
    "SIGTERM stopped the run (the mails done are reported, the summary says so).\n";

constexpr const char* kShortOptions = ":si:mjphVq0";
enum LongOnly { kAllowDuplicates = 256, kSummaryJson, kSettingsFile, kFilesFrom };
constexpr std::array<option, 14> kLongOptions{{
    {"files-from", required_argument, nullptr, kFilesFrom},
    {"null", no_argument, nullptr, '0'},
    {"quiet", no_argument, nullptr, 'q'},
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
    return r.result == Result::Failed || r.result == Result::SeriesFull ||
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
                               Result::NoDate, Result::SeriesFull, Result::Failed, Result::DryRun})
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

// Workers are started for a run that is to decode this many messages, or
// a mailbox of this size; a few messages decode sooner than workers start.
constexpr std::size_t kWorkerMessages = 64;
constexpr std::uint64_t kWorkerMailboxBytes = 1 << 20;

class Batch {
public:
    Batch(const Options& options, const MainState& settings, std::filesystem::path module,
          const std::vector<InputFile>& inputs, std::istream& in, std::ostream& out,
          std::ostream& err)
        : options_(options),
          archive_(settings, {options.save,
                              options.allowDuplicates,
                              options.json || options.print,
                              std::move(module),
                              {options.beforeCreate, options.beforeCommit},
                              options.groupFiles}),
          inputs_(inputs.size()),
          in_(in),
          out_(out),
          err_(err),
          progress_(err, options.progress) {
        // The workers are forked before the run starts any thread.
        const std::vector<std::string_view> messageFiles = MessageFiles(inputs);
        const std::vector<std::string_view> toRead =
            options.save ? std::vector<std::string_view>{} : FilesToRead(inputs);
        const auto messagesToRead =
            static_cast<std::size_t>(std::count_if(toRead.begin(), toRead.end(), [](auto file) {
                return IsMessageFile(std::filesystem::path(file));
            }));
        if (messageFiles.size() + messagesToRead >= kWorkerMessages || HasBigMailbox(inputs))
            StartDecoders();
        if (!messageFiles.empty())
            messagesAhead_.emplace(MessagesAhead::MessageFiles(messageFiles),
                                   MessagesAhead::Decoders(), Workers());
        if (options.save) return;
        try {
            readAhead_.emplace(toRead, Workers());
        } catch (const std::system_error&) {  // no second thread: each file is read at its turn
        }
    }

    // False when the run stops here: standard output failed, or a signal
    // came.
    bool Input(const InputFile& input, bool lastFile) {
        const bool going = File(input, lastFile);
        ++inputsDone_;
        return going;
    }

    // The run stops before the next mail when a signal came.
    bool Interrupted() {
        if (signal_ == 0) signal_ = InterruptWatch::Signal();
        return signal_ != 0;
    }

    int Finish() {
        Write(archive_.Flush());  // saved whether or not standard output takes the reports
        if (options_.summaryJson && !outputError_) out_ << summary_.Json();
        const bool written = OutputWritten();
        progress_.Clear();
        const bool stopped = signal_ != 0 || outputError_;
        err_ << (stopped ? cp932::ToUtf8(texts::cli::kInterrupted) : "")
             << summary_.Text(options_.save) << "\n";
        if (signal_ != 0) return kSignalBase + signal_;
        return failed_ || !written ? kFailed : kOk;
    }

private:
    // listed: the input is one the run was given (a dry run has read it
    // ahead), not a file of a folder it was given.
    bool File(const InputFile& input, bool lastFile, bool listed = true) {
        switch (input.kind) {
            case InputFile::Kind::StandardInput:
                return Mail({MailInput::Kind::StandardInput, input.path}, lastFile);
            case InputFile::Kind::Unreadable:
                return Refuse(input.path, input.error);
            case InputFile::Kind::Message:
                return MaildirMessage(input.path, lastFile, listed);
            case InputFile::Kind::Text:
                return TextFile(input.path, lastFile, listed);
            case InputFile::Kind::Mailbox:
                break;
        }
        return Mailbox(input.path, lastFile);
    }

    // The mails of a mailbox, each a mail of the run; a name given that is
    // a folder is read as one.
    bool Mailbox(const std::string& file, bool lastFile) {
        // A mail at a time, one read ahead to know the last. The first is
        // read here: a folder shows by its read failing.
        std::optional<mail::MailboxReader> reader;
        std::optional<MessagesAhead::Mail> next;
        try {
            reader.emplace(file == "-" ? mail::MailboxReader(in_)
                                       : mail::MailboxReader(std::filesystem::path(file)));
            std::optional<std::string> first = reader->Next();
            if (first) {
                next.emplace();
                next->bytes = first->size();
                next->text = std::move(*first);
            }
        } catch (const std::exception& e) {
            if (IsFolder(file)) return Folder(file, lastFile);
            return Refuse(file, ErrorReason(e));
        }
        std::error_code sizeError;
        const std::uintmax_t size = file == "-" ? 0 : std::filesystem::file_size(file, sizeError);
        mailboxSize_ = sizeError ? 0 : static_cast<std::uint64_t>(size);
        MessagesAhead ahead(*reader, file == "-" ? 0 : MessagesAhead::Decoders(),
                            mailboxSize_ >= kWorkerMailboxBytes ? StartDecoders() : Workers());
        Report readError;  // a mailbox that cannot be read on: its mails so far count
        for (std::size_t i = 1; next; ++i) {
            if (Interrupted()) return false;
            MessagesAhead::Mail mail = std::move(*next);
            try {
                next = ahead.Next();
            } catch (const std::exception& e) {
                next.reset();
                readError.file = file;
                readError.error = readError.reason = ErrorReason(e);
            }
            mailboxRead_ = std::min<std::uint64_t>(mailboxRead_ + mail.bytes, mailboxSize_);
            if (!MessageMail(mail, file + "#" + std::to_string(i), lastFile && !next)) return false;
        }
        mailboxSize_ = mailboxRead_ = 0;
        return readError.file.empty() || (Write(archive_.Flush()) && Write(readError));
    }

    bool Mail(const MailInput& input, bool last) {
        const bool going = Write(archive_.Process(input, in_, last));
        ++mails_;
        progress_.Update(mails_, inputsDone_ + (mailboxSize_ > 0 ? 0 : 1), inputs_, mailboxRead_,
                         mailboxSize_);
        return going;
    }

    // A file that is no mail to analyse: reported failed with the reason.
    bool Refuse(const std::string& file, const std::string& reason) {
        Report report;
        report.file = file;
        report.status = cp932::ToUtf8(texts::kFailed);
        report.error = report.reason = reason;
        return Write(archive_.Flush()) && Write(report);
    }

    // The files under a folder given, each an input of the run from now on
    // (the folder stays one too); its Maildir files are read and decoded
    // ahead.
    bool Folder(const std::string& folder, bool last) {
        const std::vector<InputFile> files = CollectInputs({folder}, options_.mbox);
        inputs_ += files.size();
        std::optional<MessagesAhead> messages;
        if (const std::vector<std::string_view> found = MessageFiles(files); !found.empty())
            messages.emplace(MessagesAhead::MessageFiles(found), MessagesAhead::Decoders(),
                             found.size() >= kWorkerMessages ? StartDecoders() : Workers());
        MessagesAhead* const outer =
            std::exchange(folderMessages_, messages ? &*messages : nullptr);
        bool going = true;
        for (std::size_t i = 0; going && i < files.size(); ++i) {
            going = !Interrupted();
            if (!going) break;
            going = File(files[i], last && i + 1 == files.size(), false);
            ++inputsDone_;
        }
        folderMessages_ = outer;
        return going;  // the folder itself is counted as its caller's input
    }

    // The run's decoding workers; null where decoding stays in threads.
    DecoderPool* Workers() { return decoders_ ? &*decoders_ : nullptr; }

    // Whether the run is given a mailbox file big enough for workers.
    static bool HasBigMailbox(const std::vector<InputFile>& inputs) {
        return std::any_of(inputs.begin(), inputs.end(), [](const InputFile& input) {
            std::error_code error;
            return input.kind == InputFile::Kind::Mailbox && input.path != "-" &&
                   std::filesystem::file_size(input.path, error) >= kWorkerMailboxBytes && !error;
        });
    }

    // The workers, started at the first need. They are forked only while
    // the run has no other thread (a thread's lock would stay held in the
    // copy); a dry run's reading ahead of files ends first when it has
    // given every file.
    DecoderPool* StartDecoders() {
        if (!decoders_) {
            if (readAhead_ && readAhead_->AllGiven()) readAhead_.reset();
            if (std::thread::hardware_concurrency() > 1 && !readAhead_ && !messagesAhead_ &&
                !folderMessages_)
                decoders_.emplace(MessagesAhead::Decoders());
        }
        return Workers();
    }

    // A file of a Maildir is a message whatever its name. One the run was
    // given comes read and decoded ahead.
    bool MaildirMessage(const std::string& file, bool last, bool listed) {
        MessagesAhead::Mail message;
        MessagesAhead* ahead = folderMessages_;
        if (listed) ahead = messagesAhead_ ? &*messagesAhead_ : nullptr;
        try {
            if (ahead) {
                message = ahead->Next().value();
                if (message.readError) std::rethrow_exception(message.readError);
            } else {
                message.text = ReadFileBytes(std::filesystem::path(file));
            }
        } catch (const std::exception& e) {
            return Refuse(file, ErrorReason(e));
        }
        return MessageMail(message, file, last);
    }

    // A mail whose text was decoded ahead goes to the analysis as it is.
    bool MessageMail(MessagesAhead::Mail& mail, const std::string& label, bool last) {
        MailInput input{MailInput::Kind::Message, label, mail.text};
        if (mail.decoded)
            input.readAhead = [&mail] {
                if (mail.error) std::rethrow_exception(mail.error);
                return std::move(mail.text);
            };
        return Mail(input, last);
    }

    // A file read as the window opens it; a mailbox given so is refused. A
    // dry run has it read ahead; a save reads it here, when it is small.
    bool TextFile(const std::string& file, bool last, bool listed) {
        const std::filesystem::path path(file);
        ReadAhead::Read read = !listed || (!readAhead_ && options_.save) ? ReadAhead::ReadNow(path)
                               : readAhead_                              ? readAhead_->Next()
                                                                         : ReadAhead::Read{};
        // A name given is tested for a folder only when it cannot be read
        // as a file: the run pays no test for each of many files.
        if ((!read.done || read.error) && IsFolder(file)) return Folder(file, last);
        const bool checked = !IsMessageFile(path);
        if (checked &&
            (read.done ? !read.error && LooksLikeMailbox(read.text) : FileLooksLikeMailbox(path)))
            return Refuse(file, LooksLikeMailboxReason(file));
        if (!read.done) return Mail({MailInput::Kind::File, file}, last);
        return Mail({MailInput::Kind::File,
                     file,
                     {},
                     [&read] {
                         if (read.error) std::rethrow_exception(read.error);
                         return std::move(read.text);
                     }},
                    last);
    }

    // The reports of a group of saves, in order; each is counted, also
    // after standard output failed.
    bool Write(const std::vector<Report>& reports) {
        bool written = true;
        for (const Report& report : reports) written = Write(report) && written;
        return written;
    }

    // Once standard output has failed, a report is only counted, and a
    // failure told on standard error.
    bool Write(const Report& report) {
        const bool failure = IsFailure(report, options_.save);
        summary_.Count(report, failure);
        if (failure) {
            failed_ = true;
            progress_.Clear();
            err_ << "scrivette-cli: " << TsvField(report.file) << ": "
                 << TsvField(report.reason.value_or(report.status)) << "\n";
        }
        if (!options_.json && report.lost.value_or(0) + report.approximated.value_or(0) > 0) {
            progress_.Clear();
            err_ << "scrivette-cli: " << TsvField(report.file) << ": "
                 << cp932::ToUtf8(texts::cli::kLossWarning) << *report.lost
                 << cp932::ToUtf8(texts::cli::kLossLost) << *report.approximated
                 << cp932::ToUtf8(texts::cli::kLossApproximated) << "\n";
        }
        if (outputError_) return false;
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
        if (flush) {
            errno = 0;
            out_.flush();
        }
        if (out_) return true;
        if (!outputError_) {
            outputError_ = true;
            progress_.Clear();
            err_ << "scrivette-cli: " << OutputReason(errno) << "\n";
        }
        return false;
    }

    // The Maildir files the run was given, in order.
    static std::vector<std::string_view> MessageFiles(const std::vector<InputFile>& inputs) {
        std::vector<std::string_view> files;
        for (const InputFile& input : inputs)
            if (input.kind == InputFile::Kind::Message) files.emplace_back(input.path);
        return files;
    }

    static std::vector<std::string_view> FilesToRead(const std::vector<InputFile>& inputs) {
        std::vector<std::string_view> read;
        read.reserve(inputs.size());
        for (const InputFile& input : inputs)
            if (input.kind == InputFile::Kind::Text) read.emplace_back(input.path);
        return read;
    }

    const Options& options_;
    MailArchive archive_;
    std::optional<DecoderPool> decoders_;         // runs that read a mailbox or Maildir files
    std::optional<MessagesAhead> messagesAhead_;  // the Maildir files given, read ahead
    MessagesAhead* folderMessages_ = nullptr;     // those of the folder being read
    std::optional<ReadAhead> readAhead_;          // dry runs only
    std::size_t inputs_;
    std::istream& in_;
    std::ostream& out_;
    std::ostream& err_;
    Progress progress_;
    Summary summary_;
    std::string line_;  // the report line being written
    std::size_t mails_ = 0;
    std::size_t inputsDone_ = 0;
    std::uint64_t mailboxRead_ = 0;  // of the mailbox being read
    std::uint64_t mailboxSize_ = 0;
    int signal_ = 0;  // the signal that stopped the run
    bool failed_ = false;
    bool outputError_ = false;
};

// A save folder that names a folder but lacks its trailing "/": the mails
// would be saved beside it, their names starting with its name. Told once
// for each such folder.
void WarnOfFoldersWithoutSlash(const MainState& settings, std::ostream& err) {
    std::vector<std::string> told;
    for (const std::string* folder : {&settings.mailFolder, &settings.magazineFolder}) {
        if (folder->empty() || folder->back() == '/') continue;
        if (std::find(told.begin(), told.end(), *folder) != told.end()) continue;
        std::error_code error;
        try {
            if (!std::filesystem::is_directory(NativePath(*folder), error)) continue;
        } catch (const std::exception&) {  // a name the file system cannot hold
            continue;
        }
        told.push_back(*folder);
        err << "scrivette-cli: " << FolderWithoutSlashWarning(*folder) << "\n";
    }
}

std::string Utf8(std::string_view cp932Text) { return cp932::ToUtf8(cp932Text); }

// The word getopt_long refused: a long option as written (also one given
// a value it does not take), or the short option's letter.
std::string UnknownOption(std::string_view word, int letter) {
    if (word.starts_with("--"))
        return Utf8(texts::cli::kUnknownOption) + std::string(word.substr(0, word.find('=')));
    return Utf8(texts::cli::kUnknownOption) + "-" + static_cast<char>(letter);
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
            case kFilesFrom:
                options.filesFrom = optarg;
                break;
            case '0':
                options.nul = true;
                break;
            case 'q':
                options.quiet = true;
                break;
            case ':':
                error = WithQuotedName(Utf8(texts::cli::kNeedsFileName),
                                       optopt == kFilesFrom ? "--files-from" : "--ini");
                return std::nullopt;
            default:
                error = UnknownOption(argv[optind - 1], optopt);
                return std::nullopt;
        }
    }
    for (int i = optind; i < argc; ++i) options.files.emplace_back(argv[i]);
    if (options.help || options.version || options.settingsFile) return options;
    if (options.json && options.print)
        error = Utf8(texts::cli::kJsonAndPrint);
    else if (options.summaryJson && !options.json)
        error = Utf8(texts::cli::kSummaryNeedsJson);
    else if (options.nul && !options.filesFrom)
        error = Utf8(texts::cli::kNullNeedsList);
    else if (options.files.empty() && !options.filesFrom)
        error = Utf8(texts::cli::kNoFileGiven);
    else if (options.filesFrom == "-" &&
             std::find(options.files.begin(), options.files.end(), "-") != options.files.end())
        error = Utf8(texts::cli::kStandardInputTwice);
    if (!error.empty()) return std::nullopt;
    return options;
}

int Run(const Options& options, std::istream& in, std::ostream& out, std::ostream& err) {
    const InterruptWatch watch;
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
    WarnOfFoldersWithoutSlash(settings, err);
    std::vector<std::string> names = options.files;
    if (options.filesFrom) {
        try {
            const std::string list = *options.filesFrom == "-"
                                         ? std::string(std::istreambuf_iterator<char>(in), {})
                                         : ReadFileBytes(std::filesystem::path(*options.filesFrom));
            for (std::string& name : ParseNameList(list, options.nul))
                names.push_back(std::move(name));
        } catch (const std::exception& e) {
            err << "scrivette-cli: " << ErrorReason(e) << "\n";
            return kUsage;
        }
    }
    const std::vector<InputFile> inputs = NamedInputs(names, options.mbox);
    const std::filesystem::path module =
        options.module.empty() ? ProgramFolder() / kModuleFileName : options.module;
    Batch batch(options, settings, module, inputs, in, out, err);
    for (std::size_t i = 0; i < inputs.size(); ++i)
        if (batch.Interrupted() || !batch.Input(inputs[i], i + 1 == inputs.size())) break;
    return batch.Finish();
}

int Main(const std::vector<std::string>& args, std::istream& in, std::ostream& out,
         std::ostream& err, bool errTerminal) {
    if (IsLearnFrame(args)) return LearnFrameMain(args, out, err);
    std::string error;
    auto options = ParseArguments(args, error);
    if (!options) {
        err << "scrivette-cli: " << error << "\n" << kUsageText;
        return kUsage;
    }
    if (options->help) {
        out << kUsageText << "\n" << kHelpText;
        return out.flush() ? kOk : kFailed;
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
    options->progress = errTerminal && !options->quiet;
    return Run(*options, in, out, err);
}

}  // namespace scrivette::cli
