#include "analysis/Analysis.h"

#include <dlfcn.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <memory>
#include <optional>
#include <utility>

#include "analysis/DateLine.h"
#include "analysis/Texts.h"
#include "codec/Cp932.h"
#include "support/Checked.h"
#include "support/Errors.h"
#include "support/FileIO.h"
#include "support/FileNames.h"
#include "support/HugePages.h"
#include "support/LineBreaks.h"
#include "support/stru3.h"

namespace scrivette {

namespace {

// Marks the analysis as running for the guard's lifetime.
class BusyGuard {
public:
    explicit BusyGuard(bool& busy) : busy_(busy) { busy_ = true; }
    ~BusyGuard() { busy_ = false; }
    BusyGuard(const BusyGuard&) = delete;
    BusyGuard& operator=(const BusyGuard&) = delete;

private:
    bool& busy_;
};

// The conversion module, loaded for one conversion only. Always by a full
// path: a bare name would make the loader search its library path.
class Module {
public:
    explicit Module(const std::filesystem::path& file)
        : handle_(file.empty()
                      ? nullptr
                      : ::dlopen(std::filesystem::absolute(file).c_str(), RTLD_NOW | RTLD_LOCAL)) {}
    ~Module() {
        if (handle_) ::dlclose(handle_);
    }
    Module(const Module&) = delete;
    Module& operator=(const Module&) = delete;

