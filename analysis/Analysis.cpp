#include "analysis/Analysis.h"

#include <algorithm>
#include <bit>
#include <cctype>
#include <chrono>
#include <cstring>
#include <future>
#include <limits>
#include <memory>
#include <optional>
#include <utility>

#include "analysis/ConversionModule.h"
#include "analysis/DateLine.h"
#include "analysis/Texts.h"
#include "codec/Cp932.h"
#include "mail/Message.h"
#include "support/Checked.h"
#include "support/ErrorText.h"
#include "support/Errors.h"
#include "support/FileIO.h"
#include "support/FileNames.h"
#include "support/HugePages.h"
#include "support/LineBreaks.h"
#include "support/Strings.h"
#include "support/Word.h"

namespace scrivette {

namespace {

// Marks the analysis as running for the guard's lifetime; guards nest.
class BusyGuard {
public:
    explicit BusyGuard(bool& busy) : busy_(busy), before_(std::exchange(busy, true)) {}
    ~BusyGuard() { busy_ = before_; }
    BusyGuard(const BusyGuard&) = delete;
    BusyGuard& operator=(const BusyGuard&) = delete;

private:
    bool& busy_;
    bool before_;
};

// A step over a buffer of this size takes longer than the window may stop.
constexpr std::size_t kBesideEventsBytes = 4 << 20;

// Runs a long step over a mail-sized buffer on a second thread while this
// one runs the window's events. Only while the analysis runs: the commands
// are held off then, so no event reaches what the step works on.
template <typename Step>
void RunBesideEvents(WindowOps& window, std::size_t bytes, Step step) {
    if (bytes < kBesideEventsBytes) {
        step();
        return;
    }
    std::future<void> done = std::async(std::launch::async, step);
    while (done.wait_for(std::chrono::milliseconds(2)) != std::future_status::ready) window.Yield();
    done.get();  // the step's error, if any
}

}  // namespace

MailAnalysis::MailAnalysis(MainState& state, WindowOps& window, std::filesystem::path module)
    : state_(state), window_(window), module_(std::move(module)) {}

void MailAnalysis::InputText(std::string_view text) {
    if (busy_) return;
    BusyGuard guard(busy_);
    window_.SetStatus(std::string(texts::kAnalyzing));
    std::string copy;
    RunBesideEvents(window_, text.size(), [&] { copy = std::string(text); });
    window_.SetTitle(std::string(texts::kTitle));
    fromMessage_ = false;
    Analyze(std::move(copy));
}

void MailAnalysis::InputText(const TextSource& read) {
    if (busy_) return;
    const BusyGuard reading(busy_);
    window_.SetStatus(std::string(texts::kAnalyzing));
    std::string text = read();
    window_.SetTitle(std::string(texts::kTitle));
    fromMessage_ = false;
    Analyze(std::move(text));
}

void MailAnalysis::InputMessage(std::string_view message) {
    InputMessageText([message] { return mail::MessageText(message); });
}

void MailAnalysis::InputMessageText(const TextSource& read) {
    if (busy_) return;
    BusyGuard guard(busy_);
    window_.SetStatus(std::string(texts::kAnalyzing));
    std::string text = read();
    window_.SetTitle(std::string(texts::kTitle));
    fromMessage_ = true;
    Analyze(std::move(text));
}

// The extension as path::extension() finds it (from the last dot of the
// file name, when that dot does not start it), taken without splitting the
// path, which a batch would pay for at every file.
bool IsMessageFile(const std::filesystem::path& file) {
    std::string_view name = file.native();
    name.remove_prefix(name.rfind('/') + 1);  // npos + 1: no folder
    const std::size_t dot = name.rfind('.');
    if (dot == std::string_view::npos || dot == 0) return false;
    const std::string_view ext = name.substr(dot);
    constexpr std::string_view kMessage = ".eml";
    return ext.size() == kMessage.size() &&
           std::equal(ext.begin(), ext.end(), kMessage.begin(), [](char a, char b) {
               return std::tolower(static_cast<unsigned char>(a)) == b;
           });
}

void MailAnalysis::InputPastedText(const TextSource& read, const cp932::LossCounts& encoding) {
    if (busy_) return;
    pasted_ = true;
    InputText([&] {
        std::string text = read();
        pasteLoss_ = LossOfText(encoding, text);
        return text;
    });
    pasted_ = false;
    pasteLoss_ = ConversionLoss{};
}

void MailAnalysis::InputPastedText(std::string_view text, const cp932::LossCounts& encoding) {
    InputPastedText([text] { return std::string(text); }, encoding);
}

void MailAnalysis::InputFile(const std::filesystem::path& file) { InputFile(file, {}); }

void MailAnalysis::InputFile(const std::filesystem::path& file, const TextSource& read) {
    if (busy_) return;
    BusyGuard guard(busy_);
    window_.SetStatus(std::string(texts::kAnalyzing));
    fromMessage_ = IsMessageFile(file);
    TextBytes text;
    if (read) {
        text = read();
    } else {
        ReadableFile input(file);
        ConvertBufferSize(input.Size());  // a file too big to convert is refused before it is read
        RunBesideEvents(window_, input.Size(),
                        [&] { text = FileText(file, input.MapOrRead(ReadRoom::ForCrLf)); });
    }
    const std::string name = cp932::FromUtf8(file.filename().native());
    window_.SetTitle(std::string(texts::kTitle) + " [" + name + "]");
    Analyze(std::move(text));
}

std::string FileText(const std::filesystem::path& file, std::string bytes) {
    if (IsMessageFile(file)) bytes = mail::MessageText(bytes);
    return bytes;
}

TextBytes FileText(const std::filesystem::path& file, TextBytes bytes) {
    if (!IsMessageFile(file)) return bytes;
    std::string text = mail::MessageText(bytes.View());
    bytes.CheckFile();
    return text;
}

void MailAnalysis::AnalyzeText() {
    if (busy_) return;
    BusyGuard guard(busy_);
    Analyze(state_.workLines.Text());
}

namespace {

// The outcomes the status line tells as a failure.
bool IsFailure(AnalysisOutcome outcome) {
    switch (outcome) {
        case AnalysisOutcome::kBlank:
        case AnalysisOutcome::kBadDate:
        case AnalysisOutcome::kSeriesFull:
        case AnalysisOutcome::kFailed:
            return true;
        case AnalysisOutcome::kNone:
        case AnalysisOutcome::kNamed:
        case AnalysisOutcome::kNoDateLine:
            return false;
    }
    return false;
}

}  // namespace

void MailAnalysis::Analyze(TextBytes text) {
    series_.reset();
    trace_ = AnalysisTrace{};
    saveError_ = nullptr;
    EndAs(AnalysisOutcome::kNone);
    window_.Yield();
    ConvertText(std::move(text));
    if (keepInputs_) KeepInput();
    if (state_.removeFrame) RemoveWebMailFrame();
    CleanLines();
    try {
        FinishAnalysis();
    } catch (const std::exception& e) {
        EndAs(AnalysisOutcome::kFailed, ErrorText(e));
    }
    if (IsFailure(outcome_)) window_.SetStatus(std::string(texts::kFailed));
    state_.workLines.Clear();
}

void MailAnalysis::EndAs(AnalysisOutcome outcome, std::string text) {
    outcome_ = outcome;
    outcomeText_ = std::move(text);
}

namespace {

// Mail lines start and end in runs of a few blanks of varied length, which
// a loop byte by byte keeps mispredicting: these look at eight bytes at
// once. The number of spaces the line starts with:
std::size_t LeadingSpaces(std::string_view line) {
    std::size_t i = 0;
    if constexpr (std::endian::native == std::endian::little) {
        for (; line.size() - i >= 8; i += 8) {
            // A byte of others is zero exactly where the line holds a space.
            const std::uint64_t others = Load8(line.data() + i) ^ 0x2020202020202020u;
            if (others != 0) return i + static_cast<std::size_t>(std::countr_zero(others)) / 8;
        }
    }
    while (i < line.size() && line[i] == ' ') ++i;
    return i;
}

// The line's size without the bytes of value 0x20 or less it ends with.
std::size_t SizeWithoutTrailingBlanks(std::string_view line) {
    std::size_t end = line.size();
    if constexpr (std::endian::native == std::endian::little) {
        for (; end >= 8; end -= 8) {
            // The high bit of a byte is set where it is above 0x20; no byte's
            // sum carries into the next.
            const std::uint64_t word = Load8(line.data() + end - 8);
            constexpr std::uint64_t kLow7 = 0x7f7f7f7f7f7f7f7fu;
            const std::uint64_t above =
                (((word & kLow7) + 0x5f5f5f5f5f5f5f5fu) | word) & 0x8080808080808080u;
            if (above != 0) return end - static_cast<std::size_t>(std::countl_zero(above)) / 8;
        }
    }
    while (end > 0 && static_cast<unsigned char>(line[end - 1]) <= 0x20) --end;
    return end;
}

}  // namespace

int32_t MailAnalysis::FindTextColumn(std::string_view line) {
    return CheckedAdd(CheckedNarrow<int32_t>(LeadingSpaces(line)), int32_t{1});
}

// The indentation pass and the cut-and-trim pass. At most 254 leading
// spaces are ever removed.
//
// The trailing blanks go in the first pass, which reads each line anyway:
// the indentation is spaces only, so cutting it after them leaves what
// cutting it first would, and the second pass then only moves the lines'
// starts, without reading the text again.
void MailAnalysis::CleanLines() {
    LineList& lines = state_.workLines;
    int32_t column = 255;
    const std::size_t count = lines.Count();
    for (std::size_t i = 0; i < count; ++i) {
        const std::string_view line = lines[i];
        if (line.empty()) continue;
        if (column > 1) column = std::min(column, FindTextColumn(line));
        lines.CutBack(i, SizeWithoutTrailingBlanks(line));
        window_.Yield();
    }
    const auto indent = static_cast<std::size_t>(column - 1);
    for (std::size_t i = 0; i < count; ++i) {
        lines.CutFront(i, indent);
        window_.Yield();
    }
}

// The steps whose errors the analysis reports itself. A mail of blank lines
// only leaves the memo as it was.
void MailAnalysis::FinishAnalysis() {
    LineList& lines = state_.workLines;
    while (!lines.Empty() && lines.At(0).empty()) {
        lines.DeleteFirst();
        loss_.DropFirstLines(1);
    }
    if (lines.Empty()) {
        EndAs(AnalysisOutcome::kBlank, std::string(texts::kBlankMail));
        return;
    }
    while (lines.At(lines.Count() - 1).empty()) lines.DeleteLast();
    // The last mail's name goes with its text: a mail that gets no name of
    // its own must not be saved under it.
    window_.SetOutputFile(std::string());
    window_.FillMemo(std::move(lines));
    lines = LineList();  // the memo holds the text from here on
    FindDateLine();
    if (IsFailure(outcome_)) return;  // nothing is saved
    if (!state_.autoSave) {
        window_.SetStatus(std::string());
        return;
    }
    try {
        SaveMemo();
    } catch (...) {
        saveError_ = std::current_exception();
        throw;
    }
}

namespace {

// The number with a comma between each three digits.
std::string Grouped(std::size_t number) {
    std::string digits = std::to_string(number);
    for (std::size_t at = digits.size(); at > 3; at -= 3) digits.insert(at - 3, 1, ',');
    return digits;
}

}  // namespace

int32_t ConvertBufferSize(std::size_t textLength) {
    static_assert(kMaxConvertedBytes == std::numeric_limits<int32_t>::max() / 2);
    if (textLength > kMaxConvertedBytes) {
        std::string text(texts::kTooBigToConvert);
        text.replace(text.find("%s"), 2, Grouped(textLength));
        text.replace(text.find("%s"), 2, Grouped(kMaxConvertedBytes));
        throw SizeLimitError(text);
    }
    return CheckedMul(static_cast<int32_t>(textLength), int32_t{2});
}

void MailAnalysis::ConvertKanji() { ConvertText(state_.workLines.Text()); }

namespace {

// The joined size of a text without CR (as files and pastes have them): it
// grows by a byte at each LF, counted without going line by line. Nullopt
// for a text with a CR, and for the empty text.
std::optional<std::size_t> LfTextJoinedSize(std::string_view text) {
    if (text.empty() || std::memchr(text.data(), '\r', text.size())) return std::nullopt;
    return text.size() + CountLineFeeds(text) + (text.back() == '\n' ? 0 : 2);
}

// The size of the text joined: every line and CR LF, given what
// LfTextJoinedSize found. It equals the text's own size exactly when every
// line already ends with CR LF.
std::size_t JoinedSize(std::string_view text, std::optional<std::size_t> lfTextSize) {
    if (text.empty()) return 0;
    if (lfTextSize) return *lfTextSize;
    std::size_t size = 0;
    ForEachLine(text, [&size](std::string_view line) { size += line.size() + 2; });
    return size;
}

std::string Join(std::string_view text, std::size_t size) {
    std::string joined;
    joined.reserve(size);  // exactly: a text of LF lines grows by a byte a line
    AdviseHugePages(joined.data(), joined.capacity());
    ForEachLine(text, [&joined](std::string_view line) {
        joined.append(line);
        joined.append("\r\n", 2);
    });
    return joined;
}

// Joins a text of LF lines that has room for its joined size where it is.
void WidenInPlace(std::string& text, std::size_t size) {
    const std::size_t before = text.size();
    const bool open = text.back() != '\n';  // the last line has no break yet
    text.resize(size);
    WidenLineFeeds(text.data(), before, size - before - (open ? 2 : 0));
    if (open) text.replace(size - 2, 2, "\r\n");
}

}  // namespace

// The text as joining its lines would give it: every line followed by CR LF,
// nothing from the first NUL on. The usual text of a saved mail is that
// already, and is taken as it is.
std::string JoinedText(std::string&& text) {
    const std::string_view before = BeforeNul(text);
    const std::optional<std::size_t> lfTextSize = LfTextJoinedSize(before);
    const std::size_t size = JoinedSize(before, lfTextSize);
    if (before.size() == text.size() && size == text.size()) return std::move(text);
    if (before.size() == text.size() && lfTextSize && size <= text.capacity()) {
        WidenInPlace(text, size);
        return std::move(text);
    }
    std::string joined = Join(before, size);
    std::string().swap(text);
    return joined;
}

std::string JoinedText(std::string_view text) {
    text = BeforeNul(text);
    return Join(text, JoinedSize(text, LfTextJoinedSize(text)));
}

namespace {

// Whether the text goes to the module as it is: the module takes lines that
// end in LF alone, and the text has no CR (before its end, or its first NUL,
// where the module stops).
bool TakesUnjoined(IsNkfLineFeedSafeFn* lineFeedSafe, std::string_view text) {
    return lineFeedSafe && lineFeedSafe() != 0 && !std::memchr(text.data(), '\r', text.size());
}

// The text joined, as JoinedText gives it. A mapped text whose lines all
// end in CR LF already goes as it is, without a copy.
TextBytes Joined(TextBytes text) {
    if (text.Owned()) return JoinedText(std::move(text.String()));
    const std::string_view before = BeforeNul(text.View());
    const std::size_t size = JoinedSize(before, LfTextJoinedSize(before));
    if (before.size() == text.View().size() && size == before.size()) return text;
    std::string joined = Join(before, size);
    text.CheckFile();
    return joined;
}

// The output buffer's size for the text as the module gets it. The limit
// is that of the joined text, whichever form the module gets: ConvertText
// measures a text that could pass it joined before it converts.
std::size_t OutputSize(std::string_view text) {
    return static_cast<std::size_t>(ConvertBufferSize(text.size()));
}

}  // namespace

// Converts the text into the working lines. A missing module, or one
// without both entries, leaves the text as it is.
void MailAnalysis::ConvertText(TextBytes text) {
    loss_ = ConversionLoss{};
    std::optional<ConversionModule> loaded;  // for this conversion only, unless lent
    const ConversionModule& module = lentModule_ ? *lentModule_ : loaded.emplace(module_);
    auto* setOption = module.setOption;
    auto* convert = module.convert;
    if (!setOption || !convert) {
        state_.workLines.SetText(text.View());
        text.CheckFile();
        return;
    }
    setOption(kNkfOption);
    if (auto* setCharset = module.setCharset)
        setCharset(pasted_ ? "Shift_JIS" : fromMessage_ ? "UTF-8" : nullptr);
    auto* lineFeedSafe = module.lineFeedSafe;

    RunBesideEvents(window_, text.View().size(), [&] {
        // A text that could be too big once its lines end in CR LF (at most
        // twice its size and two bytes) is measured before anything is
        // copied or joined.
        if (const std::string_view before = BeforeNul(text.View());
            before.size() > (kMaxConvertedBytes - 2) / 2)
            ConvertBufferSize(JoinedSize(before, LfTextJoinedSize(before)));
        bool unjoined = TakesUnjoined(lineFeedSafe, text.View());
        if (!unjoined) text = Joined(std::move(text));
        for (;;) {
            const std::string_view input = text.View();
            const std::size_t size = OutputSize(input);
            state_.workLines.Clear();
            // Left uninitialised: only the pages the module writes are touched.
            std::unique_ptr<char[]> out(new char[size == 0 ? 1 : size]);
            // Huge pages only as far as the output usually reaches (about the
            // input's size): a huge page past its end would be all resident.
            AdviseHugePages(out.get(), input.size());
            convert(out.get(), text.CStr());
            text.CheckFile();
            // A CR the module wrote (a MIME word can hold one) would meet the
            // LF behind it as one break where the joined text has two.
            const char* const outEnd = out.get() + size;
            const char* stop = unjoined ? FindEitherByte(out.get(), outEnd, '\0', '\r') : out.get();
            if (unjoined && stop != outEnd && *stop == '\r') {
                unjoined = false;
                text = Joined(std::move(text));
                continue;
            }
            const std::size_t length = static_cast<std::size_t>(stop - out.get()) +
                                       ::strnlen(stop, static_cast<std::size_t>(outEnd - stop));
            text.Release();  // the input's buffer goes before the split
            loss_ = ReadConversionLoss(module.lossCounts, module.loss,
                                       std::string_view(out.get(), length), module.approximation);
            // The lines stay where the module wrote them, up to its NUL.
            state_.workLines.AdoptText(std::move(out), length);
            return;
        }
    });
    loss_.Add(pasteLoss_);
}

void MailAnalysis::KeepInput() {
    constexpr std::size_t kKeptLimit = 4 << 20;
    std::size_t bytes = 0;
    for (std::string_view line : state_.workLines) {
        bytes += line.size() + 2;
        if (bytes >= kKeptLimit) return;
    }
    if (recentInputs_.size() == 2) recentInputs_.erase(recentInputs_.begin());
    recentInputs_.push_back(state_.workLines);
}

void MailAnalysis::RemoveWebMailFrame() {
    FrameLines search;
    const std::size_t rows = state_.serviceNames.Count();
    for (std::size_t i = 0; i < rows; ++i) {
        const int32_t h = StrToInt(state_.headerLines.At(i));
        const int32_t f = StrToInt(state_.footerLines.At(i));
        if (static_cast<int64_t>(CheckedAdd(h, f)) >=
            static_cast<int64_t>(state_.workLines.Count()))
            continue;
        search.clear();
        CollectFrameLines(h, f, search);
        const std::string_view service = state_.serviceStrings.At(i);
        for (std::string_view line : search) {
            if (!Contains(line, service)) continue;
            DeleteFrameLines(h, f);
            trace_.frame = std::string(state_.serviceNames[i]);
            return;
        }
    }
}

void MailAnalysis::CollectFrameLines(int32_t h, int32_t f, FrameLines& search) const {
    const LineList& lines = state_.workLines;
    const auto n = static_cast<int64_t>(lines.Count());
    auto line = [&](int64_t i) -> std::string_view {
        if (i < 0) throw IndexError("List index out of bounds (" + std::to_string(i) + ")");
        return lines.At(static_cast<std::size_t>(i));
    };
    for (int64_t i = 0; i < h; ++i) search.push_back(line(i));
    for (int64_t i = n - f; i < n; ++i) search.push_back(line(i));
}

void MailAnalysis::DeleteFrameLines(int32_t h, int32_t f) {
    for (int32_t i = 0; i < h; ++i) state_.workLines.DeleteFirst();
    loss_.DropFirstLines(h);
    for (int32_t i = 0; i < f; ++i) state_.workLines.DeleteLast();
}

namespace {

// A line of a message's displayed fields ("Subject: ...").
bool IsDisplayedField(std::string_view line) {
    return std::any_of(mail::kDisplayedFields.begin(), mail::kDisplayedFields.end(),
                       [line](std::string_view name) {
                           return line.starts_with(name) &&
                                  line.substr(name.size()).starts_with(": ");
                       });
}

bool IsDateHeader(std::string_view line) {
    constexpr std::string_view kName = "date:";
    if (line.size() < kName.size()) return false;
    for (std::size_t i = 0; i < kName.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(line[i])) != kName[i]) return false;
    return true;
}

}  // namespace

