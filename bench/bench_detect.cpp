// The detection and round-trip bench of the conversion module: how often it
// takes a text for the coding it is in, and gives back the text's CP932 form,
// for generated text (every JIS X 0208 character, NEC row 13, the IBM rows
// and the half-width katakana, each alone) and for snippets of real Japanese
// text cut at 1, 2, 3, 8, 12, 20, 40 and 80 characters, in Shift_JIS,
// EUC-JP, ISO-2022-JP and UTF-8. With a peer converter (nkf --guess, a black
// box) its guesses on the same texts are shown beside.
//
//   bench_detect [--text DIR] [--peer COMMAND] [--per-length N] [--misses N]
//
// DIR: a folder of gzip'ed UTF-8 manual pages (bench_detect.sh installs
// Debian's Japanese ones); COMMAND: the peer, given file names, prints
// "NAME: CODING" for each. --misses N: the first N texts of each cell that
// are taken for another coding, in hex, on standard error.
#include <dirent.h>
#include <iconv.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "codec/Cp932.h"
#include "nkf32/Coding.h"
#include "nkf32/Convert.h"

namespace {

using scrivette::nkf::Coding;

struct Target {
    const char* name;
    Coding coding;
    std::vector<const char*> iconvNames;  // the first that encodes the text
};

const std::array<Target, 4> kTargets{{
    {"Shift_JIS", Coding::ShiftJis, {"CP932"}},
    {"EUC-JP", Coding::EucJp, {"EUC-JP", "EUC-JP-MS"}},
    {"ISO-2022-JP", Coding::Iso2022Jp, {"ISO-2022-JP", "ISO-2022-JP-3"}},
    {"UTF-8", Coding::Utf8, {"UTF-8"}},
}};

std::optional<std::string> Recode(const std::string& utf8, const char* to) {
    iconv_t cd = iconv_open(to, "UTF-8");
    if (cd == reinterpret_cast<iconv_t>(-1)) return std::nullopt;
    std::string out(utf8.size() * 4 + 16, '\0');
    char* in = const_cast<char*>(utf8.data());
    char* o = out.data();
    std::size_t inLeft = utf8.size(), outLeft = out.size();
    const std::size_t rc = iconv(cd, &in, &inLeft, &o, &outLeft);
    const std::size_t rc2 = iconv(cd, nullptr, nullptr, &o, &outLeft);
    iconv_close(cd);
    if (rc == static_cast<std::size_t>(-1) || rc2 == static_cast<std::size_t>(-1))
        return std::nullopt;
    out.resize(out.size() - outLeft);
    return out;
}

std::string Utf8Of(const std::u32string& text) {
    std::string out;
    for (char32_t c : text) scrivette::cp932::AppendUtf8(out, c);
    return out;
}

// One group of texts: a row of the table.
struct Group {
    std::string name;
    std::vector<std::u32string> texts;
};

// Every character of the CP932 codes from..to (lead << 8 | trail), alone.
Group Characters(const std::string& name, unsigned from, unsigned to,
                 bool (*take)(unsigned code) = nullptr) {
    Group g{name, {}};
    for (unsigned code = from; code <= to; ++code) {
        if (take && !take(code)) continue;
        std::string bytes;
        if (code >= 0x100) bytes += static_cast<char>(code >> 8);
        bytes += static_cast<char>(code & 0xff);
        const std::u32string text = scrivette::cp932::Decode(bytes);
        if (text.size() == 1 && (text[0] < 0xdc80 || text[0] > 0xdcff)) g.texts.push_back(text);
    }
    return g;
}

bool InJis0208(unsigned code) {
    if ((code >> 8) >= 0x87 && (code >> 8) <= 0x88 && code < 0x889f) return false;  // row 13
    return code < 0xeb00;
}

// The Japanese paragraphs of the gzip'ed manual pages in dir, roff requests
// and escapes removed.
std::vector<std::u32string> ManualLines(const std::string& dir) {
    std::vector<std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(dir))
        if (entry.path().extension() == ".gz") files.push_back(entry.path().string());
    std::sort(files.begin(), files.end());
    std::vector<std::u32string> lines;
    for (const std::string& file : files) {
        FILE* pipe = ::popen(("zcat '" + file + "' 2>/dev/null").c_str(), "r");
        if (!pipe) continue;
        // The text lines between two requests, joined into one paragraph.
        std::string paragraph;
        auto flush = [&] {
            const std::u32string text =
                scrivette::cp932::Decode(scrivette::cp932::FromUtf8(paragraph));
            if (std::any_of(text.begin(), text.end(), [](char32_t c) { return c >= 0x3000; }))
                lines.push_back(text);
            paragraph.clear();
        };
        char buffer[4096];
        while (std::fgets(buffer, sizeof buffer, pipe)) {
            std::string line = buffer;
            if (line.empty() || line[0] == '.' || line[0] == '\'') {
                flush();
                continue;
            }
            std::string clean;
            for (std::size_t i = 0; i < line.size(); ++i) {
                if (line[i] == '\\' && i + 1 < line.size()) {
                    if (line[i + 1] == 'f' && i + 2 < line.size())
                        i += 2;  // \fB
                    else
                        ++i;
                    continue;
                }
                if (line[i] != '\n') clean += line[i];
            }
            paragraph += clean;
        }
        flush();
        ::pclose(pipe);
    }
    return lines;
}

