// The 16-bit surface family and its display device against hand-worked values.
#include <gtest/gtest.h>

#include <functional>

#include "engine/Display16.h"
#include "engine/Surface16.h"
#include "engine/Surface16Tables.h"
#include "platform/Window.h"

namespace {

// Packs three 5-bit channels, red in bits 10 to 14, green in 5 to 9 and blue in 0 to 4, with bit
// 15 clear. Values must stay within 0 to 31, or they run into the next channel. Rgb(20, 10, 5) is
// 20480 + 320 + 5 = 0x5145.
constexpr uint16_t Rgb(uint32_t r, uint32_t g, uint32_t b) { return static_cast<uint16_t>((r << 10) | (g << 5) | b); }

// Heap surfaces of a 16-bit device without a window.
class Bench16 {
public:
    Bench16() {
        DisplayDesc desc{kDisplayDescSize, 0, 0, 8, 8, 16, nullptr};
        device.Init(&desc);
    }
    // Returns null when the surface cannot be made, so a test should check it or rely on values it
    // knows. The default fill of 0 gives a black picture to start from.
    PixelSurface* Make(int32_t w, int32_t h, uint16_t value = 0) {
        PixelSurface* s = device.CreateDrawingSurface(0);
        if (s == nullptr || s->Create(w, h) != kStatusOk) return nullptr;
        auto* p = static_cast<uint16_t*>(s->Lock());
        // Pitch counts pixels, not bytes. The loop fills whole rows, including any spare pixels
        // behind the visible width.
        for (int32_t i = 0; i < s->Pitch() * h; ++i) p[i] = value;
        return s;
    }
    static uint16_t Get(Surface* s, int32_t x, int32_t y) {
        // A row starts at y times the pitch; the width would be wrong on a surface with padded
        // rows.
        return static_cast<const uint16_t*>(s->Lock())[y * s->Pitch() + x];
    }
    static void Set(Surface* s, int32_t x, int32_t y, uint16_t v) {
        static_cast<uint16_t*>(s->Lock())[y * s->Pitch() + x] = v;
    }
    Display16 device;
};

// Source and destination differ in each channel, and the three channels of each differ too, so
// swapped operands or channels show in the results.
constexpr uint16_t kDest = Rgb(20, 10, 5);
constexpr uint16_t kSource = Rgb(10, 20, 30);

}  // namespace

TEST(Surface16Tables, EntriesAsWorkedByHand) {
    Bench16 bench;  // a 16-bit surface exists, so the tables do
    ASSERT_TRUE(pixel16::TablesBuilt());
    const pixel16::Tables& t = pixel16::g_tables;
    // Sums stop at 31 and differences at 0, so a result never borrows from or spills into a
    // neighbouring channel of the packed pixel.
    EXPECT_EQ(t.add[20][20], 31);
    EXPECT_EQ(t.subtract[5][9], 0);
    EXPECT_EQ(t.subtract[9][5], 4);
    EXPECT_EQ(t.screen[10][15], 20);  // 10 + 21·15/31
    EXPECT_EQ(t.screen[0][31], 31);
    EXPECT_EQ(t.multiply[20][10], 6);   // 200/31
    EXPECT_EQ(t.blend[20][10][16], 14);  // (20·15 + 10·16)/31 = 460/31
    // The two parts are rounded down separately: 90/31 gives 2 and 160/31 gives 5, together 7.
    // Adding first would give 250/31 = 8.
    EXPECT_EQ(t.overMultiply[20][10][16], 7);  // ⌊6·15/31⌋ + ⌊160/31⌋
    EXPECT_EQ(t.overMultiply[31][31][0], 31);
    // The ends of the level range must be exact: level 0 returns the first operand and 31 the
    // second, with no rounding loss for any pair.
    for (int a = 0; a < 32; ++a) {
        for (int k = 0; k < 32; ++k) {
            ASSERT_EQ(t.blend[a][k][0], a);
            ASSERT_EQ(t.blend[a][k][31], k);
            // These entries are sums of two parts, and one above 31 would no longer fit into a
            // 5-bit channel.
            ASSERT_LE(t.overMultiply[a][k][a], 31);
        }
    }
}