// A message's Date: field is where its reader looks for the date: the
// search starts there, so that a From: or Subject: field above it (a name
// such as "Janet", a subject such as "Decision") does not win; a message
// without one is searched from its body on.
std::size_t MailAnalysis::DateSearchStart() const {
    if (!fromMessage_) return 0;
    std::string scratch;
    for (std::size_t i = 0; i < window_.MemoLineCount(); ++i) {
        const std::string_view line = window_.MemoLineView(i, scratch);
        if (line.empty()) return i;  // the end of the displayed fields
        if (IsDateHeader(line)) return i;
        if (!IsDisplayedField(line)) return 0;  // a message of body text only
    }
    return 0;
}

void MailAnalysis::FindDateLine() {
    std::string scratch;
    for (std::size_t i = DateSearchStart(); i < window_.MemoLineCount(); ++i) {
        const DateLineStyle kind = DateLineKind(window_.MemoLineView(i, scratch));
        window_.Yield();  // the memo may change here: its line is read again
        if (kind == DateLineStyle::kNone) continue;
        const std::string_view line = window_.MemoLineView(i, scratch);
        trace_.dateLine = i;
        CalendarDate date;
        try {
            date = ParseMailDate(kind, line);
        } catch (const Error&) {  // a part that is no number, or no day of the calendar
            EndAs(AnalysisOutcome::kBadDate, WithQuotedName(texts::kBadDate, line));
            return;
        }
        trace_.date = date;
        MakeOutputName(date);
        return;
    }
    EndAs(AnalysisOutcome::kNoDateLine, std::string(texts::kNoDateLine));
}

