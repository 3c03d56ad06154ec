#pragma once
// The module's byte kernels: the scans that every conversion makes over the
// whole text, and the tests of a block of sixteen bytes that the decoders'
// fast loops make.
//
// Each kernel has the same name in each of its forms:
//   scan::scalar  a byte at a time, for every processor: the reference the
//                 others are tested against;
//   scan::sse2    where the compiler targets x86 (SSE2 is x86-64's baseline);
//   scan::avx2    the two whole-text scans, called only where the processor
//                 has AVX2.
// scan::builtin names the form this build runs: SSE2 on x86, the scalar one
// elsewhere. FindAny and CopyUntilAny below also take AVX2 where the
// processor has it.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "codec/AsciiRun.h"

#if defined(__SSE2__)
#include <immintrin.h>
#endif

namespace scrivette::nkf {

namespace scan {

using Byte = const unsigned char*;

// The size of a block that the block tests take.
constexpr std::ptrdiff_t kBlock = 16;

constexpr unsigned char kEsc = 0x1b, kSo = 0x0e, kSi = 0x0f;

namespace scalar {

// The first byte at or behind p that is a, b or c; end when there is none.
inline Byte FindAny(Byte p, Byte end, unsigned char a, unsigned char b, unsigned char c) {
    while (p < end && *p != a && *p != b && *p != c) ++p;
    return p;
}

// FindAny that also copies the bytes it passes to out, which has room for
// end - p bytes; the other forms may write behind the stop too.
inline Byte CopyUntilAny(Byte p, Byte end, char* out, unsigned char a, unsigned char b,
                         unsigned char c) {
    for (; p < end && *p != a && *p != b && *p != c; ++p) *out++ = static_cast<char>(*p);
    return p;
}

// Sixteen bytes read at once.
struct TBlock {
    unsigned char bytes[kBlock];
};
inline TBlock Load(Byte p) {
    TBlock block;
    std::memcpy(block.bytes, p, kBlock);
    return block;
}
inline void Store(char* out, const TBlock& block) { std::memcpy(out, block.bytes, kBlock); }

// How many of the block's bytes from its start pass the test, 16 for all.
template <typename Test>
int Prefix(const TBlock& block, Test test) {
    int n = 0;
    while (n < kBlock && test(block.bytes[n])) ++n;
    return n;
}

// The plain bytes a fast loop copies as they are: ASCII but for '=' (a
// MIME word may start there), ESC and SO (a JIS designation may start there).
inline int PlainPrefix(const TBlock& block) {
    return Prefix(block,
                  [](unsigned char b) { return b < 0x80 && b != '=' && b != kEsc && b != kSo; });
}

// The same in the ASCII of an ISO-2022-JP text, which also stops at SI and
// the line ends.
inline int JisPlainPrefix(const TBlock& block) {
    return Prefix(block, [](unsigned char b) {
        return b < 0x80 && b != '=' && b != kEsc && b != kSo && b != kSi && b != '\r' && b != '\n';
    });
}

// 0xA1..0xFE, the bytes of EUC-JP's JIS X 0208 pairs.
inline int EucPrefix(const TBlock& block) {
    return Prefix(block, [](unsigned char b) { return b >= 0xa1 && b <= 0xfe; });
}

// Whether the text has an 8-bit byte.
inline bool HasHighByte(Byte p, Byte end) {
    for (; p < end; ++p)
        if (*p >= 0x80) return true;
    return false;
}

// Past the n-th (n >= 1) 8-bit byte at or behind p; nullptr when there are
// fewer.
inline Byte PastHighBytes(Byte p, Byte end, std::uint32_t n) {
    for (; p < end; ++p)
        if (*p >= 0x80 && --n == 0) return p + 1;
    return nullptr;
}

}  // namespace scalar

#if defined(__SSE2__)

namespace sse2 {

inline Byte FindAny(Byte p, Byte end, unsigned char a, unsigned char b, unsigned char c) {
    const __m128i va = _mm_set1_epi8(static_cast<char>(a));
    const __m128i vb = _mm_set1_epi8(static_cast<char>(b));
    const __m128i vc = _mm_set1_epi8(static_cast<char>(c));
    auto hits = [&](Byte q) {
        const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(q));
        return _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(block, va), _mm_cmpeq_epi8(block, vb)),
                            _mm_cmpeq_epi8(block, vc));
    };
    for (; end - p >= 64; p += 64) {  // four blocks a step, tested together
        const __m128i any = _mm_or_si128(_mm_or_si128(hits(p), hits(p + 16)),
                                         _mm_or_si128(hits(p + 32), hits(p + 48)));
        if (_mm_movemask_epi8(any)) break;
    }
    for (; end - p >= 16; p += 16)
        if (const int mask = _mm_movemask_epi8(hits(p)))
            return p + __builtin_ctz(static_cast<unsigned>(mask));
    return scalar::FindAny(p, end, a, b, c);
}