// Snippets of length characters that start at a Japanese character, spread
// over the lines.
Group Snippets(const std::vector<std::u32string>& lines, std::size_t length, std::size_t most) {
    Group g{"text " + std::to_string(length), {}};
    std::size_t step = 1;
    std::size_t candidates = 0;
    for (const auto& line : lines) candidates += line.size() >= length ? 1 : 0;
    if (candidates > most) step = candidates / most;
    std::size_t seen = 0;
    for (const auto& line : lines) {
        if (line.size() < length) continue;
        if (seen++ % step != 0) continue;
        std::size_t at = 0;
        while (at < line.size() && line[at] < 0x3000) ++at;
        if (at + length > line.size()) at = line.size() - length;
        const std::u32string snippet = line.substr(at, length);
        if (std::any_of(snippet.begin(), snippet.end(),
                        [](char32_t c) { return c == 0x81ac || c == 0xfffd; }))
            continue;
        g.texts.push_back(snippet);
        if (g.texts.size() == most) break;
    }
    return g;
}

// The peer's guesses for a batch of texts: the coding it names for each.
std::vector<std::string> PeerGuesses(const std::string& command,
                                     const std::vector<std::string>& texts) {
    std::vector<std::string> guesses(texts.size());
    char pattern[] = "/tmp/bench-detect-XXXXXX";
    const std::string dir = ::mkdtemp(pattern);
    constexpr std::size_t kBatch = 500;
    for (std::size_t first = 0; first < texts.size(); first += kBatch) {
        std::string args;
        const std::size_t last = std::min(texts.size(), first + kBatch);
        for (std::size_t i = first; i < last; ++i) {
            const std::string file = dir + "/" + std::to_string(i);
            std::ofstream(file, std::ios::binary) << texts[i];
            args += " " + file;
        }
        FILE* pipe = ::popen((command + args + " 2>/dev/null").c_str(), "r");
        char line[512];
        while (pipe && std::fgets(line, sizeof line, pipe)) {
            std::string s = line;
            const std::size_t colon = s.find(": ");
            if (colon == std::string::npos) continue;
            const std::string name = s.substr(0, colon);
            const std::size_t slash = name.rfind('/');
            const std::size_t index = std::stoul(name.substr(slash + 1));
            std::string guess = s.substr(colon + 2);
            guess.erase(guess.find_last_not_of(" \r\n") + 1);
            if (index < guesses.size()) guesses[index] = guess;
        }
        if (pipe) ::pclose(pipe);
    }
    std::filesystem::remove_all(dir);
    return guesses;
}

