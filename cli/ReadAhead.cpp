#include "cli/ReadAhead.h"

#include <utility>

#include "analysis/Analysis.h"
#include "support/FileIO.h"

namespace scrivette::cli {

// The file read as the analysis reads it, and refused for what it refuses
// before reading; a big file is not read here.
ReadAhead::Read ReadAhead::ReadNow(const std::filesystem::path& file) {
    ReadAhead::Read read;
    try {
        ReadableFile input(file);
        ConvertBufferSize(input.Size());
        if (input.Size() > kReadAheadFileBytes) return read;
        read.text = FileText(file, input.ReadAll(ReadRoom::ForCrLf));
    } catch (...) {
        read.error = std::current_exception();
    }
    read.done = true;
    return read;
}

ReadAhead::ReadAhead(std::vector<std::string_view> files) : files_(std::move(files)) {
    try {
        for (std::size_t first = 0; first < kReaders; ++first) {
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

// Reads every kReaders-th file from first on.
void ReadAhead::Run(Reader& reader, std::size_t first) {
    for (std::size_t i = first; i < files_.size(); i += kReaders) {
        {
            std::unique_lock lock(reader.mutex);
            reader.changed.wait(lock, [&reader] {
                return reader.stop ||
                       (reader.ready.size() < kAhead && reader.readyBytes < kAheadBytes);
            });
            if (reader.stop) return;
        }
        Read read = ReadNow(std::filesystem::path(files_[i]));
        const std::lock_guard lock(reader.mutex);
        reader.readyBytes += read.text.capacity();
        reader.ready.push_back(std::move(read));
        if (reader.ready.size() == 1) reader.changed.notify_one();
    }
}

ReadAhead::Read ReadAhead::Next() {
    if (taken_ == files_.size()) return {};
    Reader& reader = *readers_[taken_ % kReaders];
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