TEST(Surface16, FillsAndColourOperations) {
    struct Case {
        const char* name;
        uint16_t before;
        std::function<int(PixelSurface*)> op;
        uint16_t expected;
    };
    // Colours passed in have red in the low byte and blue in the third, the reverse of the pixel's
    // order. Each 8-bit channel loses its low three bits on the way to five.
    const uint32_t eleven = 0x00585858;  // 0x58 ÷ 8 = 11 in every channel
    // AddColor gives 20 + 11, 10 + 11 and 5 + 11. SubColor gives 9, and the other two channels
    // stop at 0. MultiplyColor rounds down 220/31, 110/31 and 55/31 to 7, 3 and 1. GreyAverage
    // takes 35/3 = 11.
    const Case cases[] = {
        {"Fill red", 0, [](PixelSurface* s) { return s->Fill(0x000000FF, nullptr); }, 0x7C00},
        // red 0x40 → 8, green 0x80 → 16, blue 0xFF → 31
        {"Fill mixed", 0, [](PixelSurface* s) { return s->Fill(0x00FF8040, nullptr); }, Rgb(8, 16, 31)},
        {"AddColor", kDest, [=](PixelSurface* s) { return s->AddColor(eleven, nullptr); }, Rgb(31, 21, 16)},
        {"SubColor", kDest, [=](PixelSurface* s) { return s->SubColor(eleven, nullptr); }, Rgb(9, 0, 0)},
        // 20 + 11·11/31, 10 + 21·11/31, 5 + 26·11/31
        {"ScreenColor", kDest, [=](PixelSurface* s) { return s->ScreenColor(eleven, nullptr); }, Rgb(23, 17, 14)},
        {"MultiplyColor", kDest, [=](PixelSurface* s) { return s->MultiplyColor(eleven, nullptr); }, Rgb(7, 3, 1)},
        // bit 15 carries no colour: rebuilt pixels have it clear
        {"AddColor bit 15", static_cast<uint16_t>(0x8000 | kDest),
         [=](PixelSurface* s) { return s->AddColor(eleven, nullptr); }, Rgb(31, 21, 16)},
        {"GreyAverage", kDest, [](PixelSurface* s) { return s->GreyAverage(nullptr); }, Rgb(11, 11, 11)},
        // ⌊240/31⌋ + 5 + 0
        {"GreyWeighted", kDest, [](PixelSurface* s) { return s->GreyWeighted(nullptr); }, Rgb(12, 12, 12)},
        {"GreyWeighted white", 0x7FFF, [](PixelSurface* s) { return s->GreyWeighted(nullptr); }, Rgb(30, 30, 30)},
        // x = 31/64: ⌊60x⌋, ⌊50x⌋, ⌊36x⌋
        {"Sepia white", 0x7FFF, [](PixelSurface* s) { return s->Sepia(nullptr); }, Rgb(29, 24, 17)},
        {"Sepia", kDest, [](PixelSurface* s) { return s->Sepia(nullptr); }, Rgb(11, 9, 7)},
    };
    for (const Case& c : cases) {
        // Each case gets its own device and surface, so an operation starts from the stated pixel
        // value.
        Bench16 bench;
        PixelSurface* s = bench.Make(3, 2, c.before);
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(c.op(s), kStatusOk) << c.name;
        // Reads the last pixel of the last row, which a loop that stops one column or row early
        // would miss.
        EXPECT_EQ(Bench16::Get(s, 2, 1), c.expected) << c.name;
    }
}

TEST(Surface16, FrameRectAndRectanglesFollowThe32BitRules) {
    Bench16 bench;
    PixelSurface* s = bench.Make(6, 6);
    // Top and bottom are both 2, so the rectangle has no height. FrameRect reports this, whereas
    // Fill further down returns OK for an area that is empty after clamping.
    Rect flat = {1, 2, 5, 2};
    EXPECT_EQ(s->FrameRect(0x00FFFFFF, &flat), kStatusEmptyRect);
    // Right and bottom are exclusive: the frame's far corner is (4, 4), and (2, 2) inside it stays
    // black.
    Rect box = {1, 1, 5, 5};
    EXPECT_EQ(s->FrameRect(0x00FFFFFF, &box), kStatusOk);
    EXPECT_EQ(Bench16::Get(s, 1, 3), 0x7FFF);
    EXPECT_EQ(Bench16::Get(s, 4, 4), 0x7FFF);
    EXPECT_EQ(Bench16::Get(s, 2, 2), 0);
    Rect outside = {-10, -10, -20, -20};  // clamped to an empty area: nothing drawn, 0
    EXPECT_EQ(s->Fill(0x00FFFFFF, &outside), kStatusOk);
}

