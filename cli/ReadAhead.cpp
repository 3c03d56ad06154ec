#include "cli/ReadAhead.h"

#include <utility>

#include "analysis/Analysis.h"
#include "support/FileIO.h"

namespace scrivette::cli {

namespace {

// The file read as the analysis reads it, and refused for what it refuses
// before reading; a big file is not read here.
ReadAhead::Read ReadFile(const std::filesystem::path& file) {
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

}  // namespace

ReadAhead::ReadAhead(std::vector<std::string> files)
    : files_(std::move(files)), reader_([this] { Run(); }) {}

ReadAhead::~ReadAhead() {
    {
        const std::lock_guard lock(mutex_);
        stop_ = true;
    }
    changed_.notify_one();
    reader_.join();
}

void ReadAhead::Run() {
    for (const std::string& file : files_) {
        {
            std::unique_lock lock(mutex_);
            changed_.wait(lock, [this] { return stop_ || ready_.size() < kAhead; });
            if (stop_) return;
        }
        Read read = ReadFile(std::filesystem::path(file));
        const std::lock_guard lock(mutex_);
        ready_.push_back(std::move(read));
        if (ready_.size() == 1) changed_.notify_one();
    }
}

ReadAhead::Read ReadAhead::Next() {
    if (taken_ == files_.size()) return {};
    ++taken_;
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return !ready_.empty(); });
    Read read = std::move(ready_.front());
    ready_.pop_front();
    if (ready_.size() == kAhead / 2) changed_.notify_one();  // room for many more
    return read;
}

}  // namespace scrivette::cli
