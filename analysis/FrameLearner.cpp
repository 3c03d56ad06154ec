#include "analysis/FrameLearner.h"

#include <algorithm>
#include <vector>

#include "analysis/Analysis.h"
#include "analysis/DateLine.h"
#include "analysis/HeadlessWindow.h"
#include "analysis/Texts.h"
#include "support/ErrorText.h"
#include "support/Strings.h"

namespace scrivette {

namespace {

// The full-width digits ０ to ９ in CP932.
bool IsWideDigit(std::string_view s, std::size_t i) {
    return i + 1 < s.size() && static_cast<unsigned char>(s[i]) == 0x82 &&
           static_cast<unsigned char>(s[i + 1]) >= 0x4F &&
           static_cast<unsigned char>(s[i + 1]) <= 0x58;
}

// The line with every run of digits written as one 0x01 byte (which no
// line of a text holds where it matters: it is no printable character).
// An ASCII digit byte is never the trail byte of a double-byte character.
std::string DigitsMasked(std::string_view line) {
    std::string masked;
    masked.reserve(line.size());
    bool inDigits = false;
    for (std::size_t i = 0; i < line.size();) {
        std::size_t width = 1;
        bool digit = line[i] >= '0' && line[i] <= '9';
        if (!digit && IsWideDigit(line, i)) {
            digit = true;
            width = 2;
        } else if (IsLeadByte(static_cast<unsigned char>(line[i])) && i + 1 < line.size()) {
            width = 2;
        }
        if (digit) {
            if (!inDigits) masked += '\x01';
        } else {
            masked.append(line.substr(i, width));
        }
        inDigits = digit;
        i += width;
    }
    return masked;
}

// How two lines of a frame compare.
enum class LineMatch { kEqual, kDigits, kDifferent };

// A line with an e-mail address (a sender, a recipient) is the mail's
// even when both mails have it: two mails of one sender start alike.
bool HasAddress(std::string_view line) {
    const std::size_t at = line.find('@');
    if (at == std::string_view::npos || at == 0) return false;
    const std::size_t dot = line.find('.', at);
    return dot != std::string_view::npos && dot > at + 1;
}

LineMatch Compare(std::string_view a, std::string_view b) {
    if (HasAddress(a) || HasAddress(b)) return LineMatch::kDifferent;
    if (a == b) return LineMatch::kEqual;
    // A date line that changes is the mail's own: it never joins the frame.
    if (DateLineKind(a) != DateLineStyle::kNone || DateLineKind(b) != DateLineStyle::kNone)
        return LineMatch::kDifferent;
    return EqualButDigits(a, b) ? LineMatch::kDigits : LineMatch::kDifferent;
}

// The run of frame lines from one end: line(i) gives the i-th line from
// that end of each text. The run ends at its last equal line, so that a
// line of the mail that differs only in digits is not taken with it.
struct Run {
    int32_t lines = 0;
    int32_t varying = 0;
};

template <typename LineAt>
Run FrameRun(std::size_t limit, LineAt line) {
    Run run;
    int32_t varying = 0;
    for (std::size_t i = 0; i < limit; ++i) {
        const auto [a, b] = line(i);
        const LineMatch match = Compare(a, b);
        if (match == LineMatch::kDifferent) break;
        if (match == LineMatch::kDigits) {
            ++varying;
            continue;
        }
        run.lines = static_cast<int32_t>(i + 1);
        run.varying = varying;
    }
    return run;
}

std::string_view Trimmed(std::string_view s) {
    while (!s.empty() && static_cast<unsigned char>(s.front()) <= 0x20) s.remove_prefix(1);
    while (!s.empty() && static_cast<unsigned char>(s.back()) <= 0x20) s.remove_suffix(1);
    return s;
}

bool HasDigit(std::string_view s) {
    return std::any_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The pieces of a frame line that both pastes hold: the whole line when it
// is equal in both, else its parts between runs of digits.
struct Candidate {
    std::string text;
    std::size_t fromEdge;  // lines between it and the page's edge
};

void AddCandidates(std::string_view a, std::string_view b, std::size_t fromEdge,
                   std::vector<Candidate>& out) {
    if (a == b) {
        if (!Trimmed(a).empty()) out.push_back({std::string(Trimmed(a)), fromEdge});
        return;
    }
    const std::string masked = DigitsMasked(a);
    std::size_t start = 0;
    for (;;) {
        const std::size_t stop = masked.find('\x01', start);
        const std::string_view piece =
            Trimmed(std::string_view(masked).substr(start, stop - start));
        if (!piece.empty() && Contains(a, piece) && Contains(b, piece))
            out.push_back({std::string(piece), fromEdge});
        if (stop == std::string::npos) break;
        start = stop + 1;
    }
}

bool InAnyLine(const LineList& text, std::size_t begin, std::size_t end, std::string_view s) {
    for (std::size_t i = begin; i < end; ++i)
        if (Contains(text[i], s)) return true;
    return false;
}

// A name for the row: the service string, cut to at most 32 bytes on a
// character's boundary.
std::string ProposedName(std::string_view service) {
    constexpr std::size_t kMaxName = 32;
    std::size_t end = 0;
    while (end < service.size()) {
        const std::size_t width =
            IsLeadByte(static_cast<unsigned char>(service[end])) && end + 1 < service.size() ? 2
                                                                                             : 1;
        if (end + width > kMaxName) break;
        end += width;
    }
    return std::string(Trimmed(service.substr(0, end)));
}

std::string Replaced(std::string text, std::string_view mark, std::string_view by) {
    const std::size_t at = text.find(mark);
    if (at != std::string::npos) text.replace(at, mark.size(), by);
    return text;
}

// The lines left when the frame removal of an analysis runs on the text
// with the table's rows.
LineList AfterFrameRemoval(const LineList& text, const MainState& table) {
    MainState state;
    state.serviceNames = table.serviceNames;
    state.headerLines = table.headerLines;
    state.footerLines = table.footerLines;
    state.serviceStrings = table.serviceStrings;
    state.workLines = text;
    HeadlessWindow window;
    MailAnalysis analysis(state, window, {});
    analysis.RemoveWebMailFrame();
    return state.workLines;
}

MainState OneRow(int32_t headerLines, int32_t footerLines, std::string_view serviceString) {
    MainState row;
    row.serviceNames.Add("");
    row.headerLines.Add(std::to_string(headerLines));
    row.footerLines.Add(std::to_string(footerLines));
    row.serviceStrings.Add(serviceString);
    return row;
}

bool KeepsExactly(const LineList& text, const LineList& left, std::size_t begin, std::size_t end) {
    if (left.Count() != end - begin) return false;
    for (std::size_t i = begin; i < end; ++i)
        if (left[i - begin] != text[i]) return false;
    return true;
}

}  // namespace

bool EqualButDigits(std::string_view a, std::string_view b) {
    return DigitsMasked(a) == DigitsMasked(b);
}

std::optional<KeptLines> FrameRowKeeps(const LineList& text, int32_t headerLines,
                                       int32_t footerLines, std::string_view serviceString) {
    const LineList left = AfterFrameRemoval(text, OneRow(headerLines, footerLines, serviceString));
    if (left.Count() == text.Count()) return std::nullopt;
    const KeptLines kept{static_cast<std::size_t>(std::max(headerLines, 0)),
                         text.Count() - static_cast<std::size_t>(std::max(footerLines, 0))};
    if (!KeepsExactly(text, left, kept.begin, kept.end)) return std::nullopt;
    return kept;
}

FrameLearning LearnFrame(const LineList& first, const LineList& second, const MainState* table) {
    FrameLearning learning;
    if (first.Empty() || second.Empty()) {
        learning.message = std::string(texts::learn::kEmptyText);
        return learning;
    }
    if (first == second) {
        learning.message = std::string(texts::learn::kSameTexts);
        return learning;
    }
    const std::size_t na = first.Count();
    const std::size_t nb = second.Count();
    // At least one line of each text is left between header and footer.
    const std::size_t shorter = std::min(na, nb);
    const Run header = FrameRun(shorter - 1, [&](std::size_t i) {
        return std::pair{first[i], second[i]};
    });
    const Run footer =
        FrameRun(shorter - 1 - static_cast<std::size_t>(header.lines), [&](std::size_t i) {
            return std::pair{first[na - 1 - i], second[nb - 1 - i]};
        });
    if (header.lines + footer.lines == 0) {
        learning.message = std::string(texts::learn::kNoCommonFrame);
        return learning;
    }
    const auto h = static_cast<std::size_t>(header.lines);
    const auto f = static_cast<std::size_t>(footer.lines);
    std::vector<Candidate> candidates;
    for (std::size_t i = 0; i < h; ++i) AddCandidates(first[i], second[i], i, candidates);
    for (std::size_t i = 0; i < f; ++i)
        AddCandidates(first[na - 1 - i], second[nb - 1 - i], i, candidates);
    // The most distinctive first: without digits (a number may change on
    // the next page), then nearest the page's edge (where a service puts
    // its name and banner, farthest from the mail), then the longest.
    std::stable_sort(candidates.begin(), candidates.end(),
                     [](const Candidate& a, const Candidate& b) {
                         if (HasDigit(a.text) != HasDigit(b.text)) return !HasDigit(a.text);
                         if (a.fromEdge != b.fromEdge) return a.fromEdge < b.fromEdge;
                         return a.text.size() > b.text.size();
                     });
    for (const Candidate& entry : candidates) {
        const std::string& candidate = entry.text;
        if (InAnyLine(first, h, na - f, candidate) || InAnyLine(second, h, nb - f, candidate))
            continue;
        if (!FrameRowKeeps(first, header.lines, footer.lines, candidate) ||
            !FrameRowKeeps(second, header.lines, footer.lines, candidate))
            continue;
        FrameProposal row;
        row.serviceName = ProposedName(candidate);
        row.headerLines = header.lines;
        row.footerLines = footer.lines;
        row.serviceString = candidate;
        row.varyingHeaderLines = header.varying;
        row.varyingFooterLines = footer.varying;
        if (row.varyingHeaderLines + row.varyingFooterLines > 0)
            learning.message = Replaced(Replaced(std::string(texts::learn::kVaryingLines), "%h",
                                                 std::to_string(row.varyingHeaderLines)),
                                        "%f", std::to_string(row.varyingFooterLines));
        if (table) {
            for (std::size_t i = 0; i < table->serviceNames.Count() && !row.shadowedBy; ++i) {
                MainState earlier;
                earlier.serviceNames.Add(table->serviceNames[i]);
                earlier.headerLines.Add(table->headerLines.At(i));
                earlier.footerLines.Add(table->footerLines.At(i));
                earlier.serviceStrings.Add(table->serviceStrings.At(i));
                try {
                    if (AfterFrameRemoval(first, earlier).Count() != na ||
                        AfterFrameRemoval(second, earlier).Count() != nb)
                        row.shadowedBy = std::string(table->serviceNames[i]);
                } catch (const std::exception&) {  // a broken row stops every analysis anyway
                    row.shadowedBy = std::string(table->serviceNames[i]);
                }
            }
            if (row.shadowedBy) {
                if (!learning.message.empty()) learning.message += "\n";
                learning.message += WithQuotedName(texts::learn::kShadowed, *row.shadowedBy);
            }
        }
        learning.row = std::move(row);
        return learning;
    }
    learning.message = std::string(texts::learn::kNoServiceString);
    return learning;
}

LineList ConvertedLines(std::string_view text, const std::filesystem::path& module) {
    MainState state;
    state.workLines.SetText(text);
    HeadlessWindow window;
    MailAnalysis analysis(state, window, module);
    analysis.ConvertKanji();
    return state.workLines;
}

}  // namespace scrivette
