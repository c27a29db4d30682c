// The four-at-a-time row kernels against the plain per-pixel formula on varied pixels, for
// every row length up to three steps and a remainder, including top bytes and overlap.
#include "engine/PixelKernels.h"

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
    for (int32_t n = 0; n <= 13; ++n) {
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

TEST(PixelKernels, SourceJustBehindTheDestinationReadsWhatWasWritten) {
    // One pixel to the right onto itself: pixel by pixel, each reads its left neighbour's
    // new value, so the first pixel's colour runs along the row.
    std::vector<uint32_t> row = {0x00102030, 0x00FFFFFF, 0x00000000, 0x00808080, 0x00404040, 0x00202020};
    std::vector<uint32_t> keyed = row;
    pixel::KeyRow(keyed.data() + 1, keyed.data(), 5, 0x00FF00FF);
    for (uint32_t v : keyed) EXPECT_EQ(v, 0x00102030u);
}