std::string MailAnalysis::ClassifyMail() {
    state_.isMailMagazine = false;
    trace_.ruleRow.reset();
    trace_.rule.clear();
    int64_t n = state_.lineLimit;
    const auto lineCount = static_cast<int64_t>(window_.MemoLineCount());
    if (n == 0 || lineCount < n) n = lineCount;
    std::string scratch;
    for (int64_t i = 0; i < n; ++i) {
        const std::string_view line = window_.MemoLineView(static_cast<std::size_t>(i), scratch);
        for (std::size_t j = 0; j < state_.findStrings.Count(); ++j) {
            if (!Contains(line, state_.findStrings[j])) continue;
            std::string header(state_.fileHeaders.At(j));
            trace_.ruleRow = j;
            trace_.rule = std::string(state_.findStrings[j]);
            trace_.ruleLine = static_cast<std::size_t>(i);
            trace_.ruleOffset = line.find(state_.findStrings[j]);
            state_.isMailMagazine = state_.magazineFlags.At(j) == "true";
            return header;
        }
    }
    return {};
}

namespace {

// Whether the part of a name keeps it in its folder and visible. No trail
// byte of a double-byte character is below 0x40, so the test runs byte by
// byte.
bool IsPlainNamePart(std::string_view part) {
    if (part.find("..") != std::string_view::npos) return false;
    return std::none_of(part.begin(), part.end(), [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return byte == '/' || byte < 0x20 || byte == 0x7F;
    });
}

// The value as it can be shown: a control byte as \xNN.
std::string Shown(std::string_view value) {
    std::string shown;
    for (const char c : value) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x20 && byte != 0x7F) {
            shown += c;
            continue;
        }
        constexpr char kHex[] = "0123456789ABCDEF";
        shown += "\\x";
        shown += kHex[byte >> 4];
        shown += kHex[byte & 0xF];
    }
    return shown;
}

}  // namespace

