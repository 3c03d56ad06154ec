#pragma once
// The analysis of one mail and the save command, working on the main window
// state through the window operations. Qt-free.
#include <cstddef>
#include <cstdint>
#include <exception>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/ConversionLoss.h"
#include "analysis/NameSeries.h"
#include "analysis/SavedFile.h"
#include "analysis/WindowOps.h"
#include "settings/MainState.h"
#include "support/FileIO.h"
#include "support/Runtime.h"

namespace scrivette {

class ConversionModule;

// The conversion module's file name; it is loaded from the program's folder.
inline constexpr const char* kModuleFileName = "libnkf32.so";
// The option the conversion module is always given ("m").
inline constexpr int32_t kNkfOption = 109;

// What the last analysis of a mail came to. The window's status line tells
// every failure alike ("処理できませんでした"); the command-line front end
// tells each by its own text.
enum class AnalysisOutcome {
    kNone,        // no analysis has ended yet, or its input or an early step raised
    kNamed,       // the date line was found and a name proposed (it may be empty)
    kNoDateLine,  // no line of the memo is a date line: no name is proposed
    kBlank,       // the mail holds nothing but blanks: memo and name stay as they were
    kBadDate,     // the date line's date cannot be read, or is no day of the calendar
    kSeriesFull,  // the name and each of its suffixed forms are taken
    kFailed,      // another error of the late steps or of the automatic save
};

// Why the last analysis named its mail as it did, for the window to show
// and the command-line front end to report. Nothing of it is used by the
// analysis itself.
struct AnalysisTrace {
    std::optional<std::string> frame;     // service name of the web-mail frame removed
    std::optional<std::size_t> dateLine;  // memo line taken as the date line (0-based)
    std::optional<CalendarDate> date;     // the date read from it
    std::optional<std::size_t> ruleRow;   // row of the file-header table that matched
    std::string rule;                     // its find string
    std::size_t ruleLine = 0;             // memo line it stands in (0-based)
    std::size_t ruleOffset = 0;           // and the byte it starts at
};

class MailAnalysis {
public:
    // module: full path of the conversion module (need not exist).
    MailAnalysis(MainState& state, WindowOps& window, std::filesystem::path module);

    // The input sequence shared by paste, open and drop. Both are refused,
    // with nothing changed, while an analysis runs.
    // Paste: status "解析中", text split into the working lines, title
    // "Scrivette", analysis.
    void InputText(std::string_view text);
    // The same for a text read only once the status line says "解析中". The
    // reading may yield: the analysis counts as busy from its start.
    using TextSource = std::function<std::string()>;
    void InputText(const TextSource& read);
    // The window's paste: as InputText, for a text that is Shift_JIS already
    // (the module is told so, when it has the entry for it). encoding: what
    // the window's encoding of the paste lost, known once read has run;
    // reported with the conversion's losses.
    void InputPastedText(const TextSource& read, const cp932::LossCounts& encoding);
    void InputPastedText(std::string_view text, const cp932::LossCounts& encoding = {});
    // Open and drop: status "解析中", the file read as bytes (a FileError
    // leaves title and memo as they were), title "Scrivette [name]", analysis.
    // A file named *.eml is a mail message and is read as InputMessage does.
    void InputFile(const std::filesystem::path& file);
    // The same for a file a batch has read already: read gives its text as
    // FileText makes it, or raises what reading the file raised.
    void InputFile(const std::filesystem::path& file, const TextSource& read);
    // A mail message (RFC 5322), as a paste of the text a mail client shows
    // of it (mail/Message.h), converted from Unicode in one step; the date
    // line search starts at its Date: field, or at its body when it has none.
    void InputMessage(std::string_view message);
    // The same for a message whose text has been made already: read gives
    // it as mail::MessageText makes it, or raises what making it raised.
    void InputMessageText(const TextSource& read);

    // A module loaded already, used by every conversion in place of a load
    // of the module file (null: each conversion loads it). It must outlive
    // the analysis.
    void LendModule(const ConversionModule* module) { lentModule_ = module; }
    // The naming step's choice of the free name of a series, in place of
    // the suffix walk with the name test; it records in series.taken what
    // the series is to show.
    void SetNameChoice(NameChoice choose) { nameChoice_ = std::move(choose); }
    // The last analysis's name series (nullopt when it proposed no name).
    const std::optional<NameSeries>& Series() const { return series_; }
    // What the last analysis came to, and the text for a user that tells
    // it (CP932, naming the date line or the series where there is one;
    // empty for kNone and kNamed).
    AnalysisOutcome Outcome() const { return outcome_; }
    // Why the last analysis came to its name (or to none).
    const AnalysisTrace& Trace() const { return trace_; }
    // The window keeps the converted lines of its last two inputs, before
    // the frame removal, to learn a web-mail frame from (older first; a
    // text of 4 MB or more is not kept).
    void KeepInputs(bool keep) { keepInputs_ = keep; }
    const std::vector<LineList>& RecentInputs() const { return recentInputs_; }
    // The file the last save wrote, as it wrote it (nullopt before the first
    // save, when it could not be looked at, and once forgotten).
    const std::optional<SavedFile>& LastSave() const { return lastSave_; }
    void ForgetLastSave() { lastSave_.reset(); }
    const std::string& OutcomeText() const { return outcomeText_; }
    // The error the last analysis's automatic save raised (null when it
    // raised none): the window reports it as it reports a failed menu save.
    const std::exception_ptr& SaveError() const { return saveError_; }

