#pragma once
// The files of a dry run read on a second thread, in order, some way ahead of
// the mail being analysed: the system calls of the reading then overlap
// with the analysis. Only a run that writes nothing reads ahead, so a file
// is never read before a save of the same run could have made it.
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <exception>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace scrivette::cli {

// A file at most this big is read ahead; a bigger one is left to be read
// at its turn, so that reading ahead costs little memory.
inline constexpr std::uintmax_t kReadAheadFileBytes = 256 << 10;

class ReadAhead {
public:
    // What reading a file gave: its text as the analysis takes it
    // (FileText), the error that reading it raised, or nothing when it
    // is left to be read at its turn.
    struct Read {
        bool done = false;
        std::string text;
        std::exception_ptr error;
    };

    // files: every file the run reads, as given, in the order it analyses
    // them (a file's path is made on the reading thread).
    explicit ReadAhead(std::vector<std::string> files);
    // Stops reading; the file being read is finished first.
    ~ReadAhead();
    ReadAhead(const ReadAhead&) = delete;
    ReadAhead& operator=(const ReadAhead&) = delete;

    // The next file's read, waiting for it; called once per file, in order
    // (past the last file: nothing read).
    Read Next();

private:
    void Run();

    static constexpr std::size_t kAhead = 32;  // files read and not taken yet
    const std::vector<std::string> files_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<Read> ready_;
    std::size_t taken_ = 0;  // the consumer's own count
    bool stop_ = false;
    std::thread reader_;
};

}  // namespace scrivette::cli
