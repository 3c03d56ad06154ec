/*
 * Runs a read-ahead pipeline over one queue of slots guarded by mutex_. Split appends mails in
 * reading order, the Decode threads claim slots from the front on and may finish them out of
 * order, and Next gives away the front slot once it is ready, which keeps the order. Three
 * condition variables link them: room for Split, work for the decoders, ready mails for the
 * caller. With no threads, Next calls the source itself and the queue stays unused.
 */
#include "cli/MessagesAhead.h"

#include <algorithm>
#include <filesystem>
#include <string>
#include <system_error>
#include <utility>

#include "support/FileIO.h"

namespace scrivette::cli {

std::size_t MessagesAhead::Decoders() {
    // hardware_concurrency may return 0 when the number is unknown, which gives one decoder; 4
    // cores give 3, and 16 give 8.
    const std::size_t cores = std::thread::hardware_concurrency();
    return std::clamp<std::size_t>(cores > 1 ? cores - 1 : 1, 1, kMaxDecoders);
}

MessagesAhead::MessagesAhead(mail::MailboxReader& reader, std::size_t decoders, DecoderPool* pool)
    : MessagesAhead(
          [&reader]() -> std::optional<Mail> {
              std::optional<std::string> read = reader.Next();
              if (!read) return std::nullopt;
              Mail mail;
              mail.bytes = read->size();
              mail.text = std::move(*read);
              return mail;
          },
          decoders, pool) {}

MessagesAhead::Source MessagesAhead::MessageFiles(std::vector<std::string_view> files) {
    return [files = std::move(files), next = std::size_t{0}]() mutable -> std::optional<Mail> {
        if (next == files.size()) return std::nullopt;
        Mail mail;
        try {
            // next moves on before the read can throw, so a file that fails is passed over and not
            // tried again.
            mail.text = ReadFileBytes(std::filesystem::path(files[next++]));
            mail.bytes = mail.text.size();
        } catch (...) {
            mail.readError = std::current_exception();
        }
        return mail;
    };
}

MessagesAhead::MessagesAhead(Source next, std::size_t decoders, DecoderPool* pool)
    : next_(std::move(next)), pool_(pool) {
    if (decoders == 0) return;
    try {
        for (std::size_t i = 0; i < decoders; ++i) threads_.emplace_back([this, i] { Decode(i); });
        threads_.emplace_back([this] { Split(); });  // last: no mail is read unless all run
    } catch (const std::system_error&) {
        // Joins the threads that did start and empties threads_, which makes Next read by itself.
        // Split was not among them, so no mail has been taken from the source yet.
        Stop();
    }
}

MessagesAhead::~MessagesAhead() { Stop(); }

void MessagesAhead::Stop() {
    {
        // Set under the lock, or a thread that has just tested stop_ and not yet gone to sleep
        // would miss the notification.
        const std::lock_guard lock(mutex_);
        stop_ = true;
    }
    roomMade_.notify_all();
    mailRead_.notify_all();
    for (std::thread& thread : threads_)
        if (thread.joinable()) thread.join();
    threads_.clear();
}

// The first mail is ready, and so are kWakeMails, or all there are to be
// had before more is read.
bool MessagesAhead::EnoughReady() const {
    std::size_t ready = 0;
    while (ready < slots_.size() && ready < kWakeMails && slots_[ready].ready) ++ready;
    // Every queued mail is ready. With 3 of them the caller goes on only if the reading has ended
    // or Split waits for room; an empty queue is enough only at the end.
    if (ready == slots_.size()) return ended_ || (ready > 0 && splitWaits_);
    return ready == kWakeMails;
}

void MessagesAhead::Split() {
    for (bool end = false; !end;) {
        std::optional<Mail> mail;
        std::exception_ptr error;
        try {
            mail = next_();
        } catch (...) {
            error = std::current_exception();
        }
        end = !mail;
        std::unique_lock lock(mutex_);
        if (end) {
            ended_ = true;
            readError_ = error;
        } else {
            Slot& slot = slots_.emplace_back();
            slot.ready = mail->readError != nullptr;  // nothing to decode
            slot.mail = std::move(*mail);
            slotBytes_ += slot.mail.bytes;
        }
        if (end) {
            lock.unlock();
            mailRead_.notify_all();  // the decoders end once nothing is left
            mailReady_.notify_one();
            return;
        }
        // A busy decoder tests for work under the lock before it sleeps, so only idle ones need
        // waking.
        if (idleDecoders_ > 0) mailRead_.notify_one();
        if (Full()) {
            splitWaits_ = true;
            if (callerWaits_ && EnoughReady()) mailReady_.notify_one();
            // Stopped at 256 mails, Split sleeps until at most 128 are left and the bytes are down
            // to half their limit, so it is not woken for each mail taken.
            roomMade_.wait(lock, [this] { return stop_ || HalfTaken(); });
            splitWaits_ = false;
        }
        if (stop_) return;
    }
}

// Takes the mails no decoder has taken, up to a batch, and decodes them
// on its worker, or here when it has none or it fails.
void MessagesAhead::Decode(std::size_t decoder) {
    const bool worker = pool_ && decoder < pool_->Workers();
    std::vector<Slot*> batch;
    std::vector<std::string> messages;
    std::unique_lock lock(mutex_);
    for (;;) {
        ++idleDecoders_;
        mailRead_.wait(lock,
                       [this] { return stop_ || ended_ || toDecode_ < given_ + slots_.size(); });
        --idleDecoders_;
        if (stop_ || toDecode_ == given_ + slots_.size()) return;  // stopped, or all decoded
        // The slots stay where they are while they are decoded: only a ready
        // slot is taken, and adding slots moves none.
        batch.clear();
        messages.clear();
        std::size_t bytes = 0;
        while (toDecode_ < given_ + slots_.size() && batch.size() < (worker ? kBatch : 1) &&
               (batch.empty() || bytes < kBatchBytes)) {
            // toDecode_ and given_ both count from the first mail: with 10 given and toDecode_ at
            // 12, this is slot 2.
            Slot& slot = slots_[toDecode_++ - given_];
            if (slot.ready) continue;  // a mail that could not be read
            bytes += slot.mail.bytes;
            batch.push_back(&slot);
            messages.push_back(std::move(slot.mail.text));
        }
        if (batch.empty()) continue;
        lock.unlock();
        std::vector<DecoderPool::Decoded> decoded =
            DecoderPool::DecodeAnyway(pool_, decoder, messages);
        lock.lock();
        for (std::size_t i = 0; i < batch.size(); ++i) {
            Mail& mail = batch[i]->mail;
            // Swaps the raw size for the decoded one, as Next later subtracts text.size(): 3000
            // bytes decoded to 2000 take 1000 off.
            slotBytes_ = slotBytes_ - mail.bytes + decoded[i].text.size();
            mail.text = std::move(decoded[i].text);
            mail.error = decoded[i].error;
            mail.decoded = true;
            batch[i]->ready = true;
        }
        if (callerWaits_ && EnoughReady()) mailReady_.notify_one();
    }
}

std::optional<MessagesAhead::Mail> MessagesAhead::Next() {
    if (threads_.empty()) return next_();  // no thread: read here, decoded at the caller's turn
    std::unique_lock lock(mutex_);
    if (slots_.empty() || !slots_.front().ready) {
        callerWaits_ = true;
        mailReady_.wait(lock, [this] { return EnoughReady(); });
        callerWaits_ = false;
    }
    if (slots_.empty()) {
        // Cleared as it is thrown, so a further call returns nullopt.
        if (readError_) std::rethrow_exception(std::exchange(readError_, nullptr));
        return std::nullopt;
    }
    Mail mail = std::move(slots_.front().mail);
    slots_.pop_front();
    ++given_;
    slotBytes_ -= mail.text.size();
    const bool room = splitWaits_ && HalfTaken();
    lock.unlock();
    if (room) roomMade_.notify_one();
    return mail;
}

}  // namespace scrivette::cli