TEST(Surface16, MosaicKeepsTheSampleStepItIsGiven) {
    Bench16 bench;
    PixelSurface* s = bench.Make(4, 1);
    // Columns 1 and 3 are bright on purpose. Sampling 0 and 2 gives (0 + 10) / 2 = 5, while all
    // four columns would give 72 / 4 = 18.
    const uint16_t reds[4] = {Rgb(0, 0, 0), Rgb(31, 0, 0), Rgb(10, 0, 0), Rgb(31, 0, 0)};
    for (int x = 0; x < 4; ++x) Bench16::Set(s, x, 0, reds[x]);
    // n = 64, s = 2: the 32-bit mosaic would sample every 8th pixel; here columns 0 and 2.
    EXPECT_EQ(s->Mosaic(64, nullptr, 2, 0, 0), kStatusOk);
    // One block of 64 covers the whole row, so all four pixels take the same average.
    for (int x = 0; x < 4; ++x) EXPECT_EQ(Bench16::Get(s, x, 0), Rgb(5, 0, 0)) << x;
    EXPECT_EQ(s->Mosaic(0, nullptr, 1, 0, 0), kStatusBadArgument);
}

TEST(Surface16, BlurAndRotateOnSixteenBitPixels) {
    Bench16 bench;
    PixelSurface* picture = bench.Make(3, 1);
    Bench16::Set(picture, 0, 0, Rgb(30, 0, 0));
    Bench16::Set(picture, 1, 0, Rgb(0, 30, 0));
    Bench16::Set(picture, 2, 0, Rgb(0, 0, 30));
    PixelSurface* blurred = bench.Make(3, 1);
    // Each pixel averages itself and its neighbours within one step. In the middle 30 / 3 = 10 per
    // channel. At the edge only two pixels exist and the sum is divided by two, giving 15, so the
    // border does not darken.
    EXPECT_EQ(blurred->Blur(1, picture, nullptr, 1), kStatusOk);
    EXPECT_EQ(Bench16::Get(blurred, 1, 0), Rgb(10, 10, 10));  // the three pixels averaged
    EXPECT_EQ(Bench16::Get(blurred, 0, 0), Rgb(15, 15, 0));
    // Filled with a value the picture does not hold, so a pixel that Rotate skips would be
    // noticed.
    PixelSurface* turned = bench.Make(3, 1, 0x1234);
    EXPECT_EQ(picture->Rotate(turned, 0.0f, 0), kStatusOk);
    for (int x = 0; x < 3; ++x) EXPECT_EQ(Bench16::Get(turned, x, 0), Bench16::Get(picture, x, 0));
    EXPECT_EQ(picture->Rotate(nullptr, 0.0f, 0), kStatusNullPointer);
}

TEST(Surface16, BlitsClipAndCopyWholePixels) {
    struct Case {
        int32_t x, y;
        int expected;
        int32_t copied;  // pixels of the 8 × 8 destination that changed
    };
    // At 6,6 a corner of 2 × 2 remains, and at -2,0 two columns of four rows. Off the surface in
    // both directions gives the clipped status, but off to the right alone gives OK with nothing
    // drawn, so OK does not prove that pixels changed.
    const Case cases[] = {
        {6, 6, kStatusOk, 4},
        {10, 10, kStatusClippedAway, 0},
        {10, 0, kStatusOk, 0},
        {-2, 0, kStatusOk, 8},
    };
    for (const Case& c : cases) {
        Bench16 bench;
        PixelSurface* dest = bench.Make(8, 8);
        PixelSurface* source = bench.Make(4, 4, 0xFFFF);  // bit 15 included: a plain copy keeps it
        EXPECT_EQ(dest->Blit(c.x, c.y, source, nullptr), c.expected) << c.x;
        int32_t changed = 0;
        for (int y = 0; y < 8; ++y) {
            // Counting one value works because the destination starts at 0 and the source holds
            // 0xFFFF throughout.
            for (int x = 0; x < 8; ++x) changed += Bench16::Get(dest, x, y) == 0xFFFF;
        }
        EXPECT_EQ(changed, c.copied) << c.x;
    }
}

