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

// Positions in 32.32 fixed point, four 64-bit lanes to a register: pixels 0, 1, 4, 5 in one and
// 2, 3, 6, 7 in the other, so that taking the high halves of both gives the eight in order.
VELMO_AVX2 inline __m256i Positions(int64_t v, int64_t step, int64_t first) {
    return _mm256_set_epi64x(v + (first + 5) * step, v + (first + 4) * step, v + (first + 1) * step, v + first * step);
}
VELMO_AVX2 inline __m256i HighHalves(__m256i a, __m256i b) {
    return _mm256_castps_si256(_mm256_shuffle_ps(_mm256_castsi256_ps(a), _mm256_castsi256_ps(b), _MM_SHUFFLE(3, 1, 3, 1)));
}

}  // namespace

VELMO_AVX2 int32_t RotateRow(uint32_t* d, const uint32_t* picture, int32_t pitch, int64_t x, int64_t y,
                             int64_t stepX, int64_t stepY, int32_t n) {
    __m256i xa = Positions(x, stepX, 0), xb = Positions(x, stepX, 2);
    __m256i ya = Positions(y, stepY, 0), yb = Positions(y, stepY, 2);
    const __m256i advanceX = _mm256_set1_epi64x(stepX * 8), advanceY = _mm256_set1_epi64x(stepY * 8);
    const __m256i rowWidth = _mm256_set1_epi32(pitch);
    // The pixels are read one by one (a gather instruction is slower than plain loads on some
    // processors). The picture lines the next 32 pixels will sample are fetched ahead: read
    // along a turned line they defeat the processor's own prefetching.
    const __m256i aheadX = _mm256_set1_epi64x(stepX * 32), aheadY = _mm256_set1_epi64x(stepY * 32);
    // Addresses ahead may lie past the picture's ends: a prefetch of one does nothing.
    const uintptr_t base = reinterpret_cast<uintptr_t>(picture);
    alignas(32) uint32_t offsets[8];
    alignas(32) uint32_t later[8];
    int32_t j = 0;
    for (; j + 8 <= n; j += 8) {
        __m256i index = _mm256_add_epi32(_mm256_mullo_epi32(HighHalves(ya, yb), rowWidth), HighHalves(xa, xb));
        __m256i next = _mm256_add_epi32(
            _mm256_mullo_epi32(HighHalves(_mm256_add_epi64(ya, aheadY), _mm256_add_epi64(yb, aheadY)), rowWidth),
            HighHalves(_mm256_add_epi64(xa, aheadX), _mm256_add_epi64(xb, aheadX)));
        _mm256_store_si256(reinterpret_cast<__m256i*>(offsets), index);
        _mm256_store_si256(reinterpret_cast<__m256i*>(later), next);
        for (int k = 0; k < 8; k += 2) {
            _mm_prefetch(reinterpret_cast<const char*>(base + uintptr_t{later[k]} * 4), _MM_HINT_T0);
        }
        for (int k = 0; k < 8; ++k) d[j + k] = picture[offsets[k]];
        xa = _mm256_add_epi64(xa, advanceX);
        xb = _mm256_add_epi64(xb, advanceX);
        ya = _mm256_add_epi64(ya, advanceY);
        yb = _mm256_add_epi64(yb, advanceY);
    }
    return j;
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
int32_t RotateRow(uint32_t*, const uint32_t*, int32_t, int64_t, int64_t, int64_t, int64_t, int32_t) { return 0; }
}  // namespace avx2
}  // namespace pixel

#endif
