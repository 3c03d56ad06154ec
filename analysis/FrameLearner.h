#pragma once
// Learns a web-mail page's frame from two pastes of one service: the lines
// its pages put above and below every mail, and a text of its own that
// recognises it. Qt-free; the texts are CP932.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "settings/MainState.h"
#include "support/LineList.h"

namespace scrivette {

// A row of the web-mail table, as proposed for two pastes.
struct FrameProposal {
    std::string serviceName;    // a name the user may change
    int32_t headerLines = 0;    // the page's lines above the mail
    int32_t footerLines = 0;    // and below it
    std::string serviceString;  // in a frame line of both pastes, in no mail line
    // Frame lines that are not equal in both pastes but differ only in
    // their digits (a counter, a date): counted in the frame all the same.
    int32_t varyingHeaderLines = 0;
    int32_t varyingFooterLines = 0;
    // Set when a row of the table already tried before this one takes
    // either paste first: that row's service name.
    std::optional<std::string> shadowedBy;
};

// What learning came to: a row, or a Japanese text that says why none.
struct FrameLearning {
    std::optional<FrameProposal> row;
    std::string message;  // CP932; for a row, what the user should know of it
};

// The two texts as the frame removal counts their lines: after the kanji
// conversion, before any clean-up. The proposed row is checked with the
// real frame removal: alone, it removes exactly its frame from both texts.
// table: the web-mail table the row would join at its end (may be null).
FrameLearning LearnFrame(const LineList& first, const LineList& second,
                         const MainState* table = nullptr);

// The lines the row removes from the text, as the frame removal of an
// analysis with that row alone removes them: the first and last line
// numbers kept (0-based, end exclusive), or nullopt when the row does not
// recognise the text.
struct KeptLines {
    std::size_t begin = 0;
    std::size_t end = 0;
};
std::optional<KeptLines> FrameRowKeeps(const LineList& text, int32_t headerLines,
                                       int32_t footerLines, std::string_view serviceString);

// Two lines that are equal once each run of digits (ASCII or full-width)
// counts as one digit.
bool EqualButDigits(std::string_view a, std::string_view b);

// A text's lines as the frame removal of an analysis of it sees them: the
// text converted by the module (a missing module leaves it as it is).
LineList ConvertedLines(std::string_view text, const std::filesystem::path& module);

}  // namespace scrivette
