// Benchmarks of the whole analysis (HeadlessWindow, the conversion module
// beside the program) on generated mails of 1, 10 and 100 MB in each
// input coding (LF line ends, varied lines), and on the former CR LF block
// mail as a labelled row; bench_nkf measures the module alone. Compare
// runs with --benchmark_repetitions and their medians, not best-of.
//
//   bench_analysis [benchmark options]      throughput
//   bench_analysis --peak-memory [MB...]    peak memory of scrivette-cli
//   bench_analysis --generate DIR MB        mails and a settings file in DIR
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "MailGenerator.h"
#include "analysis/Analysis.h"
#include "analysis/HeadlessWindow.h"
#include "settings/SettingsFile.h"
#include "support/FileNames.h"

namespace scrivette::bench {
namespace {

constexpr std::size_t kMB = 1000 * 1000;

std::filesystem::path ModuleFile() { return ProgramFolder() / kModuleFileName; }

// The mail of the last size and coding asked for; one is kept at a time.
const std::string& Mail(std::size_t mb, const Coding& coding) {
    static std::string key;
    static std::string mail;
    const std::string wanted = std::to_string(mb) + coding.name;
    if (key != wanted) {
        mail = std::string();
        mail = GenerateMail(mb * kMB, coding);
        key = wanted;
    }
    return mail;
}

void Analyze(benchmark::State& run, const std::string& text, const MainState& settings) {
    for (auto _ : run) {
        MainState state = settings;
        HeadlessWindow window;
        MailAnalysis analysis(state, window, ModuleFile());
        analysis.InputText(text);
        if (!window.Status().empty()) run.SkipWithError("the analysis failed");
        benchmark::DoNotOptimize(window.MemoLineCount());
    }
    run.SetBytesProcessed(static_cast<int64_t>(run.iterations() * text.size()));
}

void BM_Analysis(benchmark::State& run, std::size_t mb, Coding coding) {
    MainState settings;
    BenchSettings(settings);
    Analyze(run, Mail(mb, coding), settings);
}

// The former benchmark mail, CR LF lines that need no join.
void BM_CrLfBlock(benchmark::State& run, std::size_t mb) {
    MainState settings;
    BenchSettings(settings);
    Analyze(run, GenerateCrLfBlockMail(mb * kMB, Codings()[1]), settings);
}

// The steps that would turn quadratic if done naively: a frame of many
// lines, thousands of empty lines deleted at both ends, long lines of spaces.
void BM_Pathological(benchmark::State& run, std::size_t mb) {
    const std::size_t bytes = mb * kMB;
    std::string text = "WebMail\r\n";
    for (int i = 0; i < 20000; ++i) text += "frame line\r\n";
    text += std::string(bytes / 8, '\n');
    const std::string spaces(64 * 1024, ' ');
    while (text.size() < bytes * 3 / 4) text += spaces + "\r\n   Date: 5 Jan 1998 text\r\n";
    text += std::string(bytes / 8, '\n');
    MainState settings;
    BenchSettings(settings);
    settings.headerLines = {"20001"};
    Analyze(run, text, settings);
}

void RegisterAll() {
    for (const std::size_t mb : {1, 10, 100}) {
        for (const Coding& coding : Codings()) {
            const std::string suffix = std::string(coding.name) + "/" + std::to_string(mb) + "MB";
            benchmark::RegisterBenchmark(("Analysis/" + suffix).c_str(), BM_Analysis, mb, coding)
                ->Unit(benchmark::kMillisecond)
                ->UseRealTime();
        }
        benchmark::RegisterBenchmark(
            ("Analysis/euc-jp-old-crlf-block/" + std::to_string(mb) + "MB").c_str(), BM_CrLfBlock,
            mb)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
        benchmark::RegisterBenchmark(("Pathological/" + std::to_string(mb) + "MB").c_str(),
                                     BM_Pathological, mb)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
    }
}

std::filesystem::path MailFile(const std::filesystem::path& dir, std::size_t mb,
                               const Coding& coding) {
    return dir / ("mail-" + std::to_string(mb) + "MB-" + coding.name + ".txt");
}

// Writes the mails of the size in every coding and bench.INI into dir.
void Generate(const std::filesystem::path& dir, std::size_t mb) {
    std::filesystem::create_directories(dir);
    for (const Coding& coding : Codings())
        std::ofstream(MailFile(dir, mb, coding), std::ios::binary)
            << GenerateMail(mb * kMB, coding);
    const Coding& euc = Codings()[1];
    std::ofstream(dir / ("mail-" + std::to_string(mb) + "MB-euc-jp-crlf-block.txt"),
                  std::ios::binary)
        << GenerateCrLfBlockMail(mb * kMB, euc);
    MainState state;
    BenchSettings(state);
    const auto ini = dir / "bench.INI";
    WriteFileSettings(ini, state);
    WriteFileHeaderTable(ini, state);
    WriteWebMailTable(ini, state);
}

// Peak resident memory of one scrivette-cli run, in bytes. This process
// stays small (the mails are generated in a child), so the forked child
// starts small too.
long PeakOfCli(const std::vector<std::string>& args) {
    const std::string program = (ProgramFolder() / "scrivette-cli").string();
    std::fflush(stdout);  // or the child writes our buffered lines again
    const pid_t pid = ::fork();
    if (pid == 0) {
        std::vector<char*> argv{const_cast<char*>(program.c_str())};
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        if (!std::freopen("/dev/null", "w", stdout)) std::_Exit(127);
        ::execv(program.c_str(), argv.data());
        std::_Exit(127);
    }
    int status = 0;
    rusage usage{};
    ::wait4(pid, &status, 0, &usage);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        std::cerr << "scrivette-cli failed (status " << status << ")\n";
    return usage.ru_maxrss * 1024L;
}

int PeakMemory(std::vector<std::size_t> sizes) {
    if (sizes.empty()) sizes = {1, 10, 100};
    const auto dir =
        std::filesystem::temp_directory_path() / ("scrivette-peak-" + std::to_string(::getpid()));
    std::printf("%-12s %8s %12s %10s\n", "coding", "input", "peak RSS", "peak/input");
    for (const std::size_t mb : sizes) {
        std::fflush(stdout);
        if (const pid_t pid = ::fork(); pid == 0) {
            Generate(dir, mb);
            std::_Exit(0);
        } else {
            ::waitpid(pid, nullptr, 0);
        }
        for (const Coding& coding : Codings()) {
            const auto file = MailFile(dir, mb, coding);
            const double input = static_cast<double>(std::filesystem::file_size(file));
            const double peak = static_cast<double>(
                PeakOfCli({"--ini", (dir / "bench.INI").string(), file.string()}));
            std::printf("%-12s %6.1fMB %10.1fMB %10.2f\n", coding.name, input / kMB, peak / kMB,
                        peak / input);
            std::filesystem::remove(file);
        }
    }
    std::filesystem::remove_all(dir);
    return 0;
}

}  // namespace
}  // namespace scrivette::bench

int main(int argc, char** argv) {
    using namespace scrivette::bench;
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (!args.empty() && args[0] == "--generate" && args.size() == 3) {
        Generate(args[1], std::stoul(args[2]));
        return 0;
    }
    if (!args.empty() && args[0] == "--peak-memory") {
        std::vector<std::size_t> sizes;
        for (std::size_t i = 1; i < args.size(); ++i) sizes.push_back(std::stoul(args[i]));
        return PeakMemory(sizes);
    }
    RegisterAll();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
