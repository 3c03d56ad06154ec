// The conversion module never writes past the buffer the caller gives it
// (exactly twice the input's length, allocated to the byte so that the
// address sanitizer sees an overrun), and the bounded result is the result
// into an unbounded buffer whenever that fits, else the input unchanged.
// The loss report never counts more lost characters than the "〓" written,
// nor more losses of either kind than the input has bytes, and the first
// losses it names point at a "〓" of the output. The same holds with the
// input's coding given as Shift_JIS (a paste). The detection answers as its
// byte-by-byte reference does. And the conversion is neutral to line breaks:
// a text without CR, converted with every LF made CR LF, gives the same
// lines and losses (unless a MIME word decodes to a CR, which the plain LF
// behind it then joins as one break).
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "nkf32/Coding.h"
#include "nkf32/Convert.h"
#include "nkf32/nkf32.h"

namespace {

// The number of "〓" byte pairs in the output, wherever they stand: the
// Shift_JIS pass-through keeps the input's stray bytes, so a lone lead byte
// may stand right before a "〓" the conversion wrote, and a count of aligned
// characters would miss that one.
std::size_t GetaCount(std::string_view text) {
    std::size_t n = 0;
    for (std::size_t at = text.find("\x81\xac"); at != std::string_view::npos;
         at = text.find("\x81\xac", at + 2))
        ++n;
    return n;
}

void CheckLoss(const scrivette::nkf::LossReport& loss, std::string_view out, std::size_t inSize) {
    if (loss.lost > GetaCount(out) || loss.lost > inSize || loss.approximated > inSize)
        std::abort();
    if (loss.kept > scrivette::nkf::LossReport::kKept || loss.kept > loss.lost) std::abort();
    for (std::size_t i = 0; i < loss.kept; ++i) {
        const std::size_t at = loss.first[i].offset;
        if (at + 2 > out.size() || out.substr(at, 2) != "\x81\xac") std::abort();
        if (i > 0 && at <= loss.first[i - 1].offset) std::abort();
    }
}

// The lines of a text as the analysis splits it: at CR LF, CR or LF.
std::vector<std::string_view> Lines(std::string_view text) {
    std::vector<std::string_view> lines;
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t end = text.find_first_of("\r\n", at);
        if (end == std::string_view::npos) {
            lines.push_back(text.substr(at));
            break;
        }
        lines.push_back(text.substr(at, end - at));
        at = end + (text.compare(end, 2, "\r\n") == 0 ? 2 : 1);
    }
    return lines;
}

struct Converted {
    std::string text;
    scrivette::nkf::LossReport loss;
};

// As the entry converts: into twice the input's length.
Converted ConvertLikeTheEntry(const std::string& in, std::optional<scrivette::nkf::Coding> known) {
    Converted c;
    c.text.resize(2 * in.size());
    c.text.resize(scrivette::nkf::Convert(in, c.text.data(), c.text.size(), known, &c.loss));
    return c;
}

void CheckLineBreakNeutral(const std::string& in, std::optional<scrivette::nkf::Coding> known) {
    if (in.find('\r') != std::string::npos) return;
    std::string crlf;
    for (const char c : in) {
        if (c == '\n') crlf += '\r';
        crlf += c;
    }
    const Converted lf = ConvertLikeTheEntry(in, known);
    if (lf.text.find('\r') != std::string::npos) return;  // a CR from a MIME word
    const Converted joined = ConvertLikeTheEntry(crlf, known);
    if (Lines(lf.text) != Lines(joined.text)) std::abort();
    if (lf.loss.lost != joined.loss.lost || lf.loss.approximated != joined.loss.approximated)
        std::abort();
}

void CheckDetection(std::string_view in) {
    const scrivette::nkf::Detection fast = scrivette::nkf::Detect(in);
    const scrivette::nkf::Detection plain = scrivette::nkf::DetectBytewise(in);
    if (fast.coding != plain.coding || fast.eightBit != plain.eightBit ||
        fast.hasEscape != plain.hasEscape || fast.escapesChecked != plain.escapesChecked)
        std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string in(reinterpret_cast<const char*>(data), size);
    in.resize(std::strlen(in.c_str()));  // the entry reads up to the first NUL
    const std::size_t capacity = 2 * in.size();

    const std::unique_ptr<char[]> exact(new char[capacity]);
    SetNkfOption(109);
    NkfConvert(exact.get(), in.c_str());
    if (in.empty()) return 0;

    std::vector<char> big(4 * in.size() + 16);
    scrivette::nkf::LossReport loss;
    const std::size_t length = scrivette::nkf::Convert(in, big.data(), big.size(), {}, &loss);
    if (std::memchr(big.data(), '\0', length) || big[length] != '\0') std::abort();
    CheckLoss(loss, std::string_view(big.data(), length), in.size());

    std::vector<char> paste(big.size());
    const std::size_t pasted = scrivette::nkf::Convert(in, paste.data(), paste.size(),
                                                       scrivette::nkf::Coding::ShiftJis, &loss);
    CheckLoss(loss, std::string_view(paste.data(), pasted), in.size());
    if (std::memchr(paste.data(), '\0', pasted) || paste[pasted] != '\0') std::abort();

    const std::size_t bounded = ::strnlen(exact.get(), capacity);
    if (bounded == capacity) std::abort();  // no closing NUL
    const std::string expected = length < capacity ? std::string(big.data(), length) : in;
    if (std::string(exact.get(), bounded) != expected) std::abort();

    CheckDetection(in);
    CheckLineBreakNeutral(in, std::nullopt);
    CheckLineBreakNeutral(in, scrivette::nkf::Coding::ShiftJis);
    return 0;
}