// The copying forms store each block before they test it: what lies behind
// the stop is written over later.
inline Byte CopyUntilAny(Byte p, Byte end, char* out, unsigned char a, unsigned char b,
                         unsigned char c) {
    const __m128i va = _mm_set1_epi8(static_cast<char>(a));
    const __m128i vb = _mm_set1_epi8(static_cast<char>(b));
    const __m128i vc = _mm_set1_epi8(static_cast<char>(c));
    for (; end - p >= 16; p += 16, out += 16) {
        const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out), block);
        const __m128i hits =
            _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(block, va), _mm_cmpeq_epi8(block, vb)),
                         _mm_cmpeq_epi8(block, vc));
        if (const int mask = _mm_movemask_epi8(hits))
            return p + __builtin_ctz(static_cast<unsigned>(mask));
    }
    const Byte q = scalar::FindAny(p, end, a, b, c);
    __builtin_memcpy(out, p, static_cast<std::size_t>(q - p));
    return q;
}

using TBlock = __m128i;
inline TBlock Load(Byte p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
inline void Store(char* out, TBlock block) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), block);
}

inline int PlainPrefix(TBlock block) {
    const __m128i stops =
        _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(block, _mm_set1_epi8('=')),
                                  _mm_cmpeq_epi8(block, _mm_set1_epi8(static_cast<char>(kEsc)))),
                     _mm_cmpeq_epi8(block, _mm_set1_epi8(static_cast<char>(kSo))));
    return __builtin_ctz(static_cast<unsigned>(_mm_movemask_epi8(_mm_or_si128(block, stops))) |
                         0x10000u);
}

inline int JisPlainPrefix(TBlock block) {
    auto is = [block](unsigned char c) {
        return _mm_cmpeq_epi8(block, _mm_set1_epi8(static_cast<char>(c)));
    };
    const __m128i stops =
        _mm_or_si128(_mm_or_si128(_mm_or_si128(is('='), is(kEsc)), _mm_or_si128(is(kSo), is(kSi))),
                     _mm_or_si128(is('\r'), is('\n')));
    return __builtin_ctz(static_cast<unsigned>(_mm_movemask_epi8(_mm_or_si128(block, stops))) |
                         0x10000u);
}

inline int EucPrefix(TBlock block) {
    const __m128i shifted = _mm_xor_si128(block, _mm_set1_epi8(static_cast<char>(0x80)));
    const __m128i in = _mm_and_si128(_mm_cmpgt_epi8(shifted, _mm_set1_epi8(0x20)),
                                     _mm_cmplt_epi8(shifted, _mm_set1_epi8(0x7f)));
    return __builtin_ctz(~static_cast<unsigned>(_mm_movemask_epi8(in)));
}

// 64 bytes a step.
inline bool HasHighByte(Byte p, Byte end) {
    for (; end - p >= 64; p += 64) {
        auto at = [p](int i) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i)); };
        const __m128i any = _mm_or_si128(_mm_or_si128(at(0), at(16)), _mm_or_si128(at(32), at(48)));
        if (_mm_movemask_epi8(any)) return true;
    }
    return scrivette::AsciiRunEnd(p, end) < end;
}

