#include "cli/DecoderPool.h"

#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <new>
#include <string_view>

#include "mail/Message.h"
#include "support/Errors.h"

namespace scrivette::cli {

namespace {

// The errors a message's decoding may raise, by the types the reports tell
// apart; another travels as an Error with its message.
enum class ErrorKind : std::uint8_t {
    kNone,
    kFile,
    kSizeLimit,
    kOverflow,
    kRange,
    kConvert,
    kIndex,
    kNoMemory,
    kOther,
};

ErrorKind KindOf(const std::exception& error) {
    if (dynamic_cast<const FileError*>(&error)) return ErrorKind::kFile;
    if (dynamic_cast<const SizeLimitError*>(&error)) return ErrorKind::kSizeLimit;
    if (dynamic_cast<const OverflowError*>(&error)) return ErrorKind::kOverflow;
    if (dynamic_cast<const RangeError*>(&error)) return ErrorKind::kRange;
    if (dynamic_cast<const ConvertError*>(&error)) return ErrorKind::kConvert;
    if (dynamic_cast<const IndexError*>(&error)) return ErrorKind::kIndex;
    if (dynamic_cast<const std::bad_alloc*>(&error)) return ErrorKind::kNoMemory;
    return ErrorKind::kOther;
}

std::exception_ptr ErrorOf(ErrorKind kind, const std::string& what) {
    switch (kind) {
        case ErrorKind::kNone:
            return nullptr;
        case ErrorKind::kFile:
            return std::make_exception_ptr(FileError(what));
        case ErrorKind::kSizeLimit:
            return std::make_exception_ptr(SizeLimitError(what));
        case ErrorKind::kOverflow:
            return std::make_exception_ptr(OverflowError(what));
        case ErrorKind::kRange:
            return std::make_exception_ptr(RangeError(what));
        case ErrorKind::kConvert:
            return std::make_exception_ptr(ConvertError(what));
        case ErrorKind::kIndex:
            return std::make_exception_ptr(IndexError(what));
        case ErrorKind::kNoMemory:
            return std::make_exception_ptr(std::bad_alloc());
        case ErrorKind::kOther:
            break;
    }
    return std::make_exception_ptr(Error(what));
}

// The whole buffer sent, or false (the peer gone: no SIGPIPE).
bool SendAll(int socket, const void* data, std::size_t size) {
    const auto* bytes = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t sent = ::send(socket, bytes, size, MSG_NOSIGNAL);
        if (sent < 0 && errno == EINTR) continue;
        if (sent <= 0) return false;
        bytes += sent;
        size -= static_cast<std::size_t>(sent);
    }
    return true;
}

// Exactly size bytes, or false at the end of the stream or an error.
bool ReceiveAll(int socket, void* data, std::size_t size) {
    auto* bytes = static_cast<char*>(data);
    while (size > 0) {
        const ssize_t got = ::recv(socket, bytes, size, 0);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return false;
        bytes += got;
        size -= static_cast<std::size_t>(got);
    }
    return true;
}

// The room a worker keeps between batches; what a big mail took is freed.
constexpr std::size_t kKeptBytes = 4 << 20;

// A frame: its size, then that many bytes. The sender builds a batch in
// one buffer and sends it at once, so the receiver is woken once for it.
void StartFrame(std::string& frame) { frame.assign(sizeof(std::uint64_t), '\0'); }

bool SendFrame(int socket, std::string& frame) {
    const std::uint64_t size = frame.size() - sizeof size;
    std::memcpy(frame.data(), &size, sizeof size);
    return SendAll(socket, frame.data(), frame.size());
}

bool ReceiveFrame(int socket, std::string& frame) {
    std::uint64_t size = 0;
    if (!ReceiveAll(socket, &size, sizeof size)) return false;
    frame.resize(size);
    return ReceiveAll(socket, frame.data(), frame.size());
}

void AppendText(std::string& frame, std::string_view text) {
    const std::uint64_t size = text.size();
    frame.append(reinterpret_cast<const char*>(&size), sizeof size);
    frame.append(text);
}

// The text at pos of a frame, pos moved behind it; nullopt when the frame
// ends before it does.
std::optional<std::string_view> TextAt(std::string_view frame, std::size_t& pos) {
    std::uint64_t size = 0;
    if (frame.size() - pos < sizeof size) return std::nullopt;
    std::memcpy(&size, frame.data() + pos, sizeof size);
    pos += sizeof size;
    if (frame.size() - pos < size) return std::nullopt;
    const std::string_view text = frame.substr(pos, size);
    pos += size;
    return text;
}

}  // namespace