TEST(Surface16, KeyColoursReadInTheSameOrderAsOn32Bits) {
    Bench16 bench;
    PixelSurface* dest = bench.Make(2, 1, 0x1111);
    PixelSurface* source = bench.Make(2, 1);
    Bench16::Set(source, 0, 0, 0x7C00);  // pure red
    Bench16::Set(source, 1, 0, 0x001F);  // pure blue
    // The Windows colour of red (low byte 255) is the key: the red pixel stays out.
    EXPECT_EQ(dest->BlitKey(0, 0, source, nullptr, 0x000000FF), kStatusOk);
    // The key 0x000000FF has to match the pixel 0x7C00. Read in the pixel's own order it would
    // mean blue, and the other pixel would stay out.
    EXPECT_EQ(Bench16::Get(dest, 0, 0), 0x1111);
    EXPECT_EQ(Bench16::Get(dest, 1, 0), 0x001F);

    // Same key with a level per channel: the key pixel keeps the destination, the other one is
    // blended.
    PixelSurface* levelled = bench.Make(2, 1, kDest);
    EXPECT_EQ(levelled->BlitKeyLevel(0, 0, source, nullptr, 0x000000FF, 0x00FFFFFF), kStatusOk);
    EXPECT_EQ(Bench16::Get(levelled, 0, 0), kDest);
    EXPECT_EQ(Bench16::Get(levelled, 1, 0), 0x001F);  // level 31 gives the source

    // Magenta reads the same either way.
    PixelSurface* sprite = bench.Make(2, 1, 0x7C1F);
    PixelSurface* under = bench.Make(2, 1, 0x0210);
    // The whole sprite has the key colour, so neither pixel may change, whichever half of the
    // alternating pattern is drawn.
    EXPECT_EQ(under->BlitKeyAlternate(0, 0, sprite, nullptr, 0x00FF00FF), kStatusOk);
    EXPECT_EQ(Bench16::Get(under, 0, 0), 0x0210);
    EXPECT_EQ(Bench16::Get(under, 1, 0), 0x0210);
}

TEST(Surface16, CheckerboardAndDissolve) {
    Bench16 bench;
    PixelSurface* source = bench.Make(6, 6, 0x7FFF);
    // Row 3 gets a different value in each column, so pixels taken from a wrong column show up in
    // the comparison below.
    for (int x = 0; x < 6; ++x) Bench16::Set(source, x, 3, static_cast<uint16_t>(x));
    PixelSurface* board = bench.Make(4, 2);
    EXPECT_EQ(board->BlitAlternate(0, 0, source, nullptr), kStatusOk);
    // Pixels are copied where x + y is even and left alone elsewhere.
    EXPECT_EQ(Bench16::Get(board, 0, 0), 0x7FFF);
    EXPECT_EQ(Bench16::Get(board, 1, 0), 0);
    EXPECT_EQ(Bench16::Get(board, 0, 1), 0);
    EXPECT_EQ(Bench16::Get(board, 1, 1), 0x7FFF);

    PixelSurface* dissolved = bench.Make(6, 6);
    PixelSurface* blitted = bench.Make(6, 6);
    // Step 16 alone is out of range, and so is a range that runs backwards.
    EXPECT_EQ(dissolved->DissolveStep(0, 0, source, nullptr, 16), kStatusBadArgument);
    EXPECT_EQ(dissolved->DissolveSteps(0, 0, source, nullptr, 5, 3), kStatusBadArgument);
    // Here 16 is accepted as the end of the range. The steps together must cover every pixel once
    // the range is complete, so the result has to equal a plain blit.
    EXPECT_EQ(dissolved->DissolveSteps(0, 0, source, nullptr, 0, 16), kStatusOk);
    blitted->Blit(0, 0, source, nullptr);
    for (int y = 0; y < 6; ++y) {
        for (int x = 0; x < 6; ++x) ASSERT_EQ(Bench16::Get(dissolved, x, y), Bench16::Get(blitted, x, y));
    }
}

