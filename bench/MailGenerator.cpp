#include "MailGenerator.h"

#include <iconv.h>

#include <cerrno>
#include <stdexcept>

namespace scrivette::bench {

std::string Iconv(std::string_view utf8, const char* to) {
    iconv_t cd = ::iconv_open(to, "UTF-8");
    if (cd == reinterpret_cast<iconv_t>(-1))
        throw std::runtime_error(std::string("iconv_open ") + to);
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
            used = out.size() - outLeft;
            if (rc != static_cast<std::size_t>(-1)) return;
            if (errno != E2BIG) {
                ::iconv_close(cd);
                throw std::runtime_error(std::string("iconv to ") + to);
            }
            out.resize(out.size() * 2);
        }
    };
    convert(false);
    convert(true);
    ::iconv_close(cd);
    out.resize(used);
    return out;
}

namespace {

constexpr const char* kHeader =
    "WebMail | 受信箱 | 作成 | アドレス帳\r\n"
    "--------------------------------------------------\r\n";
constexpr const char* kFooter = "(c) WebMail サービス\r\n";
constexpr const char* kTop =
    "    Date: Mon, 5 Jan 1998 12:34:56 +0900\r\n"
    "    From: 山田太郎 <yamada@example.jp>\r\n"
    "    Subject: [ML] 週刊ニュース 第12号\r\n"
    "\r\n";
// One block of the body, repeated to the wanted size.
constexpr const char* kBlock =
    "    こんにちは。今週の話題をお届けします。\r\n"
    "    The quick brown fox jumps over the lazy dog.   \r\n"
    "        ・新しい機能について（詳細は後日）\t\r\n"
    "    東京都千代田区の会場で 10:00 から開催します。\r\n"
    "\r\n"
    "    Please reply by the end of the week, thank you.\r\n";

}  // namespace

std::string GenerateMail(std::size_t bytes, const Coding& coding) {
    const std::string block = Iconv(kBlock, coding.iconv);
    std::string mail = Iconv(kHeader, coding.iconv);
    mail += Iconv(kTop, coding.iconv);
    const std::string footer = Iconv(kFooter, coding.iconv);
    mail.reserve(bytes + block.size());
    while (mail.size() + block.size() + footer.size() <= bytes) mail += block;
    return mail + footer;
}

void BenchSettings(TMainState& state) {
    state.FExtension = ".TXT";
    state.FDateFormat = "YYMMDD";
    state.FLineLimit = 10;
    state.FHeaderDelete = true;
    state.FFindStrings = {"[ML]"};
    state.FFileHeaders = {"ML_"};
    state.FMailMagFlags = {"true"};
    state.FServiceNames = {"web"};
    state.FHeaderLines = {"2"};
    state.FFooterLines = {"1"};
    state.FServiceStrings = {"WebMail"};
}

}  // namespace scrivette::bench
