#pragma once
// The test kit's fault loop: an operation run again and again, each run with
// the next of its counted I/O calls failing (io_fault::FailNthCall), until a
// run no longer reaches the fault. Qt-free and free of either test
// framework: the loop gives back what went wrong, and the test reports it
// (EXPECT_TRUE(loop) << loop.problems, or QVERIFY2(loop, ...)).
#include <cerrno>
#include <string>
#include <utility>
#include <vector>

#include "support/FileIO.h"

namespace scrivette::test {

inline constexpr int kNoFault = -1;

// How the chosen call fails.
struct FaultKind {
    const char* name;
    int err;                 // the call's errno; 0: a write writes only part of its data
    int nextErr = kNoFault;  // the call after it fails too, with this errno
};

inline constexpr FaultKind kNoSpace{"ENOSPC", ENOSPC};
inline constexpr FaultKind kIoError{"EIO", EIO};
inline constexpr FaultKind kShortWrite{"short write", 0};
inline constexpr FaultKind kShortWriteThenNoSpace{"short write, then ENOSPC", 0, ENOSPC};

// One run of the loop, handed to its body. The body prepares what the
// operation needs, arms the fault, runs the operation, disarms the fault
// and then checks what the operation left behind: the checks' own I/O
// comes after the disarm and meets no fault.
class FaultRun {
public:
    FaultRun(const FaultKind& kind, int call) : kind_(kind), call_(call) {}

    const FaultKind& Kind() const { return kind_; }
    int Call() const { return call_; }
    // "EIO at call 3", for a trace.
    std::string Name() const {
        return std::string(kind_.name) + " at call " + std::to_string(call_);
    }

    // Plans the fault for the operation's call-th counted I/O call; faults
    // the body plans itself before it (callsBefore of them) come first.
    void Arm(int callsBefore = 0) {
        io_fault::FailNthCall(callsBefore + call_, kind_.err);
        if (kind_.nextErr != kNoFault)
            io_fault::FailNthCall(callsBefore + call_ + 1, kind_.nextErr);
        armed_ = true;
    }
    // Once the operation is over: notes whether it failed (raised or reported
    // an error) and clears every fault. True when the operation reached the
    // fault.
    bool Disarm(bool failed) {
        reached_ = !io_fault::Pending();
        io_fault::Reset();
        failed_ = failed;
        disarmed_ = true;
        return reached_;
    }

    bool Armed() const { return armed_; }
    bool Disarmed() const { return disarmed_; }
    bool Reached() const { return reached_; }
    bool Failed() const { return failed_; }

private:
    FaultKind kind_;
    int call_;
    bool armed_ = false;
    bool disarmed_ = false;
    bool reached_ = false;
    bool failed_ = false;
};

struct FaultLoopLimits {
    int maxCalls = 100;   // a kind still reaching its fault at this call fails the loop
    int minFailures = 0;  // the runs of each kind that must fail at the least
};

// What a loop found wrong; nothing when every kind ran to its end.
struct FaultLoopResult {
    std::string problems;  // one line for each
    explicit operator bool() const { return problems.empty(); }
};

// Calls body(FaultRun&) with each kind of fault at call 1, 2, … of the
// operation, until the operation succeeds without reaching the fault.
// Wrong, and told in the result: an operation that fails where no call
// failed, one that still reaches the fault at maxCalls, a body that never
// arms or never disarms its fault, and fewer failed runs than minFailures.
template <class TBody>
[[nodiscard]] FaultLoopResult RunFaultLoop(const std::vector<FaultKind>& kinds,
                                           FaultLoopLimits limits, TBody&& body) {
    FaultLoopResult result;
    const auto problem = [&result](const std::string& text) { result.problems += text + "\n"; };
    for (const FaultKind& kind : kinds) {
        int failures = 0;
        bool ended = false;
        for (int call = 1; call <= limits.maxCalls && !ended; ++call) {
            FaultRun run(kind, call);
            body(run);
            if (!run.Armed()) {
                io_fault::Reset();
                problem(run.Name() + ": the body never armed the fault");
                ended = true;
            } else if (!run.Disarmed()) {
                io_fault::Reset();
                problem(run.Name() + ": the body ended before it disarmed the fault");
                ended = true;
            } else if (!run.Reached()) {
                if (run.Failed()) problem(run.Name() + ": the operation failed, but no call did");
                ended = true;
            }
            failures += run.Failed();
        }
        if (!ended) {
            problem(std::string(kind.name) + ": the operation still reaches the fault at call " +
                    std::to_string(limits.maxCalls) + ", the loop's bound");
        }
        if (failures < limits.minFailures) {
            problem(std::string(kind.name) + ": " + std::to_string(failures) +
                    " runs failed, fewer than " + std::to_string(limits.minFailures));
        }
    }
    return result;
}

template <class TBody>
[[nodiscard]] FaultLoopResult RunFaultLoop(const std::vector<FaultKind>& kinds, TBody&& body) {
    return RunFaultLoop(kinds, FaultLoopLimits{}, std::forward<TBody>(body));
}

}  // namespace scrivette::test
