#pragma once
// The line-break scan shared by the line list and the analysis: lines end at
// CR LF, a lone CR or a lone LF, and a break at the very end of the text
// adds no line. Mail lines are short, so the scan reads sixteen (or eight)
// bytes at a time instead of calling a search per line.
//
// Each kernel has the same name in each of its forms:
//   linebreaks::scalar  a byte at a time: the reference the others are
//                       tested against;
//   linebreaks::word    eight bytes at a time in a 64-bit word, for every
//                       processor (the scalar form where it has none);
//   linebreaks::sse2    sixteen bytes at a time where the compiler targets
//                       x86 (SSE2 is x86-64's baseline).
// The names in scrivette are the form this build runs, linebreaks::builtin:
// SSE2 on x86, the word-wise one elsewhere.
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace scrivette {

// The text up to its first NUL, where a C string of it would end.
inline std::string_view BeforeNul(std::string_view text) {
    const void* nul = std::memchr(text.data(), '\0', text.size());
    return nul ? text.substr(0,
                             static_cast<std::size_t>(static_cast<const char*>(nul) - text.data()))
               : text;
}

namespace linebreaks {

// Calls onLine(line) for every line of the text from start on, without its
// break; find(p, end) is the first CR or LF at or after p, or end.
template <typename Find, typename OnLine>
void LinesFrom(std::string_view text, std::size_t start, Find find, OnLine& onLine) {
    const char* p = text.data() + start;
    const char* const end = text.data() + text.size();
    while (p < end) {
        const char* lineEnd = find(p, end);
        onLine(std::string_view(p, static_cast<std::size_t>(lineEnd - p)));
        if (lineEnd == end) break;
        p = lineEnd + (*lineEnd == '\r' && lineEnd + 1 < end && lineEnd[1] == '\n' ? 2 : 1);
    }
}

namespace scalar {

// The first byte a or b at or after p, or end.
inline const char* FindEitherByte(const char* p, const char* end, char a, char b) {
    while (p < end && *p != a && *p != b) ++p;
    return p;
}

// The number of LF bytes in the text.
inline std::size_t CountLineFeeds(std::string_view text) {
    std::size_t count = 0;
    for (const char c : text) count += c == '\n';
    return count;
}

// Makes every LF of the size bytes at data a CR LF, in place, working from
// the back: data has room for size + lfs bytes, lfs being the number of LFs
// among them. A text read whole is joined this way without a second buffer.
inline void WidenLineFeeds(char* data, std::size_t size, std::size_t lfs) {
    const char* r = data + size;  // what is left to move ends here
    char* w = data + size + lfs;  // and goes to end here
    while (w != r) {
        const char c = *--r;
        *--w = c;
        if (c == '\n') *--w = '\r';
    }
}

// Calls onLine(line) for every line of the text, without its break.
template <typename OnLine>
void ForEachLine(std::string_view text, OnLine onLine) {
    LinesFrom(
        text, 0, [](const char* p, const char* end) { return FindEitherByte(p, end, '\r', '\n'); },
        onLine);
}

}  // namespace scalar

namespace word {

inline const char* FindEitherByte(const char* p, const char* end, char a, char b) {
    constexpr std::uint64_t kOnes = 0x0101010101010101u;
    constexpr std::uint64_t kHighs = 0x8080808080808080u;
    const std::uint64_t aWord = kOnes * static_cast<unsigned char>(a);
    const std::uint64_t bWord = kOnes * static_cast<unsigned char>(b);
    while (end - p >= 8) {
        std::uint64_t word;
        std::memcpy(&word, p, 8);
        const std::uint64_t xa = word ^ aWord;
        const std::uint64_t xb = word ^ bWord;
        // A byte of xa or xb is zero exactly where the word holds a or b.
        const std::uint64_t found = (((xa - kOnes) & ~xa) | ((xb - kOnes) & ~xb)) & kHighs;
        if (found) {
            // The lowest flagged byte is exact; flags above it may be false,
            // which does not matter for the first one.
            if constexpr (std::endian::native == std::endian::little)
                return p + __builtin_ctzll(found) / 8;
            break;
        }
        p += 8;
    }
    return scalar::FindEitherByte(p, end, a, b);
}

using scalar::CountLineFeeds;
using scalar::WidenLineFeeds;

template <typename OnLine>
void ForEachLine(std::string_view text, OnLine onLine) {
    LinesFrom(
        text, 0, [](const char* p, const char* end) { return FindEitherByte(p, end, '\r', '\n'); },
        onLine);
}

}  // namespace word

#if defined(__SSE2__)

namespace sse2 {

inline const char* FindEitherByte(const char* p, const char* end, char a, char b) {
    const __m128i as = _mm_set1_epi8(a);
    const __m128i bs = _mm_set1_epi8(b);
    while (end - p >= 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        const int found =
            _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(bytes, as), _mm_cmpeq_epi8(bytes, bs)));
        if (found) return p + __builtin_ctz(static_cast<unsigned>(found));
        p += 16;
    }
    return word::FindEitherByte(p, end, a, b);
}

inline std::size_t CountLineFeeds(std::string_view text) {
    const char* p = text.data();
    const char* const end = p + text.size();
    std::size_t count = 0;
    // Each LF subtracts -1 from its byte lane; a lane holds up to 255 before
    // the lanes are summed. (A popcount per block is a library call on the
    // baseline x86-64.)
    const __m128i lfs = _mm_set1_epi8('\n');
    while (end - p >= 16) {
        __m128i lanes = _mm_setzero_si128();
        for (int i = 0; i < 255 && end - p >= 16; ++i, p += 16) {
            const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
            lanes = _mm_sub_epi8(lanes, _mm_cmpeq_epi8(bytes, lfs));
        }
        const __m128i sums = _mm_sad_epu8(lanes, _mm_setzero_si128());
        count += static_cast<std::size_t>(_mm_cvtsi128_si32(sums)) +
                 static_cast<std::size_t>(_mm_extract_epi16(sums, 4));
    }
    for (; p < end; ++p) count += *p == '\n';
    return count;
}

inline void WidenLineFeeds(char* data, std::size_t size, std::size_t lfs) {
    const char* r = data + size;  // what is left to move ends here
    char* w = data + size + lfs;  // and goes to end here
    // Sixteen bytes a step while the two ends lie a block apart, so that a
    // block written never covers bytes still to be read.
    const __m128i lfBytes = _mm_set1_epi8('\n');
    while (w - r >= 16 && r - data >= 16) {
        const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(r - 16));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(w - 16), block);
        const auto found = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(block, lfBytes)));
        if (found == 0) {
            r -= 16;
            w -= 16;
            continue;
        }
        // The bytes behind the block's last LF are in place; the LF becomes
        // CR LF over what the store put before them.
        const int behind = __builtin_clz(found) - 16;
        r -= behind + 1;
        w -= behind + 2;
        w[0] = '\r';
        w[1] = '\n';
    }
    while (w != r) {
        const char c = *--r;
        *--w = c;
        if (c == '\n') *--w = '\r';
    }
}

