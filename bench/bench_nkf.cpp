// Throughput of the conversion module on generated mails of 1, 10 and 100 MB
// in each input coding, and of the CP932 codec that the window uses on
// pastes of that size. The mails are built at run time: Japanese lines
// (kanji, hiragana, katakana, punctuation) and ASCII lines, converted from
// UTF-8 to the coding with the C library's iconv. NkfConvert/ is one CR LF
// paragraph repeated; NkfMail/ the realistic mails of MailGenerator (LF
// lines of varied length and content), NkfMailCrLf/ the same with CR LF as
// the analysis hands them over (DetectMail/ the detection alone); NkfSmall/
// and DetectSmall/ a 1.5 KB mail, as a batch converts thousands of them.
//
//   bench_nkf                          the generated mails
//   bench_nkf --nkf_file=PATH [...]    also one mail file as it is
#include <benchmark/benchmark.h>
#include <iconv.h>

#include <cstdio>
#include <cstring>
#include <deque>
#include <fstream>
#include <iterator>
#include <map>
#include <stdexcept>
#include <string>
#include <tuple>
#include <vector>

#include "MailGenerator.h"
#include "codec/Cp932.h"
#include "nkf32/Coding.h"
#include "nkf32/nkf32.h"

namespace {

// UTF-8 goes back unchanged; for the other codings iconv writes the whole text in one call. A
// coding iconv doesn't know, or a character the coding lacks, throws, so no benchmark runs on a
// partly converted mail.
std::string Recode(const std::string& utf8, const char* coding) {
    if (std::strcmp(coding, "UTF-8") == 0) return utf8;
    iconv_t cd = iconv_open(coding, "UTF-8");
    // iconv_open reports failure as the value -1 cast to iconv_t, not as a null pointer.
    if (cd == reinterpret_cast<iconv_t>(-1))
        throw std::runtime_error(std::string("no iconv for ") + coding);
    // A buffer that proves too small makes iconv return -1, which ends in the throw below and not
    // in a cut text.
    std::string out(utf8.size() * 2 + 16, '\0');
    char* in = const_cast<char*>(utf8.data());
    char* to = out.data();
    std::size_t inLeft = utf8.size(), outLeft = out.size();
    const std::size_t rc = iconv(cd, &in, &inLeft, &to, &outLeft);
    iconv(cd, nullptr, nullptr, &to, &outLeft);  // back to ASCII at the end
    iconv_close(cd);
    if (rc == static_cast<std::size_t>(-1))
        throw std::runtime_error(std::string("cannot write ") + coding);
    // outLeft has counted down over both iconv calls, so the difference is the number of bytes
    // written.
    out.resize(out.size() - outLeft);
    return out;
}

// A mail of about megabytes MB in UTF-8, every line ended by CR LF.
std::string Utf8Mail(std::size_t megabytes) {
    const std::string japanese =
        "\xe3\x81\x93\xe3\x82\x93\xe3\x81\xab\xe3\x81\xa1\xe3\x81\xaf\xe3\x80\x82"  // こんにちは。
        "\xe6\x9c\xac\xe6\x97\xa5\xe3\x81\xae\xe4\xbc\x9a\xe8\xad\xb0\xe3\x81\xaf"  // 本日の会議は
        "\xe5\x8d\x81\xe6\x99\x82\xe3\x81\x8b\xe3\x82\x89\xe3\x81\xa7\xe3\x81\x99"  // 十時からです
        "\xe3\x80\x81\xe3\x83\xa1\xe3\x83\xbc\xe3\x83\xab\xe3\x82\x92\xe7\xa2\xba"  // 、メールを確
        "\xe8\xaa\x8d\xe3\x81\x97\xe3\x81\xa6\xe4\xb8\x8b\xe3\x81\x95\xe3\x81\x84"  // 認して下さい
        "\xe3\x80\x82\r\n";                                                         // 。
    const std::string ascii = "The meeting starts at ten; please check the attached schedule.\r\n";
    std::string mail;
    // One round is 95 + 95 + 64 = 254 bytes, and whole rounds are added until the size is reached:
    // for 1 MB, 4129 rounds or 1048766 bytes. The size is that of the UTF-8 form. In CP932 or
    // EUC-JP a round takes 64 * 3 = 192 bytes, so the "1 MB" mail there has 792768.
    mail.reserve(megabytes << 20);
    while (mail.size() < (megabytes << 20)) mail += japanese + japanese + ascii;
    return mail;
}

// Builds each mail on first use and keeps it until the program ends, because the library may call
// a benchmark function several times while it settles the iteration count. Map entries don't move,
// so references handed out earlier stay valid when others are added. An empty entry means not
// built yet, also after Recode threw.
const std::string& Mail(const char* coding, std::size_t megabytes) {
    static std::map<std::pair<std::string, std::size_t>, std::string> cache;
    auto& mail = cache[{coding, megabytes}];
    if (mail.empty()) mail = Recode(Utf8Mail(megabytes), coding);
    return mail;
}

// The loop shared by the conversion benchmarks. The buffer and the option are set up before the
// loop, so only NkfConvert is timed.
void Convert(benchmark::State& state, const std::string& mail) {
    std::vector<char> out(2 * mail.size());
    SetNkfOption(109);
    for (auto _ : state) {
        // No lengths are passed: the input's end is known only by the NUL that c_str() supplies,
        // and the output has to fit in twice the input's size.
        NkfConvert(out.data(), mail.c_str());
        benchmark::DoNotOptimize(out.data());
    }
    // Counts input bytes in the mail's own coding, not the nominal megabytes of the argument.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * mail.size()));
}

void BM_NkfConvert(benchmark::State& state, const char* coding) {
    // Mail() runs before Convert starts its loop, so building the mail isn't timed.
    Convert(state, Mail(coding, static_cast<std::size_t>(state.range(0))));
}

BENCHMARK_CAPTURE(BM_NkfConvert, ShiftJis, "CP932")
    ->Arg(1)
    ->Arg(10)
    ->Arg(25)
    ->Arg(100)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_NkfConvert, EucJp, "EUC-JP")
    ->Arg(1)
    ->Arg(10)
    ->Arg(25)
    ->Arg(100)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_NkfConvert, Iso2022Jp, "ISO-2022-JP")
    ->Arg(1)
    ->Arg(10)
    ->Arg(25)
    ->Arg(100)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_NkfConvert, Utf8, "UTF-8")
    ->Arg(1)
    ->Arg(10)
    ->Arg(25)
    ->Arg(100)
    ->Unit(benchmark::kMillisecond);

