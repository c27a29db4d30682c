// Blits, dissolve, image arithmetic and level blends against hand-worked values.
#include <gtest/gtest.h>

#include <functional>

#include "engine/PixelTestSupport.h"

namespace {

using Get = PixelTestBench;

// The source pixel used by the arithmetic cases: red 200, green 0, blue 50.
constexpr uint32_t kSource = 0x00C80032;
// The destination pixel: 100 in every channel.
constexpr uint32_t kDest = 0x00646464;

}  // namespace

TEST(Surface32Blit, BlitClipsAgainstTheDestination) {
    PixelTestBench bench;
    PixelSurface* dest = bench.Make(800, 600, 1);
    PixelSurface* source = bench.Make(10, 10);
    // Each pixel stores its row and column, both counted from one, so a wrong pairing shows as a
    // wrong value. No source pixel equals the background 1, which lets CountNot count the copied
    // pixels.
    for (int32_t y = 0; y < 10; ++y)
        for (int32_t x = 0; x < 10; ++x) Get::Set(source, x, y, 0x00010000u * (y + 1) + (x + 1));

    // From (795, 595) only 800 − 795 = 5 columns and 600 − 595 = 5 rows remain, hence 25 copied
    // pixels, the last from source (4, 4).
    EXPECT_EQ(dest->Blit(795, 595, source, nullptr), kStatusOk);
    EXPECT_EQ(Get::Get(dest, 795, 595), 0x00010001u);
    EXPECT_EQ(Get::Get(dest, 799, 599), 0x00050005u);
    EXPECT_EQ(Get::CountNot(dest, 1), 25);

    PixelSurface* clean = bench.Make(800, 600, 1);
    // The status separates two kinds of miss. At (900, 700) width and height both fall below zero
    // after clipping, which gives kStatusClippedAway. When only one axis misses, as in the next
    // three calls, the result is kStatusOk and nothing is written.
    EXPECT_EQ(clean->Blit(900, 700, source, nullptr), kStatusClippedAway);
    EXPECT_EQ(clean->Blit(900, 0, source, nullptr), kStatusOk);
    EXPECT_EQ(clean->Blit(800, 0, source, nullptr), kStatusOk);
    EXPECT_EQ(clean->Blit(0, -10, source, nullptr), kStatusOk);
    EXPECT_EQ(Get::CountNot(clean, 1), 0);
}

TEST(Surface32Blit, BlitPairsPixelsAfterClipping) {
    PixelTestBench bench;
    PixelSurface* source = bench.Make(100, 100);
    for (int32_t x = 0; x < 100; ++x) Get::Set(source, x, 0, 0xAB000000u | static_cast<uint32_t>(x));

    PixelSurface* dest = bench.Make(800, 600, 0xEEEEEE);
    // Thirty columns are cut on the left, so destination column d reads source column d + 30:
    // column 69 reads 99 (0x63), the last one, and column 70 has no source left.
    ASSERT_EQ(dest->Blit(-30, 10, source, nullptr), kStatusOk);
    EXPECT_EQ(Get::Get(dest, 0, 10), 0xAB00001Eu);  // column 30, top byte kept
    EXPECT_EQ(Get::Get(dest, 69, 10), 0xAB000063u);
    EXPECT_EQ(Get::Get(dest, 70, 10), 0xEEEEEEu);

    // A rectangle that starts left of the source moves the target by the same cut. Its first five
    // columns do not exist, so source columns 0 to 9 land at 5 to 14 instead of sliding to 0.
    Rect shifted = {-5, 0, 10, 1};
    ASSERT_EQ(dest->Blit(0, 0, source, &shifted), kStatusOk);
    EXPECT_EQ(Get::Get(dest, 4, 0), 0xEEEEEEu);
    EXPECT_EQ(Get::Get(dest, 5, 0), 0xAB000000u);
    EXPECT_EQ(Get::Get(dest, 14, 0), 0xAB000009u);
    EXPECT_EQ(Get::Get(dest, 15, 0), 0xEEEEEEu);

    PixelSurface* edge = bench.Make(800, 1, 0xEEEEEE);
    Rect huge = {0, 0, 500, 500};  // larger than the source
    // Source and destination both limit the copy: the rectangle shrinks to the source, then 800 −
    // 790 = 10 columns and one row fit.
    ASSERT_EQ(edge->Blit(790, 0, source, &huge), kStatusOk);
    EXPECT_EQ(Get::Get(edge, 790, 0), 0xAB000000u);
    EXPECT_EQ(Get::Get(edge, 799, 0), 0xAB000009u);
    EXPECT_EQ(Get::CountNot(edge, 0xEEEEEE), 10);
}

