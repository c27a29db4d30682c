// Mask blends, rule copy and colour dodge against hand-worked values.
#include <gtest/gtest.h>

#include <functional>

#include "engine/PixelTestSupport.h"

namespace {

using Get = PixelTestBench;

// Red sits in bits 16 to 23, green in 8 to 15 and blue in 0 to 7. The three mask channels differ,
// so a single pixel shows a full, a half and a zero weight at once.
constexpr uint32_t kDest = 0x00646464;    // 100 in every channel
constexpr uint32_t kSource = 0x00C80032;  // red 200, green 0, blue 50
constexpr uint32_t kMask = 0x00FF8000;    // red 255, green 128, blue 0

using MaskOp = std::function<int(PixelSurface* dest, PixelSurface* source, PixelSurface* mask)>;

}  // namespace

// Surfaces are filled with one colour, so one expected number describes the whole result. The
// arithmetic truncates and the table depends on it: green under the half mask is 12700 / 256 =
// 49.6, which must come out as 49, not 50.
TEST(Surface32Mask, BlendsPerChannel) {
    struct Case {
        const char* name;
        uint32_t dest, source, mask, expected;
        MaskOp op;
    };
    // The null rectangle takes the whole source; the two zeros after the mask are the start
    // position inside the mask.
    const MaskOp blit = [](PixelSurface* d, PixelSurface* s, PixelSurface* m) {
        return d->BlitMask(0, 0, s, nullptr, m, 0, 0);
    };
    // Builds one operation per opacity. The opacity is captured by copy because the returned
    // function runs after this lambda has finished.
    auto alpha = [](float opacity) {
        return MaskOp([opacity](PixelSurface* d, PixelSurface* s, PixelSurface* m) {
            return d->BlitMaskAlpha(0, 0, s, nullptr, m, 0, 0, opacity);
        });
    };
    // Blends like BlitMask and then multiplies the blend by the source, so a dark source still
    // darkens where the mask is zero.
    const MaskOp multiply = [](PixelSurface* d, PixelSurface* s, PixelSurface* m) {
        return d->BlitMaskMultiply(0, 0, s, nullptr, m, 0, 0);
    };
    // The products are divided by 255 here, not shifted by 8, so a full mask channel brings the
    // source in undiminished: 200 stays 200 where BlitMask yields 199.
    const MaskOp over = [](PixelSurface* d, PixelSurface* s, PixelSurface* m) {
        return d->BlitMaskOverMultiply(0, 0, s, nullptr, m, 0, 0);
    };
    // The mask weakens the source first, and the weakened source then dodges the destination. A
    // zero weight therefore leaves 100 at 100.
    const MaskOp dodgeMask = [](PixelSurface* d, PixelSurface* s, PixelSurface* m) {
        return d->ColorDodgeMask(0, 0, s, nullptr, m, 0, 0);
    };
    // Writes one grey value to all three channels, computed from the red of the destination and of
    // the masked source. A destination of 0x0000FFFF therefore turns black, however bright its
    // green and blue are.
    const MaskOp grey = [](PixelSurface* d, PixelSurface* s, PixelSurface* m) {
        return d->OverlayGreyMask(0, 0, s, nullptr, m, 0, 0);
    };
    // Values run destination, source, mask, expected. BlitMask and BlitMaskAlpha leave a pixel
    // alone when its mask is zero, and that test looks at the mask before opacity scales it:
    // opacity 0 over a non-zero mask still turns 100 into 99. Opacity 3 gives the same result as
    // 1.
    const Case cases[] = {
        // 255·200>>8 = 199, 127·100>>8 = 49, 255·100>>8 = 99
        {"BlitMask", kDest, kSource, kMask, 0x00C73163, blit},
        {"BlitMask white", 0, 0x00FFFFFF, 0x00FFFFFF, 0x00FEFEFE, blit},
        {"BlitMask mask 0", kDest, kSource, 0, kDest, blit},
        // top byte of the mask alone makes it non-zero: weights 0 give d·255>>8
        {"BlitMask top byte", kDest, kSource, 0xFF000000, 0x00636363, blit},
        // mask scaled to (127, 64, 0): (12800+25400)>>8 = 149, 19100>>8 = 74, 99
        {"BlitMaskAlpha half", kDest, kSource, kMask, 0x00954A63, alpha(0.5f)},
        {"BlitMaskAlpha 0", kDest, kSource, kMask, 0x00636363, alpha(0.0f)},
        {"BlitMaskAlpha 0 mask 0", kDest, kSource, 0, kDest, alpha(0.0f)},
        {"BlitMaskAlpha 1", kDest, kSource, kMask, 0x00C73163, alpha(1.0f)},
        {"BlitMaskAlpha above 1", kDest, kSource, kMask, 0x00C73163, alpha(3.0f)},
        // e = (199, 49, 99), then e·s>>8: 155, 0, 19
        {"BlitMaskMultiply", kDest, kSource, kMask, 0x009B0013, multiply},
        // mask 0 still multiplies: e = 99, 99·200>>8 = 77, 0, 99·50>>8 = 19
        {"BlitMaskMultiply mask 0", kDest, kSource, 0, 0x004D0013, multiply},
        // ⌊⌊100·200/255⌋·0/255⌋ + 200 = 200; 0; ⌊19·255/255⌋ + 0 = 19
        {"BlitMaskOverMultiply", kDest, kSource, kMask, 0x00C80013, over},
        {"BlitMaskOverMultiply mask 0", kDest, kSource, 0, 0x004E0013, over},
        // s' = (199, 0, 0): red 101/57·255 > 255, green and blue ⌊101/256·255⌋ = 100
        {"ColorDodgeMask", kDest, kSource, kMask, 0x00FF6464, dodgeMask},
        {"ColorDodgeMask mask 0", kDest, kSource, 0, kDest, dodgeMask},
        // t = 199/255, o = 100: ⌊0.7804·0.3922·510⌋ = 156
        {"OverlayGreyMask dark", kDest, kSource, kMask, 0x009C9C9C, grey},
        // o = 200: 255 − ⌊0.2196·0.2157·510⌋ = 255 − 24
        {"OverlayGreyMask light", 0x00C80000, kSource, kMask, 0x00E7E7E7, grey},
        {"OverlayGreyMask red 0", 0x0000FFFF, kSource, kMask, 0, grey},
        {"OverlayGreyMask mask 0", kDest, kSource, 0, kDest, grey},
    };
    for (const Case& c : cases) {
        // The operations overwrite the destination, so each case gets fresh surfaces.
        PixelTestBench bench;
        PixelSurface* dest = bench.Make(5, 3, c.dest);  // five wide: four at a time and one more
        PixelSurface* source = bench.Make(5, 3, c.source);
        PixelSurface* mask = bench.Make(5, 3, c.mask);
        ASSERT_EQ(c.op(dest, source, mask), kStatusOk) << c.name;
        EXPECT_EQ(Get::Get(dest, 0, 0), c.expected) << c.name << std::hex << " got " << Get::Get(dest, 0, 0);
        // Covers all 15 pixels, including the fifth column, which the check at (0,0) cannot see.
        EXPECT_EQ(Get::CountNot(dest, c.expected), 0) << c.name;
    }
}