    // True while an input or its analysis runs (they yield, so commands may
    // arrive). The one busy flag: the main window holds its commands off by it.
    bool Busy() const { return busy_; }
    // What the last conversion lost, for the window and the CLI to report.
    const ConversionLoss& LastLoss() const { return loss_; }

    void AnalyzeText();
    // The save command; refused while an analysis runs (the automatic save
    // at the end of an analysis is part of it).
    void SaveMail();

    // The steps, public for their tests. FindDateLine and MakeOutputName
    // set the outcome: a date line without a valid date, or a series
    // without a free name, ends the analysis failed and without a name,
    // and raises nothing.
    static int32_t FindTextColumn(std::string_view line);
    void ConvertKanji();
    void RemoveWebMailFrame();
    void FindDateLine();
    std::string ClassifyMail();
    void MakeOutputName(const CalendarDate& date);

    // The frame lines of a row: the first h and the last f working lines.
    using FrameLines = std::vector<std::string_view>;
    void CollectFrameLines(int32_t h, int32_t f, FrameLines& search) const;
    void DeleteFrameLines(int32_t h, int32_t f);

private:
    // The text as it came: the conversion joins it where the module needs
    // its lines to end in CR LF.
    void Analyze(TextBytes text);
    void ConvertText(TextBytes text);
    void CleanLines();
    void KeepInput();
    void FinishAnalysis();
    void SaveMemo();
    void EndAs(AnalysisOutcome outcome, std::string text = {});
    CreateResult Create(const std::filesystem::path& path, const std::string& text);
    std::size_t DateSearchStart() const;

    MainState& state_;
    WindowOps& window_;
    std::filesystem::path module_;
    const ConversionModule* lentModule_ = nullptr;
    bool busy_ = false;
    NameChoice nameChoice_;
    std::optional<NameSeries> series_;
    AnalysisOutcome outcome_ = AnalysisOutcome::kNone;
    std::string outcomeText_;
    AnalysisTrace trace_;
    bool keepInputs_ = false;
    std::vector<LineList> recentInputs_;
    std::optional<SavedFile> lastSave_;
    std::exception_ptr saveError_;
    bool fromMessage_ = false;  // the text is a mail message's: its Date: header decides
    bool pasted_ = false;       // the input is a paste, Shift_JIS already
    ConversionLoss pasteLoss_;  // what the window's encoding of it lost
    ConversionLoss loss_;
};

// True for a file the input reads as a mail message: its name ends in ".eml".
bool IsMessageFile(const std::filesystem::path& file);
// The text the input makes of a file's bytes (read with ReadRoom::ForCrLf,
// so that a join can widen it in place): for a mail message its text.
std::string FileText(const std::filesystem::path& file, std::string bytes);
// The same for bytes that may be the file's mapped ones.
TextBytes FileText(const std::filesystem::path& file, TextBytes bytes);

// The text as splitting it into lines and joining them again gives it: up to
// its first NUL, every line break made CR LF, a last line closed by one.
std::string JoinedText(std::string_view text);
std::string JoinedText(std::string&& text);  // reuses a text that is joined already

// The folder the last classification chose: the mail-magazine folder or the
// mail folder.
const std::string& SaveFolder(const MainState& state);
// Where a mail of that name is saved in the folder: the folder followed
// directly by the name, and the extension when the name has none (no dot
// behind its last separator). The name is not empty.
std::string SaveFileName(std::string_view folder, std::string_view name,
                         std::string_view extension);
// Where the save command puts it: in the folder of the last classification.
std::string SaveFileName(const MainState& state, std::string_view name);

// A file header or date pattern that would put a "/", "..", a NUL or
// another control byte into a name (which would then leave its folder, or
// hold a byte no one sees) raises a FileError naming the setting and its
// value. The date pattern is tried on one date: its separators are its own.
void CheckFileHeader(std::string_view header);
void CheckDateFormat(std::string_view pattern);

// The conversion's output buffer: twice the text's length, which must fit a
// 32-bit signed integer. A longer text raises a SizeLimitError that tells
// its size and the limit, kMaxConvertedBytes.
inline constexpr std::size_t kMaxConvertedBytes = 1073741823;
int32_t ConvertBufferSize(std::size_t textLength);

// The proposed name: name when folder + name + ext does not exist, else name
// followed by the first suffix byte from "A" upward whose file does not
// exist. The run takes only bytes that are a visible one-byte character
// (no control byte, no lead byte of a double-byte character) and that
// Windows allows in a name (no \ / : * ? " < > |): a series holds the name
// and 123 suffixed forms. Stepping past code 255 raises an OverflowError.
std::string FreeOutputName(std::string_view folder, std::string_view name, std::string_view ext,
                           const std::function<bool(const std::string&)>& exists);

// A name's place in its suffix run: 0 for the name itself, else its suffix
// byte. The place after a place (OverflowError past 255), and the name there.
using SuffixPlace = uint8_t;
SuffixPlace NextSuffixPlace(SuffixPlace place);
std::string SuffixedName(std::string_view name, SuffixPlace place);

// FreeOutputName resumed at place: the first free name at place or after
// it; place is left at that name's place. A batch that knows the earlier
// places are taken starts there instead of testing them again.
std::string FreeOutputName(std::string_view folder, std::string_view name, std::string_view ext,
                           const std::function<bool(const std::string&)>& exists,
                           SuffixPlace& place);

}  // namespace scrivette