// Columns 0 to 2 move one to the right, so the row should end as 1, 1, 2, 3. A plain left-to-right
// copy would read pixels it had just written and carry 1 into column 3.
TEST(Surface32Blit, BlitOntoItselfOverlapping) {
    PixelTestBench bench;
    PixelSurface* s = bench.MakeRows(4, 1, {1, 2, 3, 4});
    Rect first = {0, 0, 3, 1};
    ASSERT_EQ(s->Blit(1, 0, s, &first), kStatusOk);
    EXPECT_EQ(Get::Get(s, 1, 0), 1u);
    EXPECT_EQ(Get::Get(s, 3, 0), 3u);
}

// The key arrives with red in the low byte, while the surface keeps red in bits 16 to 23. It has
// to be converted before the comparison, which then takes all 32 bits.
TEST(Surface32Blit, KeyIsAWindowsColourComparedWhole) {
    PixelTestBench bench;
    // Windows red 0x000000FF is the surface's 0x00FF0000.
    PixelSurface* source = bench.MakeRows(4, 1, {0x00FF0000, 0x000000FF, 0xFFFF0000, 0x00123456});
    PixelSurface* dest = bench.Make(4, 1, 0x777777);
    ASSERT_EQ(dest->BlitKey(0, 0, source, nullptr, 0x000000FF), kStatusOk);
    EXPECT_EQ(Get::Get(dest, 0, 0), 0x777777u);     // the key
    EXPECT_EQ(Get::Get(dest, 1, 0), 0x0000FFu);     // blue is not the key
    EXPECT_EQ(Get::Get(dest, 2, 0), 0xFFFF0000u);   // a top byte is never the key
    EXPECT_EQ(Get::Get(dest, 3, 0), 0x123456u);

    PixelSurface* magenta = bench.MakeRows(2, 1, {0x00FF00FF, 0x00010203});
    PixelSurface* under = bench.Make(2, 1, 0x777777);
    ASSERT_EQ(under->BlitKey(0, 0, magenta, nullptr, 0x00FF00FF), kStatusOk);
    EXPECT_EQ(Get::Get(under, 0, 0), 0x777777u);
    EXPECT_EQ(Get::Get(under, 1, 0), 0x010203u);
}

// A pixel is copied where destination column plus row is even. The board therefore stays put when
// the source moves, and only the covered columns change.
TEST(Surface32Blit, CheckerboardFollowsDestinationParity) {
    PixelTestBench bench;
    PixelSurface* source = bench.Make(6, 2, 0x00FF0000);
    struct Case {
        int32_t x;
        const char* rows[2];  // '#' copied, '.' kept
    };
    const Case cases[] = {
        {0, {"#.#.#.", ".#.#.#"}},
        {1, {"..#.#.", ".#.#.#"}},
        {-1, {"#.#.#.", ".#.#.."}},  // the source ends at column 4
    };
    for (const Case& c : cases) {
        // The red source holds no magenta, so the keyed variant must give the same board as the
        // plain one.
        for (bool keyed : {false, true}) {
            PixelSurface* dest = bench.Make(6, 2, 0);
            int status = keyed ? dest->BlitKeyAlternate(c.x, 0, source, nullptr, 0x00FF00FF)
                               : dest->BlitAlternate(c.x, 0, source, nullptr);
            ASSERT_EQ(status, kStatusOk);
            for (int32_t y = 0; y < 2; ++y)
                for (int32_t x = 0; x < 6; ++x)
                    EXPECT_EQ(Get::Get(dest, x, y) != 0, c.rows[y][x] == '#')
                        << "x=" << c.x << " keyed=" << keyed << " at " << x << "," << y;
        }
    }
    // Key pixels are skipped on the board too.
    PixelSurface* keySource = bench.MakeRows(2, 1, {0x00FF00FF, 0x00FF00FF});
    PixelSurface* dest = bench.Make(2, 1, 5);
    // Pixel (0, 0) lies on the board and stays 5 only because of the key; (1, 0) is off the board
    // anyway.
    ASSERT_EQ(dest->BlitKeyAlternate(0, 0, keySource, nullptr, 0x00FF00FF), kStatusOk);
    EXPECT_EQ(Get::CountNot(dest, 5), 0);
}

