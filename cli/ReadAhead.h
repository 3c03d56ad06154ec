#pragma once
// The files of a dry run read on other threads, in order, some way ahead of
// the mail being analysed: the system calls of the reading then overlap
// with the analysis. Only a run that writes nothing reads ahead, so a file
// is never read before a save of the same run could have made it.
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <exception>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "cli/DecoderPool.h"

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
    // them (a file's path is made on a reading thread); the strings outlive
    // the reading. Raises a std::system_error when no thread can be started.
    // pool: its workers decode the mail messages (*.eml) read, one a
    // reading thread, in place of the reading threads (null: they do).
    explicit ReadAhead(std::vector<std::string_view> files, DecoderPool* pool = nullptr);
    // Stops reading; the files being read are finished first.
    ~ReadAhead();
    ReadAhead(const ReadAhead&) = delete;
    ReadAhead& operator=(const ReadAhead&) = delete;

    // The next file's read, waiting for it; called once per file, in order
    // (past the last file: nothing read).
    Read Next();
    // Whether every file has been given: the reading threads have ended
    // or are ending.
    bool AllGiven() const { return taken_ == files_.size(); }
    // A file read at once, as the reading threads read it; without decode
    // a mail message's bytes are given as read.
    static Read ReadNow(const std::filesystem::path& file, bool decode = true);

private:
    // A small mail takes about as long to open and read as to analyse:
    // two threads read, each every other file, so the reading keeps ahead;
    // as many as the pool has workers where those decode messages.
    static constexpr std::size_t kReaders = 2;
    // A reader with a worker reads this many of its files before it has
    // their messages decoded, all in one request.
    static constexpr std::size_t kBatch = 8;
    // What a reader reads before it waits: the files it has ready, and their
    // bytes. The analysis takes all that is ready at once, so a reader is
    // woken once for many files, not for each.
    static constexpr std::size_t kAhead = 64;
    // The bytes all readers hold ready, shared out among them.
    static constexpr std::size_t kAheadBytes = 8 << 20;

    struct Reader {
        std::mutex mutex;
        std::condition_variable changed;  // ready filled, or emptied
        std::deque<Read> ready;
        std::size_t readyBytes = 0;
        bool stop = false;
        std::thread thread;
        std::deque<Read> taken;  // the consumer's own: taken from ready, not given yet
    };

    void Run(Reader& reader, std::size_t first);
    std::vector<Read> ReadBatch(std::size_t& next, std::size_t worker);
    void Stop();

    const std::vector<std::string_view> files_;  // the run's own strings
    DecoderPool* const pool_;
    const std::size_t readerCount_;
    const std::size_t readerBytes_;  // a reader's share of kAheadBytes
    std::vector<std::unique_ptr<Reader>> readers_;
    std::size_t taken_ = 0;  // the consumer's own count
};

}  // namespace scrivette::cli
