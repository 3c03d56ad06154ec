// Writes the CP932 tables as a C++ source file. The mappings come from the C
// library's iconv at build time, so no mapping data lives in the repository.
//
//   gen_cp932_tables OUTPUT.cpp
#include <iconv.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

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
    if (argc != 2) {
        std::cerr << "usage: gen_cp932_tables OUTPUT.cpp\n";
        return 2;
    }
    Converter cp932("CP932"), eucMs("EUC-JP-MS"), euc("EUC-JP");
    if (!cp932.ok() || !eucMs.ok() || !euc.ok()) {
        std::cerr << "gen_cp932_tables: iconv lacks CP932, EUC-JP-MS or EUC-JP\n";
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

    std::ofstream out(argv[1], std::ios::binary);
    out << "// Generated by gen_cp932_tables from the C library's iconv. Do not edit.\n"
           "#include \"codec/Cp932Tables.h\"\n\n"
           "namespace scrivette::cp932::tables {\n\n";
    WriteArray(out, "const char16_t kDecodeSingle[128]", single);
    WriteArray(out, "const char16_t kDecodeDouble[128 * 256]", dbl);
    WriteArray(out, "const std::uint16_t kEncode[0x10000]", encode);
    WriteArray(out, "const std::uint16_t kJis0212[94 * 94]", jis0212);
    out << "}  // namespace scrivette::cp932::tables\n";
    out.close();
    if (!out) {
        std::cerr << "gen_cp932_tables: cannot write " << argv[1] << "\n";
        return 1;
    }
    return 0;
}
