// The row kernels eight pixels a step, for processors with AVX2 (chosen at run time). The
// arithmetic is that of the SSE2 kernels and the plain formula, bit for bit.
#include "engine/PixelKernelsAvx2.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>

namespace pixel {
namespace avx2 {

namespace {

#define VELMO_AVX2 __attribute__((target("avx2")))

// Channels stay in their 16-bit lanes without unpacking: the "even" lanes of a pixel hold blue
// and red (v & 0x00FF00FF), the "odd" ones green and the top byte (v >> 8 per lane).
VELMO_AVX2 inline __m256i Even(__m256i v) { return _mm256_and_si256(v, _mm256_set1_epi32(0x00FF00FF)); }
VELMO_AVX2 inline __m256i Odd(__m256i v) { return _mm256_srli_epi16(v, 8); }
// Weights per lane: blue and red in the even lanes, green (and 0 for the top byte) in the odd.
VELMO_AVX2 inline __m256i EvenWeights(uint32_t red, uint32_t blue) { return _mm256_set1_epi32(static_cast<int>((red << 16) | blue)); }
VELMO_AVX2 inline __m256i OddWeights(uint32_t green) { return _mm256_set1_epi32(static_cast<int>(green)); }
// Back to pixels from even lanes holding a result in their high byte and odd lanes too; top byte 0.
VELMO_AVX2 inline __m256i Join(__m256i evenHigh, __m256i oddHigh) {
    return _mm256_or_si256(_mm256_srli_epi16(evenHigh, 8), _mm256_and_si256(oddHigh, _mm256_set1_epi32(0x0000FF00)));
}

VELMO_AVX2 inline __m256i Load(const uint32_t* p) { return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)); }
VELMO_AVX2 inline void Store(uint32_t* p, __m256i v) { _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), v); }

// a × wa + b × (255 − wa) per 16-bit lane, as b × 255 + (a − b) × wa modulo 2^16: exact,
// since the true value lies in 0 … 65025. The result's high byte is the channel.
VELMO_AVX2 inline __m256i Mix(__m256i a, __m256i b, __m256i wa) {
    __m256i b255 = _mm256_sub_epi16(_mm256_slli_epi16(b, 8), b);
    return _mm256_add_epi16(b255, _mm256_mullo_epi16(_mm256_sub_epi16(a, b), wa));
}

}  // namespace

VELMO_AVX2 int32_t BlendRow(uint32_t* d, const uint32_t* s, int32_t n, uint32_t red, uint32_t green, uint32_t blue) {
    const __m256i evenWeight = EvenWeights(red, blue);
    const __m256i oddWeight = OddWeights(green);
    int32_t i = 0;
    for (; i + 16 <= n; i += 16) {
        __m256i s0 = Load(s + i), s1 = Load(s + i + 8);
        __m256i d0 = Load(d + i), d1 = Load(d + i + 8);
        Store(d + i, Join(Mix(Even(s0), Even(d0), evenWeight), Mix(Odd(s0), Odd(d0), oddWeight)));
        Store(d + i + 8, Join(Mix(Even(s1), Even(d1), evenWeight), Mix(Odd(s1), Odd(d1), oddWeight)));
    }
    for (; i + 8 <= n; i += 8) {
        __m256i sv = Load(s + i);
        __m256i dv = Load(d + i);
        Store(d + i, Join(Mix(Even(sv), Even(dv), evenWeight), Mix(Odd(sv), Odd(dv), oddWeight)));
    }
    return i;
}

VELMO_AVX2 int32_t MaskRow(uint32_t* d, const uint32_t* s, const uint32_t* m, int32_t n) {
    const __m256i zero = _mm256_setzero_si256();
    int32_t i = 0;
    for (; i + 8 <= n; i += 8) {
        __m256i mv = Load(m + i);
        __m256i keep = _mm256_cmpeq_epi32(mv, zero);
        // Sprites are mostly empty mask around the figure.
        if (_mm256_movemask_epi8(keep) == -1) continue;
        __m256i sv = Load(s + i);
        __m256i dv = Load(d + i);
        // The mask's top byte weighs nothing.
        __m256i oddMask = Odd(_mm256_and_si256(mv, _mm256_set1_epi32(0x0000FF00)));
        __m256i blended = Join(Mix(Even(sv), Even(dv), Even(mv)), Mix(Odd(sv), Odd(dv), oddMask));
        Store(d + i, _mm256_blendv_epi8(blended, dv, keep));
    }
    return i;
}

VELMO_AVX2 int32_t MultiplyRow(uint32_t* d, int32_t n, uint32_t red, uint32_t green, uint32_t blue) {
    const __m256i evenWeight = EvenWeights(red, blue);
    const __m256i oddWeight = OddWeights(green);
    int32_t i = 0;
    for (; i + 8 <= n; i += 8) {
        __m256i dv = Load(d + i);
        Store(d + i, Join(_mm256_mullo_epi16(Even(dv), evenWeight), _mm256_mullo_epi16(Odd(dv), oddWeight)));
    }
    return i;
}

VELMO_AVX2 int32_t ScreenRow(uint32_t* d, int32_t n, uint32_t red, uint32_t green, uint32_t blue) {
    const __m256i evenWeight = EvenWeights(red, blue);
    const __m256i oddWeight = OddWeights(green);
    const __m256i ones = _mm256_set1_epi32(-1);
    int32_t i = 0;
    for (; i + 8 <= n; i += 8) {
        __m256i dv = Load(d + i);
        // (255 − v) × k >> 8 per channel, added bytewise: v + it never passes 255.
        __m256i inverse = _mm256_xor_si256(dv, ones);
        __m256i lift = Join(_mm256_mullo_epi16(Even(inverse), evenWeight), _mm256_mullo_epi16(Odd(inverse), oddWeight));
        Store(d + i, _mm256_and_si256(_mm256_add_epi8(dv, lift), _mm256_set1_epi32(0x00FFFFFF)));
    }
    return i;
}

namespace {
bool g_allowed = true;
}  // namespace

bool Available() {
    static const bool available = __builtin_cpu_supports("avx2");
    return available && g_allowed;
}

void Allow(bool allowed) { g_allowed = allowed; }

}  // namespace avx2
}  // namespace pixel

#else

namespace pixel {
namespace avx2 {
bool Available() { return false; }
void Allow(bool) {}
int32_t BlendRow(uint32_t*, const uint32_t*, int32_t, uint32_t, uint32_t, uint32_t) { return 0; }
int32_t MaskRow(uint32_t*, const uint32_t*, const uint32_t*, int32_t) { return 0; }
int32_t MultiplyRow(uint32_t*, int32_t, uint32_t, uint32_t, uint32_t) { return 0; }
int32_t ScreenRow(uint32_t*, int32_t, uint32_t, uint32_t, uint32_t) { return 0; }
}  // namespace avx2
}  // namespace pixel

#endif