template <typename OnLine>
void ForEachLine(std::string_view text, OnLine onLine) {
    const char* const data = text.data();
    const std::size_t size = text.size();
    std::size_t start = 0;  // where the next line starts
    // Sixty-four bytes a step: the breaks among them as the bits of a mask,
    // taken one by one, so a short line costs a few instructions.
    const __m128i crs = _mm_set1_epi8('\r');
    const __m128i lfs = _mm_set1_epi8('\n');
    for (std::size_t block = 0; block + 64 <= size; block += 64) {
        std::uint64_t breaks = 0;
        for (int k = 0; k < 4; ++k) {
            const __m128i bytes =
                _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + block + 16 * k));
            const auto found = static_cast<unsigned>(_mm_movemask_epi8(
                _mm_or_si128(_mm_cmpeq_epi8(bytes, crs), _mm_cmpeq_epi8(bytes, lfs))));
            breaks |= std::uint64_t{found} << (16 * k);
        }
        for (; breaks != 0; breaks &= breaks - 1) {
            const std::size_t at = block + static_cast<std::size_t>(std::countr_zero(breaks));
            if (at < start) continue;  // the LF of a CR LF, taken with its CR
            onLine(std::string_view(data + start, at - start));
            start = at + (data[at] == '\r' && at + 1 < size && data[at + 1] == '\n' ? 2 : 1);
        }
    }
    LinesFrom(
        text, start,
        [](const char* p, const char* end) { return FindEitherByte(p, end, '\r', '\n'); }, onLine);
}

}  // namespace sse2

namespace builtin = sse2;

#else

namespace builtin = word;

#endif

}  // namespace linebreaks

using linebreaks::builtin::CountLineFeeds;
using linebreaks::builtin::FindEitherByte;
using linebreaks::builtin::ForEachLine;
using linebreaks::builtin::WidenLineFeeds;

// The first CR or LF at or after p, or end.
inline const char* FindLineBreak(const char* p, const char* end) {
    return FindEitherByte(p, end, '\r', '\n');
}

}  // namespace scrivette