inline Byte PastHighBytes(Byte p, Byte end, std::uint32_t n) {
    for (; end - p >= 16; p += 16) {
        auto mask = static_cast<std::uint32_t>(
            _mm_movemask_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p))));
        std::uint32_t count = mask - (mask >> 1 & 0x5555);  // the bits set, in SWAR
        count = (count & 0x3333) + (count >> 2 & 0x3333);
        count = (count + (count >> 4)) & 0x0f0f;
        count = (count + (count >> 8)) & 0x1f;
        if (count < n) {
            n -= count;
            continue;
        }
        for (; n > 1; --n) mask &= mask - 1;
        return p + __builtin_ctz(mask) + 1;
    }
    return scalar::PastHighBytes(p, end, n);
}

}  // namespace sse2

namespace avx2 {

__attribute__((target("avx2"))) inline __m256i Hits(Byte q, __m256i a, __m256i b, __m256i c) {
    const __m256i block = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(q));
    return _mm256_or_si256(
        _mm256_or_si256(_mm256_cmpeq_epi8(block, a), _mm256_cmpeq_epi8(block, b)),
        _mm256_cmpeq_epi8(block, c));
}

__attribute__((target("avx2"))) inline Byte FindAny(Byte p, Byte end, unsigned char a,
                                                    unsigned char b, unsigned char c) {
    const __m256i va = _mm256_set1_epi8(static_cast<char>(a));
    const __m256i vb = _mm256_set1_epi8(static_cast<char>(b));
    const __m256i vc = _mm256_set1_epi8(static_cast<char>(c));
    for (; end - p >= 64; p += 64) {
        const __m256i any = _mm256_or_si256(Hits(p, va, vb, vc), Hits(p + 32, va, vb, vc));
        if (_mm256_movemask_epi8(any)) break;
    }
    for (; end - p >= 32; p += 32)
        if (const int mask = _mm256_movemask_epi8(Hits(p, va, vb, vc)))
            return p + __builtin_ctz(static_cast<unsigned>(mask));
    return scalar::FindAny(p, end, a, b, c);
}

__attribute__((target("avx2"))) inline Byte CopyUntilAny(Byte p, Byte end, char* out,
                                                         unsigned char a, unsigned char b,
                                                         unsigned char c) {
    const __m256i va = _mm256_set1_epi8(static_cast<char>(a));
    const __m256i vb = _mm256_set1_epi8(static_cast<char>(b));
    const __m256i vc = _mm256_set1_epi8(static_cast<char>(c));
    for (; end - p >= 32; p += 32, out += 32) {
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out),
                            _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)));
        if (const int mask = _mm256_movemask_epi8(Hits(p, va, vb, vc)))
            return p + __builtin_ctz(static_cast<unsigned>(mask));
    }
    const Byte q = scalar::FindAny(p, end, a, b, c);
    __builtin_memcpy(out, p, static_cast<std::size_t>(q - p));
    return q;
}

}  // namespace avx2

namespace builtin = sse2;

#else

namespace builtin = scalar;

#endif

}  // namespace scan

// The first byte at or behind p that is a, b or c; end when there is none.
inline const unsigned char* FindAny(const unsigned char* p, const unsigned char* end,
                                    unsigned char a, unsigned char b, unsigned char c) {
#if defined(__SSE2__)
    static const bool avx2 = __builtin_cpu_supports("avx2");
    if (avx2) return scan::avx2::FindAny(p, end, a, b, c);
#endif
    return scan::builtin::FindAny(p, end, a, b, c);
}

// FindAny that also copies the bytes it passes to out, which has room for
// end - p bytes: one pass for a text that goes through as it is.
inline const unsigned char* CopyUntilAny(const unsigned char* p, const unsigned char* end,
                                         char* out, unsigned char a, unsigned char b,
                                         unsigned char c) {
#if defined(__SSE2__)
    static const bool avx2 = __builtin_cpu_supports("avx2");
    if (avx2) return scan::avx2::CopyUntilAny(p, end, out, a, b, c);
#endif
    return scan::builtin::CopyUntilAny(p, end, out, a, b, c);
}

}  // namespace scrivette::nkf