TEST(Surface16, ImageArithmeticAndLevelBlends) {
    using Op = std::function<int(PixelSurface*, PixelSurface*)>;
    struct Case {
        const char* name;
        Op op;
        uint16_t expected;
    };
    // AddImage gives 20 + 10, 10 + 20 and 5 + 30, the last stopped at 31; SubImage leaves only red
    // above 0. Levels of 0 to 255 lose their low three bits: 255 becomes 31, 127 becomes 15 and 7
    // becomes 0, which is why BlendLevel 7 changes nothing.
    const Case cases[] = {
        {"AddImage", [](PixelSurface* d, PixelSurface* s) { return d->AddImage(0, 0, s, nullptr); }, Rgb(30, 30, 31)},
        {"SubImage", [](PixelSurface* d, PixelSurface* s) { return d->SubImage(0, 0, s, nullptr); }, Rgb(10, 0, 0)},
        // 200/31, 200/31, 150/31
        {"MultiplyImage", [](PixelSurface* d, PixelSurface* s) { return d->MultiplyImage(0, 0, s, nullptr); },
         Rgb(6, 6, 4)},
        // levels red 0, green 0x80 → 16, blue 31: 20, (150 + 320)/31, 30
        {"BlendColorLevel",
         [](PixelSurface* d, PixelSurface* s) { return d->BlendColorLevel(0, 0, s, nullptr, 0x00FF8000); },
         Rgb(20, 15, 30)},
        // 127 → 15: (20·16 + 10·15)/31, (10·16 + 20·15)/31, (5·16 + 30·15)/31
        {"BlendHalf", [](PixelSurface* d, PixelSurface* s) { return d->BlendHalf(0, 0, s, nullptr); },
         Rgb(15, 14, 17)},
        {"BlendLevel 255", [](PixelSurface* d, PixelSurface* s) { return d->BlendLevel(0, 0, s, nullptr, 255); },
         kSource},
        {"BlendLevel 7", [](PixelSurface* d, PixelSurface* s) { return d->BlendLevel(0, 0, s, nullptr, 7); }, kDest},
    };
    for (const Case& c : cases) {
        Bench16 bench;
        PixelSurface* dest = bench.Make(2, 2, kDest);
        PixelSurface* source = bench.Make(2, 2, kSource);
        EXPECT_EQ(c.op(dest, source), kStatusOk) << c.name;
        EXPECT_EQ(Bench16::Get(dest, 1, 1), c.expected) << c.name;
    }
}

