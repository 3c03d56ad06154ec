#include "cli/ReadAhead.h"

#include <algorithm>
#include <optional>
#include <utility>

#include "analysis/Analysis.h"
#include "support/FileIO.h"

namespace scrivette::cli {

// The file read as the analysis reads it, and refused for what it refuses
// before reading; a big file is not read here.
ReadAhead::Read ReadAhead::ReadNow(const std::filesystem::path& file, bool decode) {
    ReadAhead::Read read;
    try {
        ReadableFile input(file);
        ConvertBufferSize(input.Size());
        if (input.Size() > kReadAheadFileBytes) return read;
        read.text = input.ReadAll(ReadRoom::ForCrLf);
        if (decode) read.text = FileText(file, std::move(read.text));
    } catch (...) {
        read.error = std::current_exception();
    }
    read.done = true;
    return read;
}

ReadAhead::ReadAhead(std::vector<std::string_view> files, DecoderPool* pool)
    : files_(std::move(files)),
      pool_(pool && pool->Workers() > 0 ? pool : nullptr),
      readerCount_(pool_ ? std::max(pool_->Workers(), kReaders) : kReaders),
      readerBytes_(kAheadBytes / readerCount_) {
    try {
        for (std::size_t first = 0; first < readerCount_; ++first) {
            auto& reader = *readers_.emplace_back(std::make_unique<Reader>());
            reader.thread = std::thread([this, &reader, first] { Run(reader, first); });
        }
    } catch (...) {  // the threads started so far are stopped before the error goes on
        Stop();
        throw;
    }
}

ReadAhead::~ReadAhead() { Stop(); }

void ReadAhead::Stop() {
    for (const auto& reader : readers_) {
        {
            const std::lock_guard lock(reader->mutex);
            reader->stop = true;
        }
        reader->changed.notify_one();
    }
    for (const auto& reader : readers_)
        if (reader->thread.joinable()) reader->thread.join();
}

// Reads every n-th file from first on, n the number of readers.
void ReadAhead::Run(Reader& reader, std::size_t first) {
    const std::size_t worker = first;
    for (std::size_t next = first; next < files_.size();) {
        {
            std::unique_lock lock(reader.mutex);
            reader.changed.wait(lock, [this, &reader] {
                return reader.stop ||
                       (reader.ready.size() < kAhead && reader.readyBytes < readerBytes_);
            });
            if (reader.stop) return;
        }
        std::vector<Read> reads = ReadBatch(next, worker);
        const std::lock_guard lock(reader.mutex);
        const bool wasEmpty = reader.ready.empty();
        for (Read& read : reads) {
            reader.readyBytes += read.text.capacity();
            reader.ready.push_back(std::move(read));
        }
        if (wasEmpty) reader.changed.notify_one();
    }
}

// The reader's next file, or with a worker its next kBatch files, their
// messages decoded by the worker (or here, when it fails). next moves on
// behind them.
std::vector<ReadAhead::Read> ReadAhead::ReadBatch(std::size_t& next, std::size_t worker) {
    const std::size_t step = readerCount_;
    std::vector<Read> reads;
    if (!pool_ || worker >= pool_->Workers()) {
        reads.push_back(ReadNow(std::filesystem::path(files_[next])));
        next += step;
        return reads;
    }
    std::vector<std::size_t> messageAt;  // the reads whose text is a message to decode
    std::vector<std::string> messages;
    for (; reads.size() < kBatch && next < files_.size(); next += step) {
        const std::filesystem::path file(files_[next]);
        const bool message = IsMessageFile(file);
        Read read = ReadNow(file, !message);
        if (message && read.done && !read.error) {
            messageAt.push_back(reads.size());
            messages.push_back(std::move(read.text));
        }
        reads.push_back(std::move(read));
    }
    if (messages.empty()) return reads;
    std::vector<DecoderPool::Decoded> decoded = DecoderPool::DecodeAnyway(pool_, worker, messages);
    for (std::size_t i = 0; i < messageAt.size(); ++i) {
        Read& read = reads[messageAt[i]];
        read.text = std::move(decoded[i].text);
        read.error = decoded[i].error;
    }
    return reads;
}

ReadAhead::Read ReadAhead::Next() {
    if (taken_ == files_.size()) return {};
    Reader& reader = *readers_[taken_ % readerCount_];
    ++taken_;
    if (reader.taken.empty()) {
        {
            std::unique_lock lock(reader.mutex);
            reader.changed.wait(lock, [&reader] { return !reader.ready.empty(); });
            reader.taken.swap(reader.ready);
            reader.readyBytes = 0;
        }
        reader.changed.notify_one();  // a reader that waits for room has it again
    }
    Read read = std::move(reader.taken.front());
    reader.taken.pop_front();
    return read;
}

}  // namespace scrivette::cli