// One surface may serve as source and mask in the same call; the mask position alone tells the two
// halves apart.
TEST(Surface32Mask, MaskBesideThePictureInOneSurface) {
    PixelTestBench bench;
    // Left half the picture (white), right half its mask: opaque, then empty.
    PixelSurface* sprite = bench.MakeRows(4, 1, {0x00FFFFFF, 0x00FFFFFF, 0x00FFFFFF, 0});
    PixelSurface* dest = bench.Make(2, 1, 0x00101010);
    // Right and bottom are exclusive, so this is two pixels wide and one high.
    Rect picture = {0, 0, 2, 1};
    ASSERT_EQ(dest->BlitMask(0, 0, sprite, &picture, sprite, 2, 0), kStatusOk);
    EXPECT_EQ(Get::Get(dest, 0, 0), 0x00FEFEFEu);
    EXPECT_EQ(Get::Get(dest, 1, 0), 0x00101010u);
}

// Destination, source and mask positions have to move together when one of them is clipped, or
// pixels would be paired with the wrong mask value.
TEST(Surface32Mask, MaskPositionClipsTheArea) {
    PixelTestBench bench;
    PixelSurface* source = bench.MakeRows(8, 1, {1, 2, 3, 4, 5, 6, 7, 8});
    PixelSurface* mask = bench.Make(8, 1, 0x00FFFFFF);
    PixelSurface* dest = bench.Make(12, 1, 0);
    // Mask x −4: destination x and source left both advance by 4.
    ASSERT_EQ(dest->RuleCopy(2, 0, source, nullptr, mask, -4, 0, 255), kStatusOk);
    EXPECT_EQ(Get::Get(dest, 5, 0), 0u);
    // The destination start moves from 2 to 6 and the source start from 0 to 4, so the first pixel
    // copied is the fifth one, value 5. Four pixels remain, ending with value 8 at x 9.
    EXPECT_EQ(Get::Get(dest, 6, 0), 5u);
    EXPECT_EQ(Get::Get(dest, 9, 0), 8u);
    EXPECT_EQ(Get::CountNot(dest, 0), 4);
    EXPECT_EQ(dest->BlitMask(0, 900, source, nullptr, mask, 0, 0), kStatusOk);  // height only
    // With both width and height clipped away the status changes; losing the height alone, as in
    // the call before, still counts as success.
    EXPECT_EQ(dest->BlitMask(900, 900, source, nullptr, mask, 0, 0), kStatusClippedAway);
    EXPECT_EQ(dest->BlitMask(0, 0, source, nullptr, mask, 900, 900), kStatusClippedAway);
}

