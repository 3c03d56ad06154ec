#pragma once
// Mails read and decoded on other threads, in order, some way ahead of the
// mail being analysed: the mails of a mailbox, or the message files of a
// Maildir. Decoding a message (its MIME parts, their charsets, HTML) takes
// most of such a run's time, and no mail's decoding depends on another's;
// the analysis and the naming stay on the caller's thread, in order.
//
// Reading ahead never reads what the run may write: a save creates new
// files only, and a mailbox, or a Maildir's files as listed, exist already.
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <exception>
#include <functional>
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
    // A mail: its text as mail::MessageText makes it, or the error making
    // it raised; or, where no thread decodes, the mail itself for the
    // caller to decode at its turn; or what reading it raised.
    struct Mail {
        std::size_t bytes = 0;  // the mail's size as read
        bool decoded = false;
        std::string text;  // decoded: the text; else the mail
        std::exception_ptr error;
        std::exception_ptr readError;  // the mail could not be read: no text
    };

    // The next mail as read (not decoded), nullopt after the last; what it
    // raises ends the reading. It runs on a thread of its own.
    using Source = std::function<std::optional<Mail>()>;

    // decoders: the threads that decode. With none, or when no thread can
    // be started, Next reads the mails itself and leaves the decoding to
    // the caller (a mailbox on standard input is read so: a reading thread
    // could wait for it for ever when the run stops). pool: its workers
    // decode in place of the decoding threads, one a thread (null: the
    // threads decode).
    MessagesAhead(Source next, std::size_t decoders = Decoders(), DecoderPool* pool = nullptr);
    // The mails of a mailbox, read on from where the reader stands; it
    // outlives this.
    MessagesAhead(mail::MailboxReader& reader, std::size_t decoders = Decoders(),
                  DecoderPool* pool = nullptr);
    // The message files, in order (each a message whatever its name): a
    // file that cannot be read comes with its readError. The names outlive
    // this.
    static Source MessageFiles(std::vector<std::string_view> files);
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

    Source next_;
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