// The detection alone, which a conversion runs first.
void BM_Detect(benchmark::State& state, const char* coding) {
    // The 25 MB mail is the same cached one that BM_NkfConvert uses, so the two times can be set
    // against each other.
    const std::string& mail = Mail(coding, static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(scrivette::nkf::Detect(mail));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * mail.size()));
}

BENCHMARK_CAPTURE(BM_Detect, ShiftJis, "CP932")->Arg(25)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Detect, EucJp, "EUC-JP")->Arg(25)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Detect, Iso2022Jp, "ISO-2022-JP")->Arg(25)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Detect, Utf8, "UTF-8")->Arg(25)->Unit(benchmark::kMillisecond);

void BM_Cp932ToUtf8(benchmark::State& state) {
    const std::string& mail = Mail("CP932", static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(scrivette::cp932::ToUtf8(mail));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * mail.size()));
}

void BM_Cp932FromUtf8(benchmark::State& state) {
    const std::string& mail = Mail("UTF-8", static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(scrivette::cp932::FromUtf8(mail));
    // These are UTF-8 bytes, while BM_Cp932ToUtf8 counts CP932 bytes: 254 against 192 for the same
    // round of lines. Compare the two directions by time, not by bytes per second.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * mail.size()));
}

void BM_Cp932DecodeEncode(benchmark::State& state) {
    const std::string& mail = Mail("CP932", static_cast<std::size_t>(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(scrivette::cp932::Encode(scrivette::cp932::Decode(mail)));
    // The mail's bytes count once, though each iteration passes over the text twice.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * mail.size()));
}

// The realistic mails, by MailGenerator's name of the coding.
const scrivette::bench::Coding& GeneratorCoding(const char* iconvName) {
    // Matches the iconv name, not the display name. The result refers into the list that Codings()
    // gives, so that list must outlive this call.
    for (const auto& coding : scrivette::bench::Codings())
        if (std::strcmp(coding.iconv, iconvName) == 0) return coding;
    throw std::runtime_error(std::string("no generator coding ") + iconvName);
}

// Expects bare LF line ends; a CR LF would become CR CR LF. Working by bytes is right in all four
// codings, since none uses 0x0A inside a multi-byte character. "a\nb\n" grows from 4 to 6 bytes.
std::string WithCrLf(const std::string& text) {
    std::string out;
    // Room for one CR per 16 bytes; shorter lines only cost a reallocation.
    out.reserve(text.size() + text.size() / 16);
    for (const char c : text) {
        if (c == '\n') out += '\r';
        out += c;
    }
    return out;
}

// Cached like Mail(), with the line end as part of the key. The CRs come on top of the requested
// size, one for each line.
const std::string& RealisticMail(const char* coding, std::size_t bytes, bool crlf) {
    static std::map<std::tuple<std::string, std::size_t, bool>, std::string> cache;
    auto& mail = cache[{coding, bytes, crlf}];
    if (mail.empty()) {
        mail = scrivette::bench::GenerateMail(bytes, GeneratorCoding(coding));
        if (crlf) mail = WithCrLf(mail);
    }
    return mail;
}

void BM_NkfMail(benchmark::State& state, const char* coding) {
    Convert(state, RealisticMail(coding, static_cast<std::size_t>(state.range(0)) << 20, false));
}
void BM_NkfMailCrLf(benchmark::State& state, const char* coding) {
    Convert(state, RealisticMail(coding, static_cast<std::size_t>(state.range(0)) << 20, true));
}
constexpr std::size_t kSmallMail = 1500;
// Registered without Arg, so state.range(0) must not be read here.
void BM_NkfSmall(benchmark::State& state, const char* coding) {
    Convert(state, RealisticMail(coding, kSmallMail, true));
}
void BM_DetectSmall(benchmark::State& state, const char* coding) {
    const std::string& mail = RealisticMail(coding, kSmallMail, true);
    for (auto _ : state) benchmark::DoNotOptimize(scrivette::nkf::Detect(mail));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * mail.size()));
}

void BM_DetectMail(benchmark::State& state, const char* coding) {
    const std::string& mail =
        RealisticMail(coding, static_cast<std::size_t>(state.range(0)) << 20, true);
    for (auto _ : state) benchmark::DoNotOptimize(scrivette::nkf::Detect(mail));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * mail.size()));
}

