/*
 * Builds whole mails in memory from fixed Japanese and ASCII texts, put between frame lines and
 * converted to the coding asked for. GenerateMail strings pieces together with a generator that
 * starts alike at every call, then cuts the mail to size; GenerateCrLfBlockMail repeats one block
 * instead. Both count their size in converted bytes and convert the footer apart, so that it
 * closes the mail whole. BenchSettings has to agree with the frame texts written here.
 */
#include "MailGenerator.h"

#include <iconv.h>

#include <cerrno>
#include <cstdint>
#include <iterator>
#include <stdexcept>

namespace scrivette::bench {

std::string Iconv(std::string_view utf8, const char* to) {
    iconv_t cd = ::iconv_open(to, "UTF-8");
    if (cd == reinterpret_cast<iconv_t>(-1))
        throw std::runtime_error(std::string("iconv_open ") + to);
    // A first guess only, since escape sequences can make ISO-2022-JP longer than expected; the 16
    // also gives an empty text a buffer that doubling can enlarge.
    std::string out(utf8.size() * 2 + 16, '\0');
    char* in = const_cast<char*>(utf8.data());
    std::size_t inLeft = utf8.size();
    std::size_t used = 0;
    // One call of iconv; a full output buffer is doubled and the call repeated.
    auto convert = [&](bool flush) {
        for (;;) {
            char* dst = out.data() + used;
            std::size_t outLeft = out.size() - used;
            const std::size_t rc = flush ? ::iconv(cd, nullptr, nullptr, &dst, &outLeft)
                                         : ::iconv(cd, &in, &inLeft, &dst, &outLeft);
            // Counts what this call wrote even when it failed for lack of room. As iconv has also
            // moved in and inLeft on, the repeated call goes on where this one stopped.
            used = out.size() - outLeft;
            if (rc != static_cast<std::size_t>(-1)) return;
            // An error other than a full buffer, such as a character the coding lacks, cannot be
            // cured by more room; the descriptor is closed before the throw.
            if (errno != E2BIG) {
                ::iconv_close(cd);
                throw std::runtime_error(std::string("iconv to ") + to);
            }
            out.resize(out.size() * 2);
        }
    };
    convert(false);
    // A coding with shift states needs this last call: it writes the sequence that takes
    // ISO-2022-JP back to ASCII if the text ended in Japanese.
    convert(true);
    ::iconv_close(cd);
    out.resize(used);
    return out;
}

namespace {

// Two lines, as headerLines in BenchSettings says, with the service string in the first; a line
// added here must be counted there.
constexpr const char* kHeader =
    "WebMail | 受信箱 | 作成 | アドレス帳\n"
    "--------------------------------------------------\n";
constexpr const char* kFooter = "(c) WebMail サービス\n";
constexpr const char* kTop =
    "    Date: Mon, 5 Jan 1998 12:34:56 +0900\n"
    "    From: 山田太郎 <yamada@example.jp>\n"
    "    Subject: [ML] 週刊ニュース 第12号\n"
    "\n";

// The pieces a line of the body is made of; every one of them can be
// written in each coding.
constexpr const char* kJapanesePieces[] = {"こんにちは。",
                                           "今週の話題をお届けします。",
                                           "新しい機能について",
                                           "（詳細は後日）",
                                           "東京都千代田区の会場で",
                                           "10:00 から開催します。",
                                           "ご不明な点は",
                                           "事務局までお問い合わせください。",
                                           "先日の会議では、",
                                           "次回の予定が決まりました。",
                                           "参加費は無料です。",
                                           "資料を添付しました",
                                           "「お知らせ」",
                                           "・",
                                           "【重要】",
                                           "山田さん、",
                                           "よろしくお願いいたします。",
                                           "第３回",
                                           "ありがとうございました。"};
constexpr const char* kAsciiPieces[] = {"The quick brown fox",
                                        "jumps over the lazy dog.",
                                        "Please reply",
                                        "by the end of the week,",
                                        "thank you.",
                                        "See https://example.jp/news/12",
                                        "for details.",
                                        "Meeting at 10:00,",
                                        "room 4B.",
                                        "-- ",
                                        "Best regards,",
                                        "Taro Yamada",
                                        "unsubscribe: ml-request@example.jp"};

// A small fixed generator: the same mail at every run.
class Random {
public:
    // Gives 0 to bound - 1, so bound must not be 0. The state must start nonzero, because shifts
    // and XORs would keep a zero at zero for good.
    std::uint32_t Next(std::uint32_t bound) {
        state_ ^= state_ << 13;
        state_ ^= state_ >> 7;
        state_ ^= state_ << 17;
        return static_cast<std::uint32_t>(state_ % bound);
    }

private:
    std::uint64_t state_ = 0x9e3779b97f4a7c15u;
};

// One line of the body without its break: a common indentation of four
// spaces, now and then more or a quote mark, pieces up to a length of 10 to
// 76 bytes, and at times trailing blanks.
void AddBodyLine(std::string& mail, Random& random) {
    mail += "    ";
    static constexpr const char* kExtra[] = {"", "", "", "", "  ", "    ", "        ", "> "};
    // The bound 8 is the number of entries: half of them add nothing, three indent further and one
    // quotes.
    mail += kExtra[random.Next(8)];
    const bool japanese = random.Next(3) != 0;
    // Next(67) gives 0 to 66, hence 10 to 76. It is counted in UTF-8 after the indentation, and
    // the last piece may overrun it: with length 10, "こんにちは。" alone has 18 bytes and ends the
    // line.
    const std::size_t length = 10 + random.Next(67);
    const std::size_t start = mail.size();
    while (mail.size() - start < length) {
        if (japanese)
            mail += kJapanesePieces[random.Next(std::size(kJapanesePieces))];
        else {
            mail += kAsciiPieces[random.Next(std::size(kAsciiPieces))];
            // ASCII pieces need a blank between them, so an English line ends in one even when
            // kTrail adds nothing.
            mail += ' ';
        }
    }
    static constexpr const char* kTrail[] = {"", "", "", "", "", " ", "   ", "\t"};
    mail += kTrail[random.Next(8)];
}

std::string Utf8Body(std::size_t bytes) {
    std::string body;
    body.reserve(bytes + 128);
    // A new generator for each call makes a shorter body the beginning of a longer one, so mails
    // of different sizes and codings share their lines.
    Random random;
    while (body.size() < bytes) {
        if (random.Next(8) == 0)
            body += '\n';  // an empty line between paragraphs
        else {
            AddBodyLine(body, random);
            body += '\n';
        }
    }
    return body;
}

// Old benchmark block: one paragraph of CR LF lines, repeated.
constexpr const char* kCrLfBlock =
    "    こんにちは。今週の話題をお届けします。\r\n"
    "    The quick brown fox jumps over the lazy dog.   \r\n"
    "        ・新しい機能について（詳細は後日）\t\r\n"
    "    東京都千代田区の会場で 10:00 から開催します。\r\n"
    "\r\n"
    "    Please reply by the end of the week, thank you.\r\n";

// Expects bare LF breaks: a CR already there would be doubled, which is why kCrLfBlock, written
// with CR LF, does not pass through here.
std::string WithCrLf(std::string_view text) {
    std::string out;
    for (const char c : text) {
        if (c == '\n') out += '\r';
        out += c;
    }
    return out;
}

}  // namespace

std::string GenerateMail(std::size_t bytes, const Coding& coding) {
    // Made a little longer in UTF-8 than any coding needs, then cut after
    // the last whole line that fits (every coding is back in ASCII there).
    const std::string footer = Iconv(kFooter, coding.iconv);
    // Most Japanese characters take three bytes in UTF-8 and two in CP932, so half as much again
    // covers the loss: for 2000 bytes, 3000 of UTF-8 body still give about 2000.
    std::string mail =
        Iconv(std::string(kHeader) + kTop + Utf8Body(bytes + bytes / 2), coding.iconv);
    const std::size_t room = bytes > footer.size() ? bytes - footer.size() : 0;
    // Searching from room - 1 lets a break that is the last byte to fit count. With room 100 and
    // breaks at 79 and 120, the one at 79 is found and 80 bytes stay, break included.
    if (mail.size() > room) mail.resize(mail.rfind('\n', room - 1) + 1);
    mail += footer;
    return mail;
}

// Adds whole blocks while block and footer still fit, so the mail may fall short of the target by
// less than a block. With 300 bytes of frame and blocks of 200, a target of 1000 takes three
// blocks and gives 900.
std::string GenerateCrLfBlockMail(std::size_t bytes, const Coding& coding) {
    const std::string block = Iconv(kCrLfBlock, coding.iconv);
    std::string mail = Iconv(WithCrLf(kHeader), coding.iconv);
    mail += Iconv(WithCrLf(kTop), coding.iconv);
    const std::string footer = Iconv(WithCrLf(kFooter), coding.iconv);
    mail.reserve(bytes + block.size());
    while (mail.size() + block.size() + footer.size() <= bytes) mail += block;
    return mail + footer;
}

// Each list gets one entry, and the entries at the same place belong together as one row. The
// counts 2 and 1 are the lines of kHeader and kFooter, and "[ML]" stands in the subject in kTop.
void BenchSettings(MainState& state) {
    state.extension = ".TXT";
    state.dateFormat = "YYMMDD";
    state.lineLimit = 10;
    state.removeFrame = true;
    state.findStrings = {"[ML]"};
    state.fileHeaders = {"ML_"};
    state.magazineFlags = {"true"};
    state.serviceNames = {"web"};
    state.headerLines = {"2"};
    state.footerLines = {"1"};
    state.serviceStrings = {"WebMail"};
}

}  // namespace scrivette::bench