// The level blends compute (s·level + d·(255 − level)) >> 8. The weights add up to 255 but the
// shift divides by 256, so results sit slightly low: white over white gives 254, not 255.
TEST(Surface32Blit, ArithmeticPerChannel) {
    struct Case {
        const char* name;
        uint32_t dest, source, expected;
        std::function<int(PixelSurface*, PixelSurface*)> op;
    };
    const Case cases[] = {
        // (200,100,50) + (100,200,10) = (255,255,60)
        {"AddImage", 0x00C86432, 0x0064C80A, 0x00FFFF3C,
         [](PixelSurface* d, PixelSurface* s) { return d->AddImage(0, 0, s, nullptr); }},
        // (200,100,50) − (100,200,10) = (100,0,40)
        {"SubImage", 0x00C86432, 0x0064C80A, 0x00640028,
         [](PixelSurface* d, PixelSurface* s) { return d->SubImage(0, 0, s, nullptr); }},
        // 200·100>>8 = 78, 100·200>>8 = 78, 50·10>>8 = 1; top bytes dropped
        {"MultiplyImage", 0xFFC86432, 0xFF64C80A, 0x004E4E01,
         [](PixelSurface* d, PixelSurface* s) { return d->MultiplyImage(0, 0, s, nullptr); }},
        // level 64: (200·64+100·191)>>8 = 124, (0+19100)>>8 = 74, (3200+19100)>>8 = 87
        {"BlendLevel 64", kDest, kSource, 0x007C4A57,
         [](PixelSurface* d, PixelSurface* s) { return d->BlendLevel(0, 0, s, nullptr, 64); }},
        // only the low byte counts: 0x1FF is 255; 255·255>>8 = 254, 100·0 = 0
        {"BlendLevel 0x1FF", 0x00646464, 0x00FFFFFF, 0x00FEFEFE,
         [](PixelSurface* d, PixelSurface* s) { return d->BlendLevel(0, 0, s, nullptr, 0x1FF); }},
        // level 0 keeps d·255>>8: 100 becomes 99
        {"BlendLevel 0", kDest, kSource, 0x00636363,
         [](PixelSurface* d, PixelSurface* s) { return d->BlendLevel(0, 0, s, nullptr, 0); }},
        // levels red 64, green 128, blue 255: (12800+19100)>>8 = 124, 12700>>8 = 49, 12750>>8 = 49
        {"BlendColorLevel", kDest, kSource, 0x007C3131,
         [](PixelSurface* d, PixelSurface* s) { return d->BlendColorLevel(0, 0, s, nullptr, 0x00FF8040); }},
        // white over black: 255·127>>8 = 126
        {"BlendHalf", 0x00000000, 0x00FFFFFF, 0x007E7E7E,
         [](PixelSurface* d, PixelSurface* s) { return d->BlendHalf(0, 0, s, nullptr); }},
        {"BlitKeyLevel", kDest, kSource, 0x007C3131,
         [](PixelSurface* d, PixelSurface* s) { return d->BlitKeyLevel(0, 0, s, nullptr, 0x00FF00FF, 0x00FF8040); }},
        // the key (Windows 0x0032 00 C8 is the source pixel) leaves the destination
        {"BlitKeyLevel key", kDest, kSource, kDest,
         [](PixelSurface* d, PixelSurface* s) { return d->BlitKeyLevel(0, 0, s, nullptr, 0x003200C8, 0x00FF8040); }},
    };
    for (const Case& c : cases) {
        PixelTestBench bench;
        PixelSurface* dest = bench.Make(3, 2, c.dest);
        PixelSurface* source = bench.Make(3, 2, c.source);
        ASSERT_EQ(c.op(dest, source), kStatusOk) << c.name;
        EXPECT_EQ(Get::Get(dest, 0, 0), c.expected) << c.name << std::hex << " got " << Get::Get(dest, 0, 0);
        EXPECT_EQ(Get::CountNot(dest, c.expected), 0) << c.name;
    }
}

