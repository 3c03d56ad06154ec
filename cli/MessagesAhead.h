#pragma once
// The mails of a mailbox split and decoded on other threads, in order, some
// way ahead of the mail being analysed. Decoding a message (its MIME parts,
// their charsets, HTML) takes most of a mailbox run's time, and no mail's
// decoding depends on another's; the analysis and the naming stay on the
// caller's thread, in the mailbox's order.
//
// Reading ahead never reads what the run may write: a save creates new
// files only, and the mailbox is a file that exists already.
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <exception>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "cli/DecoderPool.h"
#include "mail/MailboxReader.h"

namespace scrivette::cli {

class MessagesAhead {
public:
    // A mail of the mailbox: its text as mail::MessageText makes it, or the
    // error making it raised; or, where no thread decodes, the mail itself
    // for the caller to decode at its turn.
    struct Mail {
        std::size_t bytes = 0;  // the mail's size in the mailbox
        bool decoded = false;
        std::string text;  // decoded: the text; else the mail
        std::exception_ptr error;
    };

    // reader: read on from where it stands; it outlives this. decoders:
    // the threads that decode. With none, or when no thread can be
    // started, Next reads the mailbox itself and leaves the decoding to the
    // caller (a mailbox on standard input is read so: a reading thread
    // could wait for it for ever when the run stops).
    // pool: its workers decode in place of the decoding threads, one a
    // thread (null: the threads decode).
    MessagesAhead(mail::MailboxReader& reader, std::size_t decoders = Decoders(),
                  DecoderPool* pool = nullptr);
    // Stops reading and decoding; the mails being decoded are finished first.
    ~MessagesAhead();
    MessagesAhead(const MessagesAhead&) = delete;
    MessagesAhead& operator=(const MessagesAhead&) = delete;

    // The next mail, waiting for it; nullopt after the last. What reading
    // the mailbox raised is raised after the mails read before it.
    std::optional<Mail> Next();

    // The decoders for this machine: one less than it runs at once (the
    // analysis has the last), at least one, at most kMaxDecoders.
    static std::size_t Decoders();

private:
    // Beyond this many decoders the analysis is what the run waits for.
    static constexpr std::size_t kMaxDecoders = 8;
    // A decoder takes this many mails at once, at most kBatchBytes of them
    // (the first whole): a worker is asked once for them all.
    static constexpr std::size_t kBatch = 8;
    static constexpr std::size_t kBatchBytes = 1 << 20;
    // What is read ahead before the splitting waits: mails, and their bytes
    // (raw or decoded); the mail that passes the bytes is read whole. It
    // goes on once half of that is taken.
    static constexpr std::size_t kAhead = 256;
    static constexpr std::size_t kAheadBytes = 8 << 20;
    // A caller that had to wait is woken for this many mails at once, not
    // for each: a thread woken for every mail costs about as much as the
    // mail's analysis.
    static constexpr std::size_t kWakeMails = 32;

    struct Slot {
        Mail mail;
        bool ready = false;
    };

    void Split();
    void Decode(std::size_t decoder);
    void Stop();
    bool Full() const { return slots_.size() >= kAhead || slotBytes_ >= kAheadBytes; }
    bool HalfTaken() const { return slots_.size() <= kAhead / 2 && slotBytes_ <= kAheadBytes / 2; }
    bool EnoughReady() const;

    mail::MailboxReader& reader_;
    DecoderPool* pool_;
    std::mutex mutex_;
    std::condition_variable roomMade_;   // half taken: the splitting goes on
    std::condition_variable mailRead_;   // a mail to decode, or the end
    std::condition_variable mailReady_;  // EnoughReady
    std::deque<Slot> slots_;             // from the next mail to give on
    std::size_t slotBytes_ = 0;
    std::size_t given_ = 0;     // the mails given so far: the first slot's index
    std::size_t toDecode_ = 0;  // the first mail no decoder has taken
    std::size_t idleDecoders_ = 0;
    bool splitWaits_ = false;       // the splitting waits for room
    bool callerWaits_ = false;      // Next waits for EnoughReady
    bool ended_ = false;            // the reading has ended
    std::exception_ptr readError_;  // what ended it, if anything did
    bool stop_ = false;
    std::vector<std::thread> threads_;  // the decoders, then the splitting
};

}  // namespace scrivette::cli
