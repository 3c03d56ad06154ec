// Writes the CP932 tables as a C++ source file. The mappings come from the C
// library's iconv at build time, so no mapping data lives in the repository.
//
// The best-fit table comes from the data file bestfit.txt beside this file.
//
//   gen_cp932_tables OUTPUT.cpp BESTFIT.txt
#include <iconv.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "codec/BestFitFile.h"

namespace {

class Converter {
public:
    explicit Converter(const char* from) : cd_(iconv_open("UTF-32LE", from)) {}
    ~Converter() {
        if (ok()) iconv_close(cd_);
    }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    bool ok() const { return cd_ != reinterpret_cast<iconv_t>(-1); }

    // The one code point the bytes stand for, or 0 when they are not exactly
    // one character.
    char32_t One(const std::string& bytes) {
        iconv(cd_, nullptr, nullptr, nullptr, nullptr);
        std::string in = bytes;
        unsigned char out[16] = {};
        char* inp = in.data();
        char* outp = reinterpret_cast<char*>(out);
        std::size_t inLeft = in.size(), outLeft = sizeof out;
        if (iconv(cd_, &inp, &inLeft, &outp, &outLeft) == static_cast<std::size_t>(-1)) return 0;
        if (inLeft != 0 || sizeof out - outLeft != 4) return 0;
        return char32_t{out[0]} | char32_t{out[1]} << 8 | char32_t{out[2]} << 16 |
               char32_t{out[3]} << 24;
    }

private:
    iconv_t cd_;
};

bool IsLead(unsigned b) { return (b >= 0x81 && b <= 0x9f) || (b >= 0xe0 && b <= 0xfc); }
bool IsTrail(unsigned b) { return (b >= 0x40 && b <= 0x7e) || (b >= 0x80 && b <= 0xfc); }

// Where CP932 encodes a character twice, Windows writes the JIS X 0208 form,
// then NEC row 13, then the IBM extension (0xFA-0xFC), and the NEC-selected
// IBM rows (0xED, 0xEE) last: the lowest code, with 0xED/0xEE behind all.
unsigned Rank(unsigned code) { return (code >= 0xed00 && code <= 0xeeff) ? code + 0x10000 : code; }

struct Extra {
    char32_t unicode;
    std::uint16_t code;
};
// Characters of the JIS-style Unicode tables (and JIS X 0201 Roman) that
// CP932 decodes differently; they encode onto the CP932 code of the same
// JIS character.
constexpr Extra kExtras[] = {
    {0x301c, 0x8160},  // WAVE DASH -> FULLWIDTH TILDE
    {0x2016, 0x8161},  // DOUBLE VERTICAL LINE -> PARALLEL TO
    {0x2212, 0x817c},  // MINUS SIGN -> FULLWIDTH HYPHEN-MINUS
    {0x00a2, 0x8191},  // CENT SIGN
    {0x00a3, 0x8192},  // POUND SIGN
    {0x00ac, 0x81ca},  // NOT SIGN
    {0x2014, 0x815c},  // EM DASH -> HORIZONTAL BAR
    {0x00a5, 0x005c},  // YEN SIGN: JIS X 0201 Roman 0x5C
    {0x203e, 0x007e},  // OVERLINE: JIS X 0201 Roman 0x7E
};

// The arithmetic that maps a JIS X 0208 row/cell pair onto Shift_JIS.
unsigned JisToShiftJis(unsigned j1, unsigned j2) {
    unsigned s1 = ((j1 - 0x21) >> 1) + 0x81;
    if (s1 > 0x9f) s1 += 0x40;
    const unsigned s2 = (j1 & 1) ? j2 + 0x1f + (j2 >= 0x60) : j2 + 0x7e;
    return s1 << 8 | s2;
}

// The code points of UTF-8 text; empty plus false when it is malformed.
bool DecodeUtf8(const std::string& s, std::u32string& out) {
    for (std::size_t i = 0; i < s.size();) {
        const unsigned char b = static_cast<unsigned char>(s[i]);
        const int more = b < 0x80 ? 0 : b >= 0xf0 ? 3 : b >= 0xe0 ? 2 : b >= 0xc0 ? 1 : -1;
        if (more < 0) return false;
        char32_t c = more == 0 ? b : b & (0x3f >> more);
        for (int k = 1; k <= more; ++k) {
            if (i + k >= s.size()) return false;
            c = c << 6 | (static_cast<unsigned char>(s[i + k]) & 0x3f);
        }
        out += c;
        i += static_cast<std::size_t>(more) + 1;
    }
    return true;
}

void WriteArray(std::ostream& out, const char* decl, const std::vector<unsigned>& values) {
    out << decl << " = {";
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (i % 16 == 0) out << "\n   ";
        char buf[16];
        std::snprintf(buf, sizeof buf, " 0x%04x,", values[i]);
        out << buf;
    }
    out << "\n};\n\n";
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: gen_cp932_tables OUTPUT.cpp BESTFIT.txt\n";
        return 2;
    }
    Converter cp932("CP932"), eucMs("EUC-JP-MS"), euc("EUC-JP"), x0213("EUC-JISX0213"),
        cp1252("WINDOWS-1252"), koi8r("KOI8-R"), gb2312("GB2312");
    if (!cp932.ok() || !eucMs.ok() || !euc.ok() || !x0213.ok() || !cp1252.ok() || !koi8r.ok() ||
        !gb2312.ok()) {
        std::cerr << "gen_cp932_tables: iconv lacks one of CP932, EUC-JP-MS, EUC-JP, "
                     "EUC-JISX0213, WINDOWS-1252, KOI8-R, GB2312\n";
        return 1;
    }

    std::vector<unsigned> single(128), dbl(128 * 256), encode(0x10000), jis0212(94 * 94);
    auto offer = [&](char32_t u, unsigned code) {
        if (u < 0x80 || u > 0xffff) return;
        if (encode[u] == 0 || Rank(code) < Rank(encode[u])) encode[u] = code;
    };
    for (unsigned b = 0x80; b <= 0xff; ++b) {
        if (IsLead(b)) continue;
        const char32_t u = cp932.One(std::string(1, static_cast<char>(b)));
        single[b - 0x80] = u;
        offer(u, b);
    }
    for (unsigned lead = 0x80; lead <= 0xff; ++lead) {
        if (!IsLead(lead)) continue;
        for (unsigned trail = 0; trail <= 0xff; ++trail) {
            if (!IsTrail(trail)) continue;
            const char32_t u = cp932.One({static_cast<char>(lead), static_cast<char>(trail)});
            if (u > 0xffff) return std::cerr << "gen_cp932_tables: unexpected non-BMP mapping\n", 1;
            dbl[(lead - 0x80) * 256 + trail] = u;
            offer(u, lead << 8 | trail);
        }
    }
    for (const Extra& e : kExtras) {
        if (encode[e.unicode] != 0) continue;  // some CP932 code decodes to it already
        encode[e.unicode] = e.code;
    }
    for (unsigned row = 0; row < 94; ++row) {
        for (unsigned cell = 0; cell < 94; ++cell) {
            const std::string bytes = {'\x8f', static_cast<char>(0xa1 + row),
                                       static_cast<char>(0xa1 + cell)};
            char32_t u = eucMs.One(bytes);
            if (u == 0) u = euc.One(bytes);
            jis0212[row * 94 + cell] = u <= 0xffff ? encode[u] : 0;
        }
    }

    // JIS X 0208 row/cell pairs as CP932 codes in the one form Unicode
    // encodes to (the IBM form of the NEC-selected rows). ISO-2022-JP takes
    // the Shift_JIS arithmetic, EUC-JP the Microsoft EUC table (its rows 85
    // to 94 are the user-defined area); cells empty there take the JIS X 0213
    // character when CP932 has it.
    auto code = [&](char32_t u) -> unsigned { return u == 0 || u > 0xffff ? 0 : encode[u]; };
    auto pair = [](unsigned a, unsigned b) {
        return std::string{static_cast<char>(a), static_cast<char>(b)};
    };
    std::vector<unsigned> jis(94 * 94), eucJp(94 * 94), plane1(94 * 94), plane2(94 * 94);
    for (unsigned row = 0; row < 94; ++row) {
        for (unsigned cell = 0; cell < 94; ++cell) {
            const unsigned sjis = JisToShiftJis(0x21 + row, 0x21 + cell);
            const unsigned i = row * 94 + cell;
            const char32_t fromSjis =
                (sjis >> 8) >= 0x80 ? dbl[((sjis >> 8) - 0x80) * 256 + (sjis & 0xff)] : 0;
            const std::string e = pair(0xa1 + row, 0xa1 + cell);
            const unsigned jis0213 = code(x0213.One(e));
            jis[i] = fromSjis ? code(fromSjis) : jis0213;
            const unsigned fromMs = code(eucMs.One(e));
            eucJp[i] = fromMs ? fromMs : jis0213;
            // JIS X 0213 plane 1: JIS X 0208 where that has the cell (rows
            // 1-8 and 16-84), its own characters elsewhere.
            const bool jis0208 = (row < 8 || (row >= 15 && row < 84)) && fromSjis;
            plane1[i] = jis0208 ? code(fromSjis) : jis0213;
            plane2[i] = code(x0213.One("\x8f" + e));
        }
    }
    // The 8-bit halves of the single-byte MIME charsets and GB2312, as
    // Unicode: their characters go through the same encoding as UTF-8.
    std::vector<unsigned> windows1252(128), koi8(128), gb(94 * 94);
    for (unsigned b = 0x80; b <= 0xff; ++b) {
        windows1252[b - 0x80] = cp1252.One(std::string(1, static_cast<char>(b)));
        koi8[b - 0x80] = koi8r.One(std::string(1, static_cast<char>(b)));
    }
    for (unsigned row = 0; row < 94; ++row)
        for (unsigned cell = 0; cell < 94; ++cell) {
            const char32_t u = gb2312.One(pair(0xa1 + row, 0xa1 + cell));
            gb[row * 94 + cell] = u <= 0xffff ? u : 0;
        }

    // The best-fit table, its replacements as CP932 bytes.
    std::ifstream bestFitFile(argv[2], std::ios::binary);
    if (!bestFitFile) return std::cerr << "gen_cp932_tables: cannot read " << argv[2] << "\n", 1;
    std::stringstream bestFitText;
    bestFitText << bestFitFile.rdbuf();
    std::vector<scrivette::cp932::BestFitEntry> bestFit;
    try {
        bestFit = scrivette::cp932::ParseBestFitFile(bestFitText.str());
    } catch (const std::exception& e) {
        return std::cerr << "gen_cp932_tables: " << e.what() << "\n", 1;
    }
    std::vector<unsigned> fitFrom, fitStart, fitBytes;
    for (const auto& entry : bestFit) {
        if (entry.from > 0xffff || (entry.from < 0x80) || encode[entry.from] != 0)
            return std::cerr << "gen_cp932_tables: best-fit entry for a character CP932 has "
                                "or outside the BMP\n",
                   1;
        std::u32string to;
        if (!DecodeUtf8(entry.to, to))
            return std::cerr << "gen_cp932_tables: bad UTF-8 in bestfit.txt\n", 1;
        fitFrom.push_back(entry.from);
        fitStart.push_back(static_cast<unsigned>(fitBytes.size()));
        for (char32_t c : to) {
            const unsigned k = c < 0x80 ? c : code(c);
            if (k == 0)
                return std::cerr << "gen_cp932_tables: best-fit replacement without a CP932 form\n",
                       1;
            if (k >= 0x100) fitBytes.push_back(k >> 8);
            fitBytes.push_back(k & 0xff);
        }
    }
    fitStart.push_back(static_cast<unsigned>(fitBytes.size()));
    if (fitBytes.empty()) fitBytes.push_back(0);

    std::ofstream out(argv[1], std::ios::binary);
    out << "// Generated by gen_cp932_tables from the C library's iconv and bestfit.txt.\n"
           "// Do not edit.\n"
           "#include \"codec/Cp932Tables.h\"\n\n"
           "namespace scrivette::cp932::tables {\n\n";
    WriteArray(out, "const char16_t kDecodeSingle[128]", single);
    WriteArray(out, "const char16_t kDecodeDouble[128 * 256]", dbl);
    WriteArray(out, "const std::uint16_t kEncode[0x10000]", encode);
    WriteArray(out, "const std::uint16_t kJis0212[94 * 94]", jis0212);
    WriteArray(out, "const std::uint16_t kJisToCp932[94 * 94]", jis);
    WriteArray(out, "const std::uint16_t kEucToCp932[94 * 94]", eucJp);
    WriteArray(out, "const std::uint16_t kJis0213Plane1[94 * 94]", plane1);
    WriteArray(out, "const std::uint16_t kJis0213Plane2[94 * 94]", plane2);
    WriteArray(out, "const char16_t kWindows1252[128]", windows1252);
    WriteArray(out, "const char16_t kKoi8R[128]", koi8);
    WriteArray(out, "const char16_t kGb2312[94 * 94]", gb);
    out << "const std::size_t kBestFitCount = " << fitFrom.size() << ";\n\n";
    WriteArray(out, ("const char16_t kBestFitFrom[" + std::to_string(fitFrom.size()) + "]").c_str(),
               fitFrom);
    WriteArray(
        out, ("const std::uint16_t kBestFitStart[" + std::to_string(fitStart.size()) + "]").c_str(),
        fitStart);
    WriteArray(
        out, ("const unsigned char kBestFitBytes[" + std::to_string(fitBytes.size()) + "]").c_str(),
        fitBytes);
    out << "}  // namespace scrivette::cp932::tables\n";
    out.close();
    if (!out) {
        std::cerr << "gen_cp932_tables: cannot write " << argv[1] << "\n";
        return 1;
    }
    return 0;
}