TEST(Surface32Mask, RuleCopyMatchesTheBlueValueExactly) {
    PixelTestBench bench;
    PixelSurface* source = bench.MakeRows(4, 1, {0xA1, 0xA2, 0xA3, 0xFFA4});
    PixelSurface* mask = bench.MakeRows(4, 1, {0x00000007, 0x00FF0007, 0x00000700, 0x00000008});
    PixelSurface* dest = bench.Make(4, 1, 0);
    ASSERT_EQ(dest->RuleCopy(0, 0, source, nullptr, mask, 0, 0, 7), kStatusOk);
    EXPECT_EQ(Get::Get(dest, 0, 0), 0xA1u);
    EXPECT_EQ(Get::Get(dest, 1, 0), 0xA2u);  // red in the mask does not matter
    EXPECT_EQ(Get::Get(dest, 2, 0), 0u);     // green 7 is not blue 7
    EXPECT_EQ(Get::Get(dest, 3, 0), 0u);     // equality, not a threshold

    // Every value in turn copies every pixel exactly once.
    PixelSurface* all = bench.Make(4, 1, 0);
    // The blue values in the mask are 7, 7, 0 and 8, so value 0 copies the third pixel, 7 the
    // first two and 8 the last. The other values copy nothing.
    for (int32_t v = 0; v < 256; ++v) all->RuleCopy(0, 0, source, nullptr, mask, 0, 0, v);
    for (int32_t x = 0; x < 4; ++x) EXPECT_EQ(Get::Get(all, x, 0), Get::Get(source, x, 0));
}

// Each channel becomes (d + 1) / (256 - s) · 255, truncated and capped at 255. Adding 1 and using
// 256 keeps the divisor above zero even when s is 255.
TEST(Surface32Mask, ColourDodge) {
    PixelTestBench bench;
    // d (100, 0, 255) with s (128, 0, 255): ⌊101/128·255⌋ = 201, ⌊1/256·255⌋ = 0, 255
    PixelSurface* source = bench.MakeRows(5, 1, {0x00800000, 0x008000FF, 0x00FF00FF, 0, 0x00FFFFFF});
    PixelSurface* dest = bench.Make(5, 1, 0x006400FF);
    ASSERT_EQ(dest->ColorDodge(0, 0, source, nullptr), kStatusOk);
    // Black source returns the destination: 101/256·255 truncates to 100. White lifts even a zero
    // channel to full: 1/1·255 = 255.
    const uint32_t expected[] = {0x00C900FF, 0x00C900FF, 0x00FF00FF, 0x006400FF, 0x00FFFFFF};
    for (int32_t x = 0; x < 5; ++x)
        EXPECT_EQ(Get::Get(dest, x, 0), expected[x]) << x << std::hex << " got " << Get::Get(dest, x, 0);

    PixelSurface* keyed = bench.Make(5, 1, 0x006400FF);
    ASSERT_EQ(keyed->ColorDodgeKey(0, 0, source, nullptr, 0x00FF00FF), kStatusOk);  // skips magenta
    // Without the key this pixel would be 0x00FF00FF, as in the unkeyed run above.
    EXPECT_EQ(Get::Get(keyed, 2, 0), 0x006400FFu);
    EXPECT_EQ(Get::Get(keyed, 0, 0), 0x00C900FFu);

    // Constant colour: Windows red 128, blue 255 over (1,0)..(3,0).
    PixelSurface* plain = bench.Make(4, 2, 0x006400FF);
    // Only the width of 2 and height of 1 count. The rectangle's own position, (10,10), lies
    // outside this 4 by 2 surface and has no effect.
    Rect size = {10, 10, 12, 11};
    // The colour argument carries red in its low byte, the reverse of the pixel layout, so
    // 0x00FF0080 means red 0x80 and blue 0xFF.
    ASSERT_EQ(plain->ColorDodgeColor(1, 0, 0x00FF0080, &size), kStatusOk);
    EXPECT_EQ(Get::Get(plain, 1, 0), 0x00C900FFu);
    EXPECT_EQ(Get::Get(plain, 2, 0), 0x00C900FFu);
    EXPECT_EQ(Get::CountNot(plain, 0x006400FF), 2);
    // An area reaching past the surface is cut at its edge.
    Rect wide = {0, 0, 50, 50};
    ASSERT_EQ(plain->ColorDodgeColor(3, 1, 0x00FF0080, &wide), kStatusOk);
    EXPECT_EQ(Get::Get(plain, 3, 1), 0x00C900FFu);
    // Starting at (3,1), the last pixel of the surface, the 50 by 50 area shrinks to one pixel,
    // which raises the count from 2 to 3.
    EXPECT_EQ(Get::CountNot(plain, 0x006400FF), 3);
    Rect inverted = {5, 5, 0, 0};
    EXPECT_EQ(plain->ColorDodgeColor(0, 0, 0, &inverted), kStatusClippedAway);
    // There is no source here to supply a size, so a null rectangle is refused instead of meaning
    // the whole surface.
    EXPECT_EQ(plain->ColorDodgeColor(0, 0, 0, nullptr), kStatusNullPointer);
}
