/*
 * Blends, keys, masks, multiplies or screens one row of 32-bit pixels, storing the result over the
 * destination. A row passes through up to three tiers that share the index i: an AVX2 step where
 * the processor has it, SSE2 steps of four pixels, then the plain PixelMath formula, each taking
 * over at the pixel where the one before stopped. A row of 23 pixels can thus be done as 16, 4 and
 * 3. Nothing is kept between calls, and loads and stores are the unaligned kind, so rows may start
 * at any pixel.
 */
#include "engine/PixelKernels.h"

#include <cstddef>

#include "engine/PixelKernelsAvx2.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace pixel {

namespace {

// A source that starts less than four pixels before its destination would be read after the
// step wrote it in the one-at-a-time order; such rows take the plain loop.
bool ReadsBehind(const uint32_t* d, const uint32_t* s, uintptr_t stepBytes = 16) {
    // With the source one pixel behind, the distance is 4 bytes and the answer is true: d[1] has
    // to be made from the new d[0], which a four-pixel load would fetch too early. At exactly 16
    // bytes a four-pixel step gets false, because the step before stored that whole group. Equal
    // pointers or a source further on also give false, since those pixels are loaded before they
    // are overwritten.
    auto dp = reinterpret_cast<uintptr_t>(d);
    auto sp = reinterpret_cast<uintptr_t>(s);
    return sp < dp && dp - sp < stepBytes;
}

constexpr uintptr_t kWideStep = 32;

#if defined(__SSE2__)
// 16-bit lanes of two pixels in memory order blue, green, red, top byte.
inline __m128i Lanes(uint32_t red, uint32_t green, uint32_t blue) {
    // The arguments run from the highest lane down, so blue lands in lane 0, where unpacking a
    // pixel puts it. The 0 in lanes 3 and 7 makes the top byte of a product 0, as Pack does.
    return _mm_set_epi16(0, static_cast<short>(red), static_cast<short>(green), static_cast<short>(blue), 0,
                         static_cast<short>(red), static_cast<short>(green), static_cast<short>(blue));
}
#endif

}  // namespace

// Levels must lie in 0 to 255, or 255 - k wraps round. With k = 128, source 200 over 100 gives
// (25600 + 12700) >> 8 = 149. Full weight does not quite copy: source 255 at k = 255 gives 65025
// >> 8 = 254.
void BlendRow(uint32_t* d, const uint32_t* s, int32_t n, const Levels& k) {
    int32_t i = 0;
    if (avx2::Available() && !ReadsBehind(d, s, kWideStep)) i = avx2::BlendRow(d, s, n, k.red, k.green, k.blue);
#if defined(__SSE2__)
    if (!ReadsBehind(d, s)) {
        const __m128i zero = _mm_setzero_si128();
        const __m128i weight = Lanes(k.red, k.green, k.blue);
        const __m128i rest = Lanes(255 - k.red, 255 - k.green, 255 - k.blue);
        for (; i + 4 <= n; i += 4) {
            __m128i sv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
            __m128i dv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + i));
            // Each lane sum is at most 255 × 255, so 16 bits hold it.
            __m128i lo = _mm_add_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(sv, zero), weight),
                                       _mm_mullo_epi16(_mm_unpacklo_epi8(dv, zero), rest));
            __m128i hi = _mm_add_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(sv, zero), weight),
                                       _mm_mullo_epi16(_mm_unpackhi_epi8(dv, zero), rest));
            // After the shift a lane holds at most 254, so the saturating pack never clips.
            __m128i out = _mm_packus_epi16(_mm_srli_epi16(lo, 8), _mm_srli_epi16(hi, 8));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i), out);
        }
    }
#endif
    for (; i < n; ++i) d[i] = BlendPixel(d[i], s[i], k);
}

// The comparison covers all 32 bits, so a source pixel whose top byte differs from the key's is
// copied. Both copied and kept pixels retain their own top byte, unlike in the blending kernels,
// which clear it.
void KeyRow(uint32_t* d, const uint32_t* s, int32_t n, uint32_t key) {
    int32_t i = 0;
#if defined(__SSE2__)
    if (!ReadsBehind(d, s)) {
        const __m128i keys = _mm_set1_epi32(static_cast<int>(key));
        for (; i + 4 <= n; i += 4) {
            __m128i sv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
            __m128i dv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + i));
            __m128i isKey = _mm_cmpeq_epi32(sv, keys);
            // Each isKey lane is all ones or all zeros, so this picks the old destination or the
            // source pixel without a branch.
            __m128i out = _mm_or_si128(_mm_and_si128(isKey, dv), _mm_andnot_si128(isKey, sv));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i), out);
        }
    }
