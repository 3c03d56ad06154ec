#include "cli/Interrupt.h"

#include <signal.h>

#include <array>
#include <csignal>

namespace scrivette::cli {

namespace {

volatile std::sig_atomic_t noted = 0;

constexpr std::array<int, 3> kSignals = {SIGINT, SIGTERM, SIGPIPE};
std::array<struct sigaction, kSignals.size()> before{};

extern "C" void Note(int signal) { noted = signal; }

}  // namespace

InterruptWatch::InterruptWatch() {
    noted = 0;
    struct sigaction action {};
    sigemptyset(&action.sa_mask);
    for (std::size_t i = 0; i < kSignals.size(); ++i) {
        if (kSignals[i] == SIGPIPE) {
            action.sa_handler = SIG_IGN;
            action.sa_flags = 0;
        } else {
            action.sa_handler = Note;
            // Reads and writes go on; the handler is the default again once
            // it has run, so a second signal ends the process.
            action.sa_flags = SA_RESTART | SA_RESETHAND;
        }
        ::sigaction(kSignals[i], &action, &before[i]);
    }
}

InterruptWatch::~InterruptWatch() {
    for (std::size_t i = 0; i < kSignals.size(); ++i) ::sigaction(kSignals[i], &before[i], nullptr);
}

int InterruptWatch::Signal() { return noted; }

}  // namespace scrivette::cli