void CheckFileHeader(std::string_view header) {
    if (!IsPlainNamePart(header))
        throw FileError(WithQuotedName(texts::kUnsafeFileHeader, Shown(header)));
}

void CheckDateFormat(std::string_view pattern) {
    if (!IsPlainNamePart(FormatDateTime(pattern, CalendarDate{2001, 12, 31})))
        throw FileError(WithQuotedName(texts::kUnsafeDateFormat, Shown(pattern)));
}

void MailAnalysis::MakeOutputName(const CalendarDate& date) {
    const std::string header = ClassifyMail();
    CheckFileHeader(header);
    const std::string formatted = FormatDateTime(state_.dateFormat, date);
    if (!IsPlainNamePart(formatted))
        throw FileError(WithQuotedName(texts::kUnsafeDateFormat, Shown(state_.dateFormat)));
    const std::string name = header + formatted;
    const std::string& folder = SaveFolder(state_);
    NameSeries series{folder, name, state_.extension, {}};
    const auto fileTaken = [](const std::string& path) { return FileExists(path); };
    std::string chosen;
    try {
        chosen = nameChoice_ ? nameChoice_(series)
                             : FreeOutputName(folder, name, state_.extension,
                                              RecordingNameTest(fileTaken, series.taken));
    } catch (const OverflowError&) {  // the suffix walk stepped past its last byte
        EndAs(AnalysisOutcome::kSeriesFull, SeriesFullText(series));
        return;
    }
    window_.SetOutputFile(chosen);
    series_ = std::move(series);
    EndAs(AnalysisOutcome::kNamed);
}