TEST(Surface32Blit, DissolveStepsCoverEachCellOnce) {
    // Entry n is the column and row, within a 4 by 4 cell, that step n copies. The sixteen pairs
    // are all different, so a full run reaches each pixel once.
    const int32_t offsets[16][2] = {{1, 1}, {3, 3}, {1, 3}, {3, 1}, {0, 0}, {2, 2}, {0, 2}, {2, 0},
                                    {1, 0}, {3, 2}, {1, 2}, {3, 0}, {0, 1}, {2, 3}, {0, 3}, {2, 1}};
    PixelTestBench bench;
    PixelSurface* source = bench.Make(8, 8);
    for (int32_t y = 0; y < 8; ++y)
        for (int32_t x = 0; x < 8; ++x) Get::Set(source, x, y, static_cast<uint32_t>(100 + y * 8 + x));
    for (int32_t step = 0; step < 16; ++step) {
        PixelSurface* dest = bench.Make(8, 8, 0);
        ASSERT_EQ(dest->DissolveStep(0, 0, source, nullptr, step), kStatusOk);
        // An 8 by 8 picture holds four such cells, so one step writes four pixels. The source
        // values start at 100, so none is mistaken for the zero background.
        EXPECT_EQ(Get::CountNot(dest, 0), 4) << step;
        const int32_t cx = offsets[step][0], cy = offsets[step][1];
        EXPECT_EQ(Get::Get(dest, cx, cy), static_cast<uint32_t>(100 + cy * 8 + cx)) << step;
        EXPECT_EQ(Get::Get(dest, cx + 4, cy + 4), static_cast<uint32_t>(100 + (cy + 4) * 8 + cx + 4)) << step;
    }
    // Offsets count from the clipped corner: at (−1, −1), step 4 (0, 0) takes source (1, 1).
    PixelSurface* corner = bench.Make(8, 8, 0);
    // If the offsets counted from the unclipped corner, step 4 would aim at (−1, −1) and (3, 3),
    // and destination (0, 0) would stay zero.
    ASSERT_EQ(corner->DissolveStep(-1, -1, source, nullptr, 4), kStatusOk);
    EXPECT_EQ(Get::Get(corner, 0, 0), static_cast<uint32_t>(100 + 1 * 8 + 1));

    PixelSurface* all = bench.Make(8, 8, 0);
    PixelSurface* plain = bench.Make(8, 8, 0);
    // The end of the range is exclusive, so 0 and 16 mean steps 0 to 15. Together they must equal
    // one plain blit, here clipped at the right and bottom edges.
    EXPECT_EQ(all->DissolveSteps(2, 1, source, nullptr, 0, 16), kStatusOk);
    plain->Blit(2, 1, source, nullptr);
    for (int32_t y = 0; y < 8; ++y)
        for (int32_t x = 0; x < 8; ++x) EXPECT_EQ(Get::Get(all, x, y), Get::Get(plain, x, y)) << x << "," << y;
}

TEST(Surface32Blit, DissolveArgumentChecks) {
    PixelTestBench bench;
    PixelSurface* source = bench.Make(8, 8, 9);
    PixelSurface* dest = bench.Make(8, 8, 0);
    EXPECT_EQ(dest->DissolveStep(0, 0, source, nullptr, 16), kStatusBadArgument);
    EXPECT_EQ(dest->DissolveStep(0, 0, source, nullptr, -1), kStatusBadArgument);
    EXPECT_EQ(dest->DissolveStep(0, 0, nullptr, nullptr, 16), kStatusBadArgument);  // scalars first
    // A range that runs backwards is refused, while equal ends form an empty range that succeeds
    // without writing.
    EXPECT_EQ(dest->DissolveSteps(0, 0, source, nullptr, 5, 3), kStatusBadArgument);
    EXPECT_EQ(dest->DissolveSteps(0, 0, source, nullptr, 5, 5), kStatusOk);
    EXPECT_EQ(Get::CountNot(dest, 0), 0);
    EXPECT_EQ(dest->DissolveStep(900, 700, source, nullptr, 0), kStatusClippedAway);
}
