#pragma once
// The signals that end a run early. While a watch lives, SIGINT and SIGTERM
// are only noted, so the run stops between two mails and gives its account;
// a second one ends the process at once. SIGPIPE is ignored, so a closed
// standard output shows as a failed write (EPIPE) that the run reports.
namespace scrivette::cli {

class InterruptWatch {
public:
    InterruptWatch();
    // Puts back what the signals did before.
    ~InterruptWatch();
    InterruptWatch(const InterruptWatch&) = delete;
    InterruptWatch& operator=(const InterruptWatch&) = delete;

    // The signal noted since the watch began (0: none).
    static int Signal();
};

}  // namespace scrivette::cli