DecoderPool::DecoderPool(std::size_t workers) {
    for (std::size_t i = 0; i < workers; ++i) {
        int ends[2];
        if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) break;
        const pid_t process = ::fork();
        if (process == 0) {
            ::close(ends[0]);
            for (const Worker& other : workers_) ::close(other.socket);
            Serve(ends[1]);
        }
        ::close(ends[1]);
        if (process < 0) {
            ::close(ends[0]);
            break;
        }
        workers_.push_back({ends[0], process, std::make_unique<std::mutex>()});
    }
}

DecoderPool::~DecoderPool() {
    for (Worker& worker : workers_) End(worker);
}

void DecoderPool::End(Worker& worker) {
    if (worker.socket < 0) return;
    ::close(worker.socket);  // the worker's end of the stream: it ends
    worker.socket = -1;
    while (::waitpid(worker.process, nullptr, 0) < 0 && errno == EINTR) {
    }
}

void DecoderPool::Serve(int socket) {
    // The run decides when to stop: a signal at the terminal reaches the
    // workers too, and they go on until the run closes their socket.
    std::signal(SIGINT, SIG_IGN);
    std::signal(SIGTERM, SIG_IGN);
    std::signal(SIGHUP, SIG_IGN);
    std::string batch;
    std::string answer;
    while (ReceiveFrame(socket, batch)) {
        StartFrame(answer);
        std::size_t pos = 0;
        while (pos < batch.size()) {
            const std::optional<std::string_view> message = TextAt(batch, pos);
            if (!message) ::_exit(1);
            ErrorKind kind = ErrorKind::kNone;
            std::string text;
            try {
                text = mail::MessageText(*message);
            } catch (const std::exception& e) {
                kind = KindOf(e);
                text = e.what();
            }
            answer += static_cast<char>(kind);
            AppendText(answer, text);
        }
        if (!SendFrame(socket, answer)) break;
        if (batch.capacity() > kKeptBytes) std::string().swap(batch);  // a big mail's room goes
        if (answer.capacity() > kKeptBytes) std::string().swap(answer);
    }
    ::_exit(0);  // nothing of the run's is flushed or destroyed here
}

std::optional<std::vector<DecoderPool::Decoded>> DecoderPool::Decode(
    std::size_t index, const std::vector<std::string>& messages) {
    Worker& worker = workers_.at(index);
    const std::lock_guard busy(*worker.busy);
    if (worker.socket < 0) return std::nullopt;
    // The worker reads the whole batch before it answers, so neither side
    // waits for the other to read while it writes.
    std::string frame;
    StartFrame(frame);
    for (const std::string& message : messages) AppendText(frame, message);
    if (!SendFrame(worker.socket, frame) || !ReceiveFrame(worker.socket, frame)) {
        End(worker);
        return std::nullopt;
    }
    std::vector<Decoded> decoded(messages.size());
    std::size_t pos = 0;
    for (Decoded& result : decoded) {
        const auto kind =
            pos < frame.size() ? static_cast<ErrorKind>(frame[pos++]) : ErrorKind::kNone;
        const std::optional<std::string_view> text = TextAt(frame, pos);
        if (!text) {  // an answer cut short: the worker is not to be trusted
            End(worker);
            return std::nullopt;
        }
        if (kind == ErrorKind::kNone)
            result.text = *text;
        else
            result.error = ErrorOf(kind, std::string(*text));
    }
    return decoded;
}

std::vector<DecoderPool::Decoded> DecoderPool::DecodeAnyway(
    DecoderPool* pool, std::size_t worker, const std::vector<std::string>& messages) {
    if (pool && worker < pool->Workers())
        if (std::optional<std::vector<Decoded>> decoded = pool->Decode(worker, messages))
            return std::move(*decoded);
    std::vector<Decoded> decoded(messages.size());
    for (std::size_t i = 0; i < messages.size(); ++i) {
        try {
            decoded[i].text = mail::MessageText(messages[i]);
        } catch (...) {
            decoded[i].error = std::current_exception();
        }
    }
    return decoded;
}

}  // namespace scrivette::cli
