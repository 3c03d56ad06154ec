/*
 * Builds a one-line progress text and redraws it in place on a terminal stream. Update drops calls
 * that come too soon after the last drawing and hands the elapsed seconds to Line, which works
 * from its arguments alone. onScreen_ links drawing and erasing, so Clear writes its control
 * characters only when there is a line to remove.
 */
#include "cli/Progress.h"

#include <cmath>
#include <cstdio>
#include <ostream>
#include <utility>

#include "analysis/Texts.h"
#include "codec/Cp932.h"

namespace scrivette::cli {

namespace {

namespace text = texts::cli;

// "1:05", "12:00:00".
std::string Duration(double seconds) {
    // Rounding comes before the choice of form, so 3599.6 seconds becomes 3600 and gives 1:00:00,
    // not 60:00.
    const auto total = static_cast<long long>(std::lround(seconds));
    char buffer[32];
    if (total >= 3600)
        std::snprintf(buffer, sizeof buffer, "%lld:%02lld:%02lld", total / 3600, total / 60 % 60,
                      total % 60);
    else
        std::snprintf(buffer, sizeof buffer, "%lld:%02lld", total / 60, total % 60);
    return buffer;
}

std::string Megabytes(std::uint64_t bytes) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.1f", static_cast<double>(bytes) / (1 << 20));
    return buffer;
}

}  // namespace

Progress::Progress(std::ostream& terminal, bool shown, std::function<Clock::time_point()> now)
    : terminal_(terminal), shown_(shown), now_(std::move(now)) {
    if (!now_) now_ = [] { return Clock::now(); };
    // Counting the start as a drawing holds the first line back until kInterval has passed.
    if (shown_) start_ = drawn_ = now_();
}

std::string Progress::Line(std::size_t mails, std::size_t inputsDone, std::size_t inputs,
                           std::uint64_t mailboxRead, std::uint64_t mailboxSize, double seconds) {
    std::string line;
    double left = -1;  // unknown
    const double rate = seconds > 0 ? static_cast<double>(mails) / seconds : 0;
    if (mailboxSize > 0) {
        line = Megabytes(mailboxRead) + "/" + Megabytes(mailboxSize) + " MB, " +
               std::to_string(mails) + cp932::ToUtf8(text::kProgressMails);
        // Assumes the rest reads at the pace so far: 25 of 100 bytes in 10 seconds leaves 10 * 75
        // / 25 = 30 seconds. With several inputs one mailbox says nothing of the others, so no
        // time is given. The upper bound keeps the unsigned subtraction from wrapping.
        if (mailboxRead > 0 && mailboxRead <= mailboxSize && inputs <= 1)
            left = seconds * static_cast<double>(mailboxSize - mailboxRead) /
                   static_cast<double>(mailboxRead);
    } else {
        line = std::to_string(inputsDone) + "/" + std::to_string(inputs) +
               cp932::ToUtf8(text::kProgressMails);
        if (inputsDone > 0 && seconds > 0 && inputs >= inputsDone)
            left = static_cast<double>(inputs - inputsDone) * seconds /
                   static_cast<double>(inputsDone);
    }
    line += ", " + std::to_string(std::lround(rate)) + cp932::ToUtf8(text::kProgressRate);
    if (left >= 0) line += ", " + cp932::ToUtf8(text::kProgressLeft) + Duration(left);
    return line;
}

void Progress::Update(std::size_t mails, std::size_t inputsDone, std::size_t inputs,
                      std::uint64_t mailboxRead, std::uint64_t mailboxSize) {
    if (!shown_) return;
    const Clock::time_point now = now_();
    if (now - drawn_ < kInterval) return;
    drawn_ = now;
    const double seconds = std::chrono::duration<double>(now - start_).count();
    // The carriage return writes over the old line, and the escape sequence clears the tail a
    // longer one leaves.
    terminal_ << "\r" << Line(mails, inputsDone, inputs, mailboxRead, mailboxSize, seconds)
              << "\x1b[K" << std::flush;
    onScreen_ = true;
}

void Progress::Clear() {
    if (!onScreen_) return;
    terminal_ << "\r\x1b[K" << std::flush;
    onScreen_ = false;
}

}  // namespace scrivette::cli