    template <typename F>
    F* Entry(const char* name) const {
        return handle_ ? reinterpret_cast<F*>(::dlsym(handle_, name)) : nullptr;
    }

private:
    void* handle_;
};

using SetNkfOptionFn = void(int32_t);
using NkfConvertFn = void(char*, const char*);

}  // namespace

TMailAnalysis::TMailAnalysis(TMainState& state, WindowOps& window, std::filesystem::path module)
    : state_(state), window_(window), module_(std::move(module)) {}

// The input's text is split into the working lines only where it is needed
// as lines: the conversion takes it joined, and the joined form of the split
// text is the text with its breaks made CR LF, so the split and the join
// are left out for it.
void TMailAnalysis::InputText(std::string_view text) {
    if (busy_) return;
    window_.SetStatus(std::string(texts::kAnalyzing));
    std::string joined = JoinedText(text);
    window_.SetTitle(std::string(texts::kTitle));
    Analyze(std::move(joined));
}

void TMailAnalysis::InputFile(const std::filesystem::path& file) {
    if (busy_) return;
    window_.SetStatus(std::string(texts::kAnalyzing));
    // A file too big to convert is refused before it is read.
    std::string joined =
        JoinedText(ReadFileBytes(file, [](std::uintmax_t size) { ConvertBufferSize(size); }));
    const std::string name = cp932::FromUtf8(file.filename().native());
    window_.SetTitle(std::string(texts::kTitle) + " [" + name + "]");
    Analyze(std::move(joined));
}

void TMailAnalysis::AnalyzeText() {
    if (busy_) return;
    BusyGuard guard(busy_);
    RunAnalysis(std::nullopt);
}

void TMailAnalysis::Analyze(std::string joined) {
    state_.FWorkLines.Clear();  // the joined text stands for them
    BusyGuard guard(busy_);
    RunAnalysis(std::move(joined));
}

void TMailAnalysis::RunAnalysis(std::optional<std::string> input) {
    window_.Yield();
    ConvertText(input);
    if (state_.FHeaderDelete) RemoveWebMailFrame();
    CleanLines();
    try {
        FinishAnalysis();
    } catch (const std::exception&) {
        window_.SetStatus(std::string(texts::kFailed));
    }
    state_.FWorkLines.Clear();
}

// The indentation pass and the cut-and-trim pass. At most 254 leading
// spaces are ever removed.
void TMailAnalysis::CleanLines() {
    LineList& lines = state_.FWorkLines;
    int32_t column = 255;
    const std::size_t count = lines.Count();
    for (std::size_t i = 0; i < count; ++i) {
        if (lines[i].empty()) continue;
        if (column > 1) column = std::min(column, FindTextColumn(lines[i]));
        window_.Yield();
    }
    const auto indent = static_cast<std::size_t>(column - 1);
    for (std::size_t i = 0; i < count; ++i) {
        std::string_view line = lines[i];
        line.remove_prefix(std::min(indent, line.size()));
        std::size_t end = line.size();
        while (end > 0 && static_cast<unsigned char>(line[end - 1]) <= 0x20) --end;
        lines.Set(i, line.substr(0, end));  // a part of the line itself: no copy
        window_.Yield();
    }
}

// The steps whose errors the analysis reports itself.
void TMailAnalysis::FinishAnalysis() {
    LineList& lines = state_.FWorkLines;
    while (lines.At(0).empty()) lines.DeleteFirst();  // IndexError once none is left
    while (lines.At(lines.Count() - 1).empty()) lines.DeleteLast();
    window_.FillMemo(std::move(lines));
    lines.Clear();  // the memo holds the text from here on
    FindDateLine();
    if (state_.FAutoSave)
        SaveMemo();
    else
        window_.SetStatus(std::string());
}

int32_t TMailAnalysis::FindTextColumn(std::string_view line) {
    std::size_t i = 0;
    while (i < line.size() && line[i] == ' ') ++i;
    return CheckedAdd(CheckedNarrow<int32_t>(i), int32_t{1});
}

int32_t ConvertBufferSize(std::size_t textLength) {
    if (textLength > static_cast<std::size_t>(std::numeric_limits<int32_t>::max()))
        throw OverflowError("Integer overflow: " + std::to_string(textLength) + " * 2");
    return CheckedMul(static_cast<int32_t>(textLength), int32_t{2});
}

void TMailAnalysis::ConvertKanji() {
    std::optional<std::string> none;
    ConvertText(none);
}

// Converts the working lines, or the input's joined text when it has not
// been split yet, and leaves the result in the working lines. A missing
// module, or one without both entries, leaves the text as it is.
void TMailAnalysis::ConvertText(std::optional<std::string>& input) {
    const Module module(module_);
    auto* setOption = module.Entry<SetNkfOptionFn>("SetNkfOption");
    auto* convert = module.Entry<NkfConvertFn>("NkfConvert");
    if (!setOption || !convert) {
        if (input) state_.FWorkLines.SetText(*input);
        input.reset();
        return;
    }
    setOption(kNkfOption);

    std::string text = input ? std::move(*input) : state_.FWorkLines.Text();
    input.reset();
    const auto size = static_cast<std::size_t>(ConvertBufferSize(text.size()));
    state_.FWorkLines.Clear();
    // Left uninitialised: only the pages the module writes are touched.
    std::unique_ptr<char[]> out(new char[size == 0 ? 1 : size]);
    AdviseHugePages(out.get(), size);
    convert(out.get(), text.c_str());
    text = std::string();
    const std::size_t length = ::strnlen(out.get(), size);
    state_.FWorkLines.AdoptText(std::move(out),
                                length);  // the lines stay where the module wrote them
}

namespace {

// The text as joining its lines would give it: every line followed by CR LF,
// nothing from the first NUL on. The usual text of a saved mail is that
// already, and is taken as it is.
bool IsJoined(std::string_view text) {
    return !std::memchr(text.data(), '\0', text.size()) && EndsEveryLineWithCrLf(text);
}

}  // namespace

std::string JoinedText(std::string&& text) {
    if (IsJoined(text)) return std::move(text);
    return JoinedText(std::string_view(text));
}

std::string JoinedText(std::string_view text) {
    if (IsJoined(text)) return std::string(text);
    if (const void* nul = std::memchr(text.data(), '\0', text.size()))
        text =
            text.substr(0, static_cast<std::size_t>(static_cast<const char*>(nul) - text.data()));
    std::string joined;
    joined.reserve(text.size() + 2);
    ForEachLine(text, [&joined](std::string_view line) {
        joined += line;
        joined += "\r\n";
    });
    return joined;
}

void TMailAnalysis::RemoveWebMailFrame() {
    FrameLines search;
    const std::size_t rows = state_.FServiceNames.Count();
    for (std::size_t i = 0; i < rows; ++i) {
        const int32_t h = StrToInt(state_.FHeaderLines.At(i));
        const int32_t f = StrToInt(state_.FFooterLines.At(i));
        if (static_cast<int64_t>(CheckedAdd(h, f)) >=
            static_cast<int64_t>(state_.FWorkLines.Count()))
            continue;
        search.clear();
        CollectFrameLines(h, f, search);
        const std::string_view service = state_.FServiceStrings.At(i);
        for (std::string_view line : search) {
            if (!Contains(line, service)) continue;
            DeleteFrameLines(h, f);
            return;
        }
    }
}

void TMailAnalysis::CollectFrameLines(int32_t h, int32_t f, FrameLines& search) const {
    const LineList& lines = state_.FWorkLines;
    const auto n = static_cast<int64_t>(lines.Count());
    auto line = [&](int64_t i) -> std::string_view {
        if (i < 0) throw IndexError("List index out of bounds (" + std::to_string(i) + ")");
        return lines.At(static_cast<std::size_t>(i));
    };
    for (int64_t i = 0; i < h; ++i) search.push_back(line(i));
    for (int64_t i = n - f; i < n; ++i) search.push_back(line(i));
}

void TMailAnalysis::DeleteFrameLines(int32_t h, int32_t f) {
    for (int32_t i = 0; i < h; ++i) state_.FWorkLines.DeleteFirst();
    for (int32_t i = 0; i < f; ++i) state_.FWorkLines.DeleteLast();
}

void TMailAnalysis::FindDateLine() {
    for (std::size_t i = 0; i < window_.MemoLineCount(); ++i) {
        const uint8_t kind = DateLineKind(window_.MemoLine(i));
        window_.Yield();
        if (kind == 0) continue;
        MakeOutputName(ParseMailDate(kind, window_.MemoLine(i)));
        return;
    }
}

std::string TMailAnalysis::ClassifyMail() {
    state_.FIsMailMag = false;
    int64_t n = state_.FLineLimit;
    const auto lineCount = static_cast<int64_t>(window_.MemoLineCount());
    if (n == 0 || lineCount < n) n = lineCount;
    for (int64_t i = 0; i < n; ++i) {
        const std::string line = window_.MemoLine(static_cast<std::size_t>(i));
        for (std::size_t j = 0; j < state_.FFindStrings.Count(); ++j) {
            if (!Contains(line, state_.FFindStrings[j])) continue;
            std::string header(state_.FFileHeaders.At(j));
            state_.FIsMailMag = state_.FMailMagFlags.At(j) == "true";
            return header;
        }
    }
    return {};
}

void TMailAnalysis::MakeOutputName(const TDate& date) {
    const std::string header = ClassifyMail();
    const std::string name = header + FormatDateTime(state_.FDateFormat, date);
    const std::string& folder = state_.FIsMailMag ? state_.FMailMagPath : state_.FDefaultPath;
    window_.SetOutputFile(FreeOutputName(folder, name, state_.FExtension,
                                         [](const std::string& path) { return FileExists(path); }));
}

namespace {

// A suffix byte must stand alone as a visible character: a control byte
// would hide in the name, and a lead byte would take the extension's "."
// as its trail byte.
bool IsSuffixByte(uint8_t byte) {
    if (byte < 0x20 || byte == 0x7F || IsLeadByte(byte)) return false;
    return cp932::ToUtf8Strict(std::string(1, static_cast<char>(byte))).has_value();
}

uint8_t NextSuffix(uint8_t suffix) {
    do suffix = CheckedAdd(suffix, uint8_t{1});
    while (!IsSuffixByte(suffix));
    return suffix;
}

}  // namespace

std::string FreeOutputName(std::string_view folder, std::string_view name, std::string_view ext,
                           const std::function<bool(const std::string&)>& exists) {
    const std::string base = std::string(folder) + std::string(name);
    if (!exists(base + std::string(ext))) return std::string(name);
    uint8_t suffix = 'A';
    while (exists(base + static_cast<char>(suffix) + std::string(ext))) suffix = NextSuffix(suffix);
    return std::string(name) + static_cast<char>(suffix);
}

void TMailAnalysis::MFSaveClick() {
    if (busy_) return;
    SaveMemo();
}

std::string SaveFileName(const TMainState& state, std::string_view name) {
    const std::string& folder = state.FIsMailMag ? state.FMailMagPath : state.FDefaultPath;
    std::string path = folder + std::string(name);
    if (ExtractFileName(name).find('.') == std::string::npos) path += state.FExtension;
    return path;
}

void TMailAnalysis::SaveMemo() {
    const std::string name = window_.OutputFile();
    if (name.empty()) {
        window_.SetStatus(std::string(texts::kNoFileName));
        return;
    }
    const std::string cp932Path = SaveFileName(state_, name);
    const std::filesystem::path path = NativePath(cp932Path);
    // The creation refuses a name taken meanwhile, so nothing is ever replaced.
    if (FileExists(cp932Path) || CreateNewFile(path, window_.MemoText()) == CreateResult::Exists) {
        window_.SetStatus(std::string(texts::kFileExists));
        return;
    }
    window_.SetStatus(std::string(texts::kSaved));
}

}  // namespace scrivette