namespace {

// A suffix byte must stand alone as a visible character: a control byte
// would hide in the name, and a lead byte would take the extension's "."
// as its trail byte. The characters Windows refuses in a name are skipped
// on every system, so an archive can be copied onto a FAT or NTFS disk.
bool IsSuffixByte(uint8_t byte) {
    if (byte < 0x20 || byte == 0x7F || IsLeadByte(byte)) return false;
    if (std::string_view("\\/:*?\"<>|").find(static_cast<char>(byte)) != std::string_view::npos)
        return false;
    return cp932::ToUtf8Strict(std::string(1, static_cast<char>(byte))).has_value();
}

uint8_t NextSuffix(uint8_t suffix) {
    do suffix = CheckedAdd(suffix, uint8_t{1});
    while (!IsSuffixByte(suffix));
    return suffix;
}

}  // namespace

SuffixPlace NextSuffixPlace(SuffixPlace place) { return place == 0 ? 'A' : NextSuffix(place); }

std::string SuffixedName(std::string_view name, SuffixPlace place) {
    std::string suffixed(name);
    if (place != 0) suffixed += static_cast<char>(place);
    return suffixed;
}

std::string FreeOutputName(std::string_view folder, std::string_view name, std::string_view ext,
                           const std::function<bool(const std::string&)>& exists) {
    SuffixPlace place = 0;
    return FreeOutputName(folder, name, ext, exists, place);
}

