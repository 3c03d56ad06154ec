#pragma once
// Finding the first of a few bytes in a long text, 64 bytes a step: the
// scans that every conversion makes over the whole text. AVX2 where the
// processor has it, else SSE2.
#include <immintrin.h>

#include <cstddef>

namespace scrivette::nkf {

namespace scan {

using Byte = const unsigned char*;

inline Byte Tail(Byte p, Byte end, unsigned char a, unsigned char b, unsigned char c) {
    while (p < end && *p != a && *p != b && *p != c) ++p;
    return p;
}

__attribute__((target("avx2"))) inline __m256i Hits(Byte q, __m256i a, __m256i b, __m256i c) {
    const __m256i block = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(q));
    return _mm256_or_si256(
        _mm256_or_si256(_mm256_cmpeq_epi8(block, a), _mm256_cmpeq_epi8(block, b)),
        _mm256_cmpeq_epi8(block, c));
}

__attribute__((target("avx2"))) inline Byte Avx2(Byte p, Byte end, unsigned char a, unsigned char b,
                                                 unsigned char c) {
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
    return Tail(p, end, a, b, c);
}

inline Byte Sse2(Byte p, Byte end, unsigned char a, unsigned char b, unsigned char c) {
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
    return Tail(p, end, a, b, c);
}

// The copying forms store each block before they test it: out has room for
// every byte up to end, and what lies behind the stop is written over later.
__attribute__((target("avx2"))) inline Byte CopyAvx2(Byte p, Byte end, char* out, unsigned char a,
                                                     unsigned char b, unsigned char c) {
    const __m256i va = _mm256_set1_epi8(static_cast<char>(a));
    const __m256i vb = _mm256_set1_epi8(static_cast<char>(b));
    const __m256i vc = _mm256_set1_epi8(static_cast<char>(c));
    for (; end - p >= 32; p += 32, out += 32) {
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out),
                            _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)));
        if (const int mask = _mm256_movemask_epi8(Hits(p, va, vb, vc)))
            return p + __builtin_ctz(static_cast<unsigned>(mask));
    }
    const Byte q = Tail(p, end, a, b, c);
    __builtin_memcpy(out, p, static_cast<std::size_t>(q - p));
    return q;
}

inline Byte CopySse2(Byte p, Byte end, char* out, unsigned char a, unsigned char b,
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
    const Byte q = Tail(p, end, a, b, c);
    __builtin_memcpy(out, p, static_cast<std::size_t>(q - p));
    return q;
}

}  // namespace scan

// The first byte at or behind p that is a, b or c; end when there is none.
inline const unsigned char* FindAny(const unsigned char* p, const unsigned char* end,
                                    unsigned char a, unsigned char b, unsigned char c) {
    static const bool avx2 = __builtin_cpu_supports("avx2");
    return avx2 ? scan::Avx2(p, end, a, b, c) : scan::Sse2(p, end, a, b, c);
}

}  // namespace scrivette::nkf

namespace scrivette::nkf {

// FindAny that also copies the bytes it passes to out, which has room for
// end - p bytes: one pass for a text that goes through as it is.
inline const unsigned char* CopyUntilAny(const unsigned char* p, const unsigned char* end,
                                         char* out, unsigned char a, unsigned char b,
                                         unsigned char c) {
    static const bool avx2 = __builtin_cpu_supports("avx2");
    return avx2 ? scan::CopyAvx2(p, end, out, a, b, c) : scan::CopySse2(p, end, out, a, b, c);
}

}  // namespace scrivette::nkf
