// The eight- and four-at-a-time row kernels against the plain per-pixel formula on varied pixels, for
// every row length up to three steps and a remainder, including top bytes and overlap.
#include "engine/PixelKernels.h"
#include "engine/PixelKernelsAvx2.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

uint32_t Channel(uint32_t p, int shift) { return (p >> shift) & 0xFF; }

template <typename F>
uint32_t Channels(F f) {
    return (f(16) << 16) | (f(8) << 8) | f(0);
}

struct Rows {
    std::vector<uint32_t> dest, source, mask;
    explicit Rows(int32_t n, uint32_t seed) {
        for (int32_t i = 0; i < n; ++i) {
            seed = seed * 1664525u + 1013904223u;
            dest.push_back(seed);
            seed = seed * 1664525u + 1013904223u;
            source.push_back(i % 5 == 2 ? 0x00FF00FF : seed);
            seed = seed * 1664525u + 1013904223u;
            mask.push_back(i % 3 == 1 ? 0 : (i % 7 == 3 ? 0xFF000000 : seed));
        }
    }
};

}  // namespace

TEST(PixelKernels, RowsEqualThePlainFormula) {
    const pixel::Levels levels = {64, 128, 255};
    // With the eight-pixel steps where the processor has them, and without.
    for (bool wide : {true, false}) {
        pixel::avx2::Allow(wide);
        for (int32_t n = 0; n <= 29; ++n) {
            Rows rows(n, 77u + static_cast<uint32_t>(n));
            std::vector<uint32_t> blend = rows.dest, key = rows.dest, mask = rows.dest, multiply = rows.dest,
                                  screen = rows.dest;
            pixel::BlendRow(blend.data(), rows.source.data(), n, levels);
            pixel::KeyRow(key.data(), rows.source.data(), n, 0x00FF00FF);
            pixel::MaskRow(mask.data(), rows.source.data(), rows.mask.data(), n);
            pixel::MultiplyRow(multiply.data(), n, 0x00F08010);
            pixel::ScreenRow(screen.data(), n, 0x00F08010);
            for (int32_t i = 0; i < n; ++i) {
                const uint32_t d = rows.dest[i], s = rows.source[i], m = rows.mask[i];
                const uint32_t k[3] = {levels.blue, levels.green, levels.red};
                auto kOf = [&](int shift) { return k[shift / 8]; };
                EXPECT_EQ(blend[i], Channels([&](int c) {
                              return (Channel(s, c) * kOf(c) + Channel(d, c) * (255 - kOf(c))) >> 8;
                          })) << "blend " << n << ":" << i;
                EXPECT_EQ(key[i], s == 0x00FF00FF ? d : s) << "key " << n << ":" << i;
                uint32_t masked = m == 0 ? d : Channels([&](int c) {
                    return (Channel(d, c) * (255 - Channel(m, c)) + Channel(s, c) * Channel(m, c)) >> 8;
                });
                EXPECT_EQ(mask[i], masked) << "mask " << n << ":" << i;
                EXPECT_EQ(multiply[i], Channels([&](int c) { return Channel(d, c) * Channel(0x00F08010, c) >> 8; }))
                    << "multiply " << n << ":" << i;
                EXPECT_EQ(screen[i], Channels([&](int c) {
                              return Channel(d, c) + ((255 - Channel(d, c)) * Channel(0x00F08010, c) >> 8);
                          })) << "screen " << n << ":" << i;
            }
        }
    }
    pixel::avx2::Allow(true);
}

// Every pair of channel values at the weights where rounding turns: the wide and the narrow
// steps and the plain loop agree with the formula on all of them.
TEST(PixelKernels, BlendAndMaskAreExactForEveryChannelPair) {
    for (bool wide : {true, false}) {
        pixel::avx2::Allow(wide);
        for (uint32_t w : {0u, 1u, 127u, 128u, 254u, 255u}) {
            std::vector<uint32_t> dest, source, mask(256 * 256, w * 0x010101u);
            for (uint32_t a = 0; a < 256; ++a) {
                for (uint32_t b = 0; b < 256; ++b) {
                    source.push_back(a * 0x010101u);
                    dest.push_back(b * 0x010101u | 0xAB000000u);
                }
            }
            std::vector<uint32_t> blend = dest, masked = dest;
            const int32_t n = static_cast<int32_t>(dest.size());
            pixel::BlendRow(blend.data(), source.data(), n, pixel::Levels{w, w, w});
            pixel::MaskRow(masked.data(), source.data(), mask.data(), n);
            for (int32_t i = 0; i < n; ++i) {
                uint32_t want = (Channel(source[i], 0) * w + Channel(dest[i], 0) * (255 - w)) >> 8;
                ASSERT_EQ(blend[i], want * 0x010101u) << wide << " w" << w << " at " << i;
                uint32_t wantMask = w == 0 ? dest[i] : want * 0x010101u;
                ASSERT_EQ(masked[i], wantMask) << wide << " w" << w << " at " << i;
            }
        }
    }
    pixel::avx2::Allow(true);
}

TEST(PixelKernels, SourceJustBehindTheDestinationReadsWhatWasWritten) {
    // One pixel to the right onto itself: pixel by pixel, each reads its left neighbour's
    // new value, so the first pixel's colour runs along the row.
    std::vector<uint32_t> row = {0x00102030, 0x00FFFFFF, 0x00000000, 0x00808080, 0x00404040, 0x00202020};
    std::vector<uint32_t> keyed = row;
    pixel::KeyRow(keyed.data() + 1, keyed.data(), 5, 0x00FF00FF);
    for (uint32_t v : keyed) EXPECT_EQ(v, 0x00102030u);
}