// The last line has no semicolon; the use of the macro supplies it.
#define SCRIVETTE_REALISTIC(name, coding)                                                    \
    BENCHMARK_CAPTURE(BM_NkfMail, name, coding)->Arg(25)->Unit(benchmark::kMillisecond);     \
    BENCHMARK_CAPTURE(BM_NkfMailCrLf, name, coding)->Arg(25)->Unit(benchmark::kMillisecond); \
    BENCHMARK_CAPTURE(BM_NkfSmall, name, coding)->Unit(benchmark::kMicrosecond);             \
    BENCHMARK_CAPTURE(BM_DetectSmall, name, coding)->Unit(benchmark::kMicrosecond);          \
    BENCHMARK_CAPTURE(BM_DetectMail, name, coding)->Arg(25)->Unit(benchmark::kMillisecond)
SCRIVETTE_REALISTIC(ShiftJis, "CP932");
SCRIVETTE_REALISTIC(EucJp, "EUC-JP");
SCRIVETTE_REALISTIC(Iso2022Jp, "ISO-2022-JP");
SCRIVETTE_REALISTIC(Utf8, "UTF-8");

BENCHMARK(BM_Cp932ToUtf8)->Arg(10)->Arg(100)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Cp932FromUtf8)->Arg(10)->Arg(100)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Cp932DecodeEncode)->Arg(10)->Arg(100)->Unit(benchmark::kMillisecond);

}  // namespace

// Takes its own option out of argv first, since ReportUnrecognizedArguments would otherwise reject
// it. The option may be repeated, one benchmark for each file.
int main(int argc, char** argv) {
    // --nkf_file=PATH: one more benchmark on that file's bytes.
    std::vector<char*> rest;
    static std::deque<std::string> mails;  // stable addresses for the lambdas
    for (int i = 0; i < argc; ++i) {
        if (std::strncmp(argv[i], "--nkf_file=", 11) != 0) {
            rest.push_back(argv[i]);
            continue;
        }
        // 11 is the length of "--nkf_file=", so the path is what follows the equals sign.
        const std::string path = argv[i] + 11;
        std::ifstream in(path, std::ios::binary);
        if (!in) {
            std::fprintf(stderr, "bench_nkf: cannot read %s\n", path.c_str());
            return 1;
        }
        // Stream buffer iterators copy every byte, white space included.
        const std::string& mail = mails.emplace_back(std::istreambuf_iterator<char>(in),
                                                     std::istreambuf_iterator<char>());
        // The lambda runs long after this loop; its capture refers to the string in the deque, not
        // to the local name. Registering before the run also lets the library's filter option
        // select these benchmarks.
        benchmark::RegisterBenchmark(("NkfConvert/file:" + path).c_str(),
                                     [&mail](benchmark::State& state) { Convert(state, mail); })
            ->Unit(benchmark::kMillisecond);
    }
    int count = static_cast<int>(rest.size());
    // Removes the library's own options and lowers count; whatever is left over is an error.
    benchmark::Initialize(&count, rest.data());
    if (benchmark::ReportUnrecognizedArguments(count, rest.data())) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