bool PeerRight(const std::string& guess, Coding coding) {
    auto starts = [&](const char* p) { return guess.rfind(p, 0) == 0; };
    switch (coding) {
        case Coding::ShiftJis:
            return starts("Shift_JIS") || starts("CP932") || starts("Windows-31J");
        case Coding::EucJp:
            return starts("EUC-JP") || starts("EUCJP") || starts("CP51932") || starts("eucJP");
        case Coding::Iso2022Jp:
            return starts("ISO-2022-JP") || starts("CP5022");
        case Coding::Utf8:
            return starts("UTF-8");
        default:
            return false;
    }
}

struct Cell {
    std::size_t texts = 0, detected = 0, roundTrips = 0, peer = 0;
};

std::string Percent(std::size_t n, std::size_t of) {
    if (of == 0) return "    -";
    char buf[16];
    std::snprintf(buf, sizeof buf, "%5.1f",
                  100.0 * static_cast<double>(n) / static_cast<double>(of));
    return buf;
}

}  // namespace

int main(int argc, char** argv) {
    std::string textDir, peer;
    std::size_t perLength = 400, misses = 0;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--text" && i + 1 < argc)
            textDir = argv[++i];
        else if (arg == "--peer" && i + 1 < argc)
            peer = argv[++i];
        else if (arg == "--per-length" && i + 1 < argc)
            perLength = std::stoul(argv[++i]);
        else if (arg == "--misses" && i + 1 < argc)
            misses = std::stoul(argv[++i]);
        else
            return std::fprintf(
                       stderr,
                       "usage: bench_detect [--text DIR] [--peer COMMAND] [--per-length N]\n"),
                   2;
    }

    std::vector<Group> groups;
    groups.push_back(Characters("JIS X 0208", 0x8140, 0xeaa4, InJis0208));
    groups.push_back(Characters("NEC row 13", 0x8740, 0x879c));
    groups.push_back(Characters("IBM rows", 0xfa40, 0xfc4b));
    groups.push_back(Characters("half-width kana", 0xa1, 0xdf));
    if (!textDir.empty()) {
        const auto lines = ManualLines(textDir);
        for (std::size_t length : {1, 2, 3, 8, 12, 20, 40, 80})
            groups.push_back(Snippets(lines, length, perLength));
    }

    std::printf("%-16s %6s", "texts", "n");
    for (const Target& t : kTargets)
        std::printf(" | %-11s %5s %5s%s", t.name, "det%", "rt%", peer.empty() ? "" : " peer%");
    std::printf("\n");
    for (const Group& g : groups) {
        std::printf("%-16s %6zu", g.name.c_str(), g.texts.size());
        for (const Target& t : kTargets) {
            Cell cell;
            std::vector<std::string> encoded;
            for (const std::u32string& text : g.texts) {
                const std::string utf8 = Utf8Of(text);
                std::optional<std::string> bytes;
                for (const char* name : t.iconvNames)
                    if ((bytes = Recode(utf8, name))) break;
                if (!bytes || bytes->empty()) continue;
                ++cell.texts;
                encoded.push_back(*bytes);
                if (scrivette::nkf::Detect(*bytes).coding == t.coding) {
                    ++cell.detected;
                } else if (cell.texts - cell.detected <= misses) {
                    std::fprintf(stderr, "%s %s:", g.name.c_str(), t.name);
                    for (unsigned char b : *bytes) std::fprintf(stderr, " %02x", b);
                    std::fprintf(stderr, "\n");
                }
                std::string out(2 * bytes->size() + 1, '\0');
                const std::size_t n = scrivette::nkf::Convert(*bytes, out.data(), out.size());
                if (out.substr(0, n) == scrivette::cp932::FromUtf8(utf8)) ++cell.roundTrips;
            }
            if (!peer.empty()) {
                const auto guesses = PeerGuesses(peer, encoded);
                for (const std::string& guess : guesses)
                    cell.peer += PeerRight(guess, t.coding) ? 1 : 0;
            }
            std::printf(" | %-11s %5s %5s%s", "", Percent(cell.detected, cell.texts).c_str(),
                        Percent(cell.roundTrips, cell.texts).c_str(),
                        peer.empty() ? "" : (" " + Percent(cell.peer, cell.texts)).c_str());
        }
        std::printf("\n");
        std::fflush(stdout);
    }
    return 0;
}