TEST(Surface16, MaskBlendsRuleCopyAndDodge) {
    using Op = std::function<int(PixelSurface*, PixelSurface*, PixelSurface*)>;
    struct Case {
        const char* name;
        uint16_t mask;
        Op op;
        int status;
        uint16_t expected;
    };
    // The mask works per channel: red 0 keeps the destination, green 16 mixes and blue 31 takes
    // the source, so one pixel covers both ends and the middle.
    const uint16_t mask = Rgb(0, 16, 31);
    const Op blit = [](PixelSurface* d, PixelSurface* s, PixelSurface* m) {
        return d->BlitMask(0, 0, s, nullptr, m, 0, 0);
    };
    const Op over = [](PixelSurface* d, PixelSurface* s, PixelSurface* m) {
        return d->BlitMaskOverMultiply(0, 0, s, nullptr, m, 0, 0);
    };
    const Op dodge = [](PixelSurface* d, PixelSurface* s, PixelSurface* m) {
        return d->ColorDodgeMask(0, 0, s, nullptr, m, 0, 0);
    };
    // Builds an operation for a given rule level. The value is captured by copy because the
    // returned function is called long after this lambda's parameter is gone.
    auto rule = [](int32_t value) {
        return Op([value](PixelSurface* d, PixelSurface* s, PixelSurface* m) {
            return d->RuleCopy(0, 0, s, nullptr, m, 0, 0, value);
        });
    };
    // RuleCopy copies where the mask's blue is not above the level divided by 8. 56 and 63 both
    // become 7 and pass blue 7, while 7 becomes 0 and fails. The mask with red and green at 31
    // shows that only blue is read. Operations that report an unsupported type must leave the
    // destination as it was.
    const Case cases[] = {
        {"BlitMask", mask, blit, kStatusOk, Rgb(20, 15, 30)},
        {"BlitMask mask 0", 0, blit, kStatusOk, kDest},
        // 6, 2 + ⌊320/31⌋, 0 + 30
        {"BlitMaskOverMultiply", mask, over, kStatusOk, Rgb(6, 12, 30)},
        // mask 0 multiplies: 200/31, 200/31, 150/31
        {"BlitMaskOverMultiply mask 0", 0, over, kStatusOk, Rgb(6, 6, 4)},
        // s' = (0, 10, 30): 21/32·31 → 20, 11/22·31 → 15, 6/2·31 → 31
        {"ColorDodgeMask", mask, dodge, kStatusOk, Rgb(20, 15, 31)},
        {"ColorDodgeMask mask 0", 0, dodge, kStatusOk, kDest},
        // the rule's level 56 is 7 on the mask's 5-bit blue channel
        {"RuleCopy 56 on blue 7", Rgb(0, 0, 7), rule(56), kStatusOk, kSource},
        {"RuleCopy 63 on blue 7", Rgb(0, 0, 7), rule(63), kStatusOk, kSource},
        {"RuleCopy 7 on blue 7", Rgb(0, 0, 7), rule(7), kStatusOk, kDest},
        {"RuleCopy 0 on blue 0", Rgb(31, 31, 0), rule(0), kStatusOk, kSource},
        {"BlitMaskAlpha", mask,
         [](PixelSurface* d, PixelSurface* s, PixelSurface* m) {
             return d->BlitMaskAlpha(0, 0, s, nullptr, m, 0, 0, 0.5f);
         },
         kStatusUnsupportedType, kDest},
        {"BlitMaskMultiply", mask,
         [](PixelSurface* d, PixelSurface* s, PixelSurface* m) { return d->BlitMaskMultiply(0, 0, s, nullptr, m, 0, 0); },
         kStatusUnsupportedType, kDest},
        {"OverlayGreyMask", mask,
         [](PixelSurface* d, PixelSurface* s, PixelSurface* m) { return d->OverlayGreyMask(0, 0, s, nullptr, m, 0, 0); },
         kStatusUnsupportedType, kDest},
        {"ColorDodge", mask, [](PixelSurface* d, PixelSurface* s, PixelSurface*) { return d->ColorDodge(0, 0, s, nullptr); },
         kStatusUnsupportedType, kDest},
        {"ColorDodgeKey", mask,
         [](PixelSurface* d, PixelSurface* s, PixelSurface*) { return d->ColorDodgeKey(0, 0, s, nullptr, 0); },
         kStatusUnsupportedType, kDest},
        {"ColorDodgeColor", mask,
         [](PixelSurface* d, PixelSurface*, PixelSurface*) {
             Rect r = {0, 0, 2, 2};
             return d->ColorDodgeColor(0, 0, 0x00808080, &r);
         },
         kStatusUnsupportedType, kDest},
    };
    for (const Case& c : cases) {
        Bench16 bench;
        // New surfaces for each case; the operations write into the destination, and the next case
        // expects kDest there.
        PixelSurface* dest = bench.Make(2, 2, kDest);
        PixelSurface* source = bench.Make(2, 2, kSource);
        PixelSurface* weights = bench.Make(2, 2, c.mask);
        EXPECT_EQ(c.op(dest, source, weights), c.status) << c.name;
        EXPECT_EQ(Bench16::Get(dest, 1, 1), c.expected) << c.name;
    }
}