std::string FreeOutputName(std::string_view folder, std::string_view name, std::string_view ext,
                           const std::function<bool(const std::string&)>& exists,
                           SuffixPlace& place) {
    std::string path;
    path.reserve(folder.size() + name.size() + 1 + ext.size());  // room for a suffix: one string
    path.append(folder).append(name);
    if (place != 0) path += static_cast<char>(place);
    path.append(ext);
    const std::size_t suffixAt = folder.size() + name.size();
    while (exists(path)) {
        const bool hadSuffix = place != 0;
        place = NextSuffixPlace(place);
        if (hadSuffix)
            path[suffixAt] = static_cast<char>(place);
        else
            path.insert(suffixAt, 1, static_cast<char>(place));
    }
    return SuffixedName(name, place);
}

void MailAnalysis::SaveMail() {
    if (busy_) return;
    SaveMemo();
}

const std::string& SaveFolder(const MainState& state) {
    return state.isMailMagazine ? state.magazineFolder : state.mailFolder;
}

std::string SaveFileName(std::string_view folder, std::string_view name,
                         std::string_view extension) {
    std::string path;
    path.reserve(folder.size() + name.size() + extension.size());
    path.append(folder).append(name);
    if (ExtractFileName(name).find('.') == std::string::npos) path.append(extension);
    return path;
}

