#pragma once
// The one-line progress display of a run on a terminal: mails done of the
// total (for a mailbox, its bytes read of its size, as its mails are not
// counted before they are read), mails a second and the time left. It is
// redrawn at most ten times a second and erased before anything else is
// written to the terminal.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <string>

namespace scrivette::cli {

class Progress {
public:
    using Clock = std::chrono::steady_clock;
    static constexpr Clock::duration kInterval = std::chrono::milliseconds(100);

    // shown false: nothing is ever written. now: the clock (tests).
    Progress(std::ostream& terminal, bool shown, std::function<Clock::time_point()> now = {});

    // After each mail: the mails done, the inputs done of all (a mailbox
    // counts as one input); in a mailbox, its bytes read of its size.
    void Update(std::size_t mails, std::size_t inputsDone, std::size_t inputs,
                std::uint64_t mailboxRead = 0, std::uint64_t mailboxSize = 0);
    // Erases the line, if one is shown; the next update draws it again.
    void Clear();

    // The line for the figures, without its control characters.
    static std::string Line(std::size_t mails, std::size_t inputsDone, std::size_t inputs,
                            std::uint64_t mailboxRead, std::uint64_t mailboxSize, double seconds);

private:
    std::ostream& terminal_;
    bool shown_;
    std::function<Clock::time_point()> now_;
    Clock::time_point start_;
    Clock::time_point drawn_;  // the last time the line was drawn
    bool onScreen_ = false;
};

}  // namespace scrivette::cli