TEST(Display16, SurfacesTypesAndConversion) {
    struct Case {
        uint32_t bits;
        uint32_t type;
    };
    // The device's type follows the requested depth, so 24 gives a 32-bit type, yet the primary
    // surface is 15-bit in all three cases.
    for (const Case c : {Case{16, kSurfaceType15}, Case{15, kSurfaceType15}, Case{24, kSurfaceType32Alt}}) {
        Display16 device;
        DisplayDesc desc{kDisplayDescSize, 0, 0, 801, 4, c.bits, nullptr};
        ASSERT_EQ(device.Init(&desc), kStatusOk);
        EXPECT_EQ(device.GetSurfaceType(), c.type) << c.bits;
        PixelSurface* primary = device.GetPrimary();
        ASSERT_NE(primary, nullptr);
        EXPECT_EQ(primary->info.type, kSurfaceType15);
        // 801 pixels get rows of 808, so each row ends in 7 spare pixels. The byte size counts
        // them too: 808 × 4 × 2 = 6464.
        EXPECT_EQ(primary->Pitch(), 808);
        EXPECT_EQ(primary->GetByteSize(), 808 * 4 * 2);
        EXPECT_EQ(primary->GetColorBits(), 15);
    }
    Display16 device;
    // The first field states the size of the description, and 32 is not the expected one. After
    // this refusal the same device can still be set up with a correct one.
    DisplayDesc bad{32, 0, 0, 8, 8, 16, nullptr};
    EXPECT_EQ(device.Init(&bad), kStatusNotSetUp);
    DisplayDesc desc{kDisplayDescSize, 0, 0, 8, 8, 16, nullptr};
    ASSERT_EQ(device.Init(&desc), kStatusOk);
    // An unknown kind gives a null pointer, so the result needs a check before use.
    EXPECT_EQ(device.CreateSurface(3), nullptr);
    Surface* plain = device.CreateSurface(0);
    ASSERT_NE(plain, nullptr);
    ASSERT_EQ(plain->Create(5, 3), kStatusOk);
    // Unlike the primary, this surface has no spare pixels in its rows of five: 30 bytes in all.
    EXPECT_EQ(plain->GetByteSize(), 5 * 3 * 2);
    EXPECT_EQ(plain->GetColorBits(), 15);
    EXPECT_NE(dynamic_cast<Surface16Dib*>(device.CreateDrawingSurface(2)), nullptr);

    // Without a display the desktop counts as deeper than 16 bits: presents convert.
    EXPECT_EQ(device.BuildConversion(), kStatusOk);
    const uint32_t* table = device.GetConversionTable();
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table[0x7FFF], 0x00FFFFFFu);
    // Five bits widen to eight as value × 8 plus value / 4, so 1 becomes 8, 16 becomes 132 (0x84)
    // and 31 becomes the full 255. The result has red in the high byte and blue in the low one,
    // the reverse of the colours given to Fill.
    EXPECT_EQ(table[Rgb(1, 1, 1)], 0x00080808u);
    EXPECT_EQ(table[Rgb(16, 0, 31)], 0x00840000u | 0xFFu);
    EXPECT_EQ(table[0], 0u);
    // Term releases the table, so a pointer taken before this call must not be used afterwards.
    // Presenting then fails with a status.
    EXPECT_EQ(device.Term(), kStatusOk);
    EXPECT_EQ(device.GetConversionTable(), nullptr);
    EXPECT_EQ(device.PresentAll(), kStatusNoDC);
}

namespace {
// A window needs a message handler; this one answers 0 to everything, leaving the test to call
// OnPaint itself.
intptr_t IgnoreMessages(platform::WindowHandle, uint32_t, uintptr_t, intptr_t) { return 0; }
}  // namespace

TEST(Display16, PresentConvertsTheRectangleIntoTheWindow) {
    // Video must be running before the window is made, and it is shut down only after the device
    // is gone.
    ASSERT_TRUE(platform::InitVideo());
    platform::WindowHandle window = platform::CreateMainWindow("16", 200, 100, IgnoreMessages);
    ASSERT_NE(window, nullptr);
    {
        // The inner block ends the device's life before ShutdownVideo, while its window still
        // exists.
        Display16 device;
        DisplayDesc desc{kDisplayDescSize, 0, 0, 200, 100, 16, window};
        ASSERT_EQ(device.Init(&desc), kStatusOk);
        // The dummy desktop is deeper than 16 bits: the picture goes through the 32-bit DIB.
        EXPECT_EQ(device.GetPresentMode(), 32);
        device.GetPrimary()->Fill(0x00FFFFFF, nullptr);
        // The counters keep running over the window's life, so the test compares readings taken
        // before and after each step.
        const platform::PresentCounts before = platform::GetPresentCounts(window);
        // 110 - 10 by 70 - 20 is 100 × 50 pixels; just these may be uploaded, although the whole
        // primary has been filled.
        Rect part = {10, 20, 110, 70};
        EXPECT_EQ(device.Present(&part), kStatusOk);
        const platform::PresentCounts after = platform::GetPresentCounts(window);
        EXPECT_EQ(after.uploadedPixels - before.uploadedPixels, 100u * 50u);
        // OnPaint brings the whole picture to the window. Of its 20000 pixels 5000 are already
        // there, so at least 15000 more must be uploaded.
        EXPECT_EQ(device.OnPaint(), kStatusOk);
        // The rest of the white picture is new to the window; what changed is uploaded.
        EXPECT_GE(platform::GetPresentCounts(window).uploadedPixels - after.uploadedPixels, 200u * 100u - 100u * 50u);
    }
    platform::ShutdownVideo();
}