#endif
    for (; i < n; ++i) {
        if (s[i] != key) d[i] = s[i];
    }
}

void MaskRow(uint32_t* d, const uint32_t* s, const uint32_t* m, int32_t n) {
    int32_t i = 0;
    // The mask needs the same distance test as the source, since it too is read while d is being
    // written.
    if (avx2::Available() && !ReadsBehind(d, s, kWideStep) && !ReadsBehind(d, m, kWideStep)) i = avx2::MaskRow(d, s, m, n);
#if defined(__SSE2__)
    if (!ReadsBehind(d, s) && !ReadsBehind(d, m)) {
        const __m128i zero = _mm_setzero_si128();
        const __m128i channels = Lanes(0xFF, 0xFF, 0xFF);
        for (; i + 4 <= n; i += 4) {
            __m128i mv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(m + i));
            // Only a mask pixel with all 32 bits 0 leaves the destination alone. One with just its
            // top byte set still goes through the blend with weight 0, which turns a channel of
            // 200 into 200 × 255 >> 8 = 199.
            __m128i keep = _mm_cmpeq_epi32(mv, zero);
            // Sprites are mostly empty mask around the figure.
            if (_mm_movemask_epi8(keep) == 0xFFFF) continue;
            __m128i sv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
            __m128i dv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + i));
            // The mask's top byte weights nothing; both weights are 0 in that lane.
            __m128i mLo = _mm_and_si128(_mm_unpacklo_epi8(mv, zero), channels);
            __m128i mHi = _mm_and_si128(_mm_unpackhi_epi8(mv, zero), channels);
            __m128i lo = _mm_add_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(dv, zero), _mm_sub_epi16(channels, mLo)),
                                       _mm_mullo_epi16(_mm_unpacklo_epi8(sv, zero), mLo));
            __m128i hi = _mm_add_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(dv, zero), _mm_sub_epi16(channels, mHi)),
                                       _mm_mullo_epi16(_mm_unpackhi_epi8(sv, zero), mHi));
            __m128i blended = _mm_packus_epi16(_mm_srli_epi16(lo, 8), _mm_srli_epi16(hi, 8));
            __m128i out = _mm_or_si128(_mm_and_si128(keep, dv), _mm_andnot_si128(keep, blended));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i), out);
        }
    }
#endif
    for (; i < n; ++i) {
        if (m[i] != 0) d[i] = MaskBlend(d[i], s[i], m[i]);
    }
}

// No overlap test is needed: each pixel is made from itself alone. A factor of 255 still darkens
// slightly, 200 becoming 199, while 128 gives 25600 >> 8 = 100.
void MultiplyRow(uint32_t* d, int32_t n, uint32_t k) {
    int32_t i = avx2::Available() ? avx2::MultiplyRow(d, n, Red(k), Green(k), Blue(k)) : 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    const __m128i weight = Lanes(Red(k), Green(k), Blue(k));
    for (; i + 4 <= n; i += 4) {
        __m128i dv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + i));
        __m128i lo = _mm_srli_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(dv, zero), weight), 8);
        __m128i hi = _mm_srli_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(dv, zero), weight), 8);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i), _mm_packus_epi16(lo, hi));
    }
#endif
    for (; i < n; ++i) d[i] = MultiplyPixel(d[i], k);
}

void ScreenRow(uint32_t* d, int32_t n, uint32_t k) {
    int32_t i = avx2::Available() ? avx2::ScreenRow(d, n, Red(k), Green(k), Blue(k)) : 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    const __m128i weight = Lanes(Red(k), Green(k), Blue(k));
    const __m128i full = Lanes(0xFF, 0xFF, 0xFF);
    for (; i + 4 <= n; i += 4) {
        __m128i dv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + i));
        // The top-byte lane is masked off first, so it comes out 0.
        __m128i lo = _mm_and_si128(_mm_unpacklo_epi8(dv, zero), full);
        __m128i hi = _mm_and_si128(_mm_unpackhi_epi8(dv, zero), full);
        // For a channel of 100 and k = 128 this adds 155 × 128 >> 8 = 77 and gives 177. The amount
        // added never exceeds 255 - v, so the sum stays within a byte.
        lo = _mm_add_epi16(lo, _mm_srli_epi16(_mm_mullo_epi16(_mm_sub_epi16(full, lo), weight), 8));
        hi = _mm_add_epi16(hi, _mm_srli_epi16(_mm_mullo_epi16(_mm_sub_epi16(full, hi), weight), 8));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i), _mm_packus_epi16(lo, hi));
    }
#endif
    for (; i < n; ++i) d[i] = ScreenPixel(d[i], k);
}

}  // namespace pixel