std::string SaveFileName(const MainState& state, std::string_view name) {
    return SaveFileName(SaveFolder(state), name, state.extension);
}

// The automatic save writes a big mail beside the window's events.
CreateResult MailAnalysis::Create(const std::filesystem::path& path, const std::string& text) {
    if (!busy_) return CreateNewFile(path, text);
    CreateResult result = CreateResult::Exists;
    RunBesideEvents(window_, text.size(), [&] { result = CreateNewFile(path, text); });
    return result;
}

void MailAnalysis::SaveMemo() {
    const std::string name = window_.OutputFile();
    if (name.empty()) {
        window_.SetStatus(std::string(texts::kNoFileName));
        return;
    }
    const std::string cp932Path = SaveFileName(state_, name);
    const std::filesystem::path path = NativePath(cp932Path);
    // The creation refuses a name taken meanwhile, so nothing is ever replaced.
    if (FileExists(cp932Path)) {
        window_.SetStatus(std::string(texts::kFileExists));
        return;
    }
    const std::string text = window_.MemoText();
    if (Create(path, text) == CreateResult::Exists) {
        window_.SetStatus(std::string(texts::kFileExists));
        return;
    }
    lastSave_ = SavedFile::Record(path, text);
    window_.SetStatus(std::string(texts::kSaved));
}

}  // namespace scrivette
