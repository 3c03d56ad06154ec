#pragma once
// Processes that make messages' texts (mail::MessageText) for a run, each
// on its own. GLib takes a lock of the whole process for each object GMime
// makes and frees, so threads of one process that decode at once wait for
// each other; processes do not.
//
// The workers are forked from the run: it starts them before it starts a
// thread, so that no lock is held in the copy a worker gets. A worker takes
// a batch of messages over a socket and sends back each text, or the error
// making it raised, in order; it ends when the run closes the socket.
#include <cstddef>
#include <exception>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace scrivette::cli {

class DecoderPool {
public:
    // What decoding a message gave.
    struct Decoded {
        std::string text;
        std::exception_ptr error;
    };

    // Starts as many workers as the system lets it, up to that number.
    explicit DecoderPool(std::size_t workers);
    // Ends the workers and waits for them.
    ~DecoderPool();
    DecoderPool(const DecoderPool&) = delete;
    DecoderPool& operator=(const DecoderPool&) = delete;

    std::size_t Workers() const { return workers_.size(); }
    // The worker's process id (for a test to end it).
    int Process(std::size_t worker) const { return workers_.at(worker).process; }

    // The messages decoded by that worker, in order; nullopt when the worker
    // has failed or gone (it is not asked again; the caller decodes them).
    // A worker takes one request at a time: a second thread waits.
    std::optional<std::vector<Decoded>> Decode(std::size_t worker,
                                               const std::vector<std::string>& messages);

    // The messages decoded by that worker, or here, in this thread, where
    // there is no pool, it has no such worker, or the worker fails.
    static std::vector<Decoded> DecodeAnyway(DecoderPool* pool, std::size_t worker,
                                             const std::vector<std::string>& messages);

private:
    struct Worker {
        int socket = -1;  // the run's end
        int process = -1;
        std::unique_ptr<std::mutex> busy = std::make_unique<std::mutex>();
    };

    // A worker's life: batches from the socket until it is closed.
    [[noreturn]] static void Serve(int socket);
    void End(Worker& worker);

    std::vector<Worker> workers_;
};

}  // namespace scrivette::cli
