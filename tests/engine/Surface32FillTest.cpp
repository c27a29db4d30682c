// Fills and filters against hand-worked values.
#include <gtest/gtest.h>

#include <functional>

#include "engine/PixelKernelsAvx2.h"
#include "engine/PixelTestSupport.h"

namespace {

using Get = PixelTestBench;

}  // namespace

TEST(Surface32Fill, FillConvertsTheColourAndClamps) {
    PixelTestBench bench;
    PixelSurface* s = bench.Make(4, 4, 0x123456);
    // The surface starts as 0x123456, so the zero fill is visible; on a zeroed surface it would
    // prove nothing.
    EXPECT_EQ(s->Fill(0, nullptr), kStatusOk);
    EXPECT_EQ(Get::CountNot(s, 0), 0);
    EXPECT_EQ(s->Fill(0x000000FF, nullptr), kStatusOk);  // Windows red
    EXPECT_EQ(Get::CountNot(s, 0x00FF0000), 0);

    struct Case {
        Rect rect;
        int expected;
        int32_t changed;
    };
    // Rectangles are clamped to the surface first, and right and bottom are exclusive: (−2,
    // −2)-(2, 2) becomes (0, 0)-(2, 2), four pixels. A miss on one axis is still kStatusOk. Only
    // the last case, negative in both width and height, gives kStatusClippedAway.
    const Case cases[] = {
        {{-2, -2, 2, 2}, kStatusOk, 4},     // partly outside
        {{3, 3, 10, 10}, kStatusOk, 1},
        {{900, 0, 1000, 10}, kStatusOk, 0},  // wholly outside, right
        {{-10, 0, -5, 10}, kStatusOk, 0},    // wholly outside, left
        {{0, -9, 4, -1}, kStatusOk, 0},      // wholly outside, above
        {{2, 2, 2, 4}, kStatusOk, 0},        // no columns
        {{3, 3, 1, 1}, kStatusClippedAway, 0},
    };
    for (const Case& c : cases) {
        PixelSurface* t = bench.Make(4, 4, 0);
        EXPECT_EQ(t->Fill(0x00030201, &c.rect), c.expected) << c.rect.left << "," << c.rect.top;
        EXPECT_EQ(Get::CountNot(t, 0), c.changed) << c.rect.left << "," << c.rect.top;
        if (c.changed > 0) {
            // In both cases that write, exactly one of these two corners is filled and the other
            // is still 0, so the OR yields the fill colour: 0x00030201 with red and blue
            // exchanged.
            EXPECT_EQ(Get::Get(t, 3, 3) | Get::Get(t, 0, 0), 0x00010203u);  // one corner is filled
        }
    }
}

TEST(Surface32Fill, FrameRectOutlinesAndStaysInside) {
    PixelTestBench bench;
    PixelSurface* s = bench.Make(5, 5, 0);
    Rect box = {1, 1, 4, 4};
    ASSERT_EQ(s->FrameRect(0x00FF0000, &box), kStatusOk);  // Windows blue
    // Right and bottom are exclusive here too, so the box (1, 1)-(4, 4) draws its last edges in
    // column 3 and row 3 and leaves the pixel in the middle alone.
    const char* expected[5] = {".....", ".###.", ".#.#.", ".###.", "....."};
    for (int32_t y = 0; y < 5; ++y)
        for (int32_t x = 0; x < 5; ++x)
            EXPECT_EQ(Get::Get(s, x, y), expected[y][x] == '#' ? 0x000000FFu : 0u) << x << "," << y;

    struct Case {
        Rect rect;
        int expected;
        int32_t changed;
    };
    // Unlike Fill, a height of zero or less with a positive width gives kStatusEmptyRect. When
    // both sides are negative, kStatusClippedAway wins. The outline follows the clamped rectangle:
    // (3, 0)-(30, 30) becomes two columns by five rows, all of it edge, so 10 pixels change.
    // Drawing only the visible part of the unclamped outline would change 6.
    const Case cases[] = {
        {{1, 2, 4, 2}, kStatusEmptyRect, 0},  // top equal to bottom
        {{1, 3, 4, 1}, kStatusEmptyRect, 0},  // rows negative, columns not
        {{3, 3, 1, 1}, kStatusClippedAway, 0},
        {{900, 0, 1000, 10}, kStatusOk, 0},
        {{-10, 0, -5, 10}, kStatusOk, 0},
        {{-3, -3, 2, 2}, kStatusOk, 4},  // clamped to (0,0)-(2,2): the outline is all of it
        {{3, 0, 30, 30}, kStatusOk, 10},  // clamped to columns 3 and 4, all five rows
    };
    for (const Case& c : cases) {
        PixelSurface* t = bench.Make(5, 5, 0);
        EXPECT_EQ(t->FrameRect(0xFFFFFF, &c.rect), c.expected) << c.rect.left << "," << c.rect.top;
        EXPECT_EQ(Get::CountNot(t, 0), c.changed) << c.rect.left << "," << c.rect.top;
    }
}

// Colours are given in Windows order and pixels in surface order, so the two hex columns of the
// table cannot be compared digit by digit. Add and subtract clamp each channel at 255 and 0;
// screen computes p + ((255 − p)·c >> 8) and multiply computes p·c >> 8.
TEST(Surface32Fill, ColourArithmeticPerChannel) {
    struct Case {
        const char* name;
        uint32_t pixel, colour, expected;
        std::function<int(PixelSurface*, uint32_t)> op;
    };
    const auto add = [](PixelSurface* s, uint32_t c) { return s->AddColor(c, nullptr); };
    const auto sub = [](PixelSurface* s, uint32_t c) { return s->SubColor(c, nullptr); };
    const auto screen = [](PixelSurface* s, uint32_t c) { return s->ScreenColor(c, nullptr); };
    const auto multiply = [](PixelSurface* s, uint32_t c) { return s->MultiplyColor(c, nullptr); };
    const Case cases[] = {
        // pixel (200,100,50); colour red 128, green 32, blue 16 → (255,132,66)
        {"AddColor", 0x00C86432, 0x00102080, 0x00FF8442, add},
        {"AddColor top byte", 0xAB000000, 0, 0, add},
        // colour red 128, green 32, blue 64 → (72,68,0)
        {"SubColor", 0x00C86432, 0x00402080, 0x00484400, sub},
        // white on black: 255·255>>8 = 254
        {"ScreenColor white", 0, 0x00FFFFFF, 0x00FEFEFE, screen},
        // colour red 128, blue 255: 200+(55·128>>8) = 227, 100, 50+(205·255>>8) = 254
        {"ScreenColor", 0x00C86432, 0x00FF0080, 0x00E364FE, screen},
        {"MultiplyColor half", 0x00C8C8C8, 0x00808080, 0x00646464, multiply},
        // colour red 255, green 128, blue 0: 200·255>>8 = 199, 50, 0
        {"MultiplyColor", 0x00C86432, 0x000080FF, 0x00C73200, multiply},
    };
    for (const Case& c : cases) {
        PixelTestBench bench;
        PixelSurface* s = bench.Make(3, 2, c.pixel);
        ASSERT_EQ(c.op(s, c.colour), kStatusOk) << c.name;
        EXPECT_EQ(Get::Get(s, 2, 1), c.expected) << c.name << std::hex << " got " << Get::Get(s, 2, 1);
        EXPECT_EQ(Get::CountNot(s, c.expected), 0) << c.name;
    }
    // A rectangle limits the work.
    PixelTestBench bench;
    PixelSurface* s = bench.Make(3, 1, 0x00C8C8C8);
    // Only column 1 lies inside, since the right edge 2 is exclusive. 200·128 >> 8 = 100 there,
    // and column 0 keeps 200.
    Rect one = {1, 0, 2, 1};
    s->MultiplyColor(0x00808080, &one);
    EXPECT_EQ(Get::Get(s, 0, 0), 0x00C8C8C8u);
    EXPECT_EQ(Get::Get(s, 1, 0), 0x00646464u);
}

TEST(Surface32Fill, GreyAndSepia) {
    struct Case {
        const char* name;
        uint32_t pixel, expected;
        std::function<int(PixelSurface*)> op;
    };
    const auto average = [](PixelSurface* s) { return s->GreyAverage(nullptr); };
    const auto weighted = [](PixelSurface* s) { return s->GreyWeighted(nullptr); };
    const auto sepia = [](PixelSurface* s) { return s->Sepia(nullptr); };
    // Rounding is always down, and in the weighted grey it happens per channel before the sum:
    // white gives 95 + 127 + 31 = 253, not 255. Sepia scales the tint (240, 200, 145), which is
    // what white turns into, by the brightness x between 0 and 1, so black stays black.
    const Case cases[] = {
        {"average", 0x00C86432, 0x00747474, average},    // 350 / 3 = 116
        {"average near white", 0xFFFFFFFE, 0x00FEFEFE, average},  // 764 / 3 = 254, top byte cleared
        {"weighted white", 0x00FFFFFF, 0x00FDFDFD, weighted},     // 95 + 127 + 31
        {"weighted", 0x00C86432, 0x00838383, weighted},           // 75 + 50 + 6
        {"sepia white", 0x00FFFFFF, 0x00F0C891, sepia},
        {"sepia black", 0x00000000, 0x00000000, sepia},
        // L = 200·0.11 + 100·0.3 + 50·0.59 = 81.5, x = 0.3196: 76.7, 63.9, 46.3
        {"sepia", 0x006432C8, 0x004C3F2E, sepia},
    };
    for (const Case& c : cases) {
        PixelTestBench bench;
        PixelSurface* s = bench.Make(2, 2, c.pixel);
        ASSERT_EQ(c.op(s), kStatusOk) << c.name;
        EXPECT_EQ(Get::Get(s, 1, 1), c.expected) << c.name << std::hex << " got " << Get::Get(s, 1, 1);
    }
}

TEST(Surface32Fill, MosaicAveragesCellPartsOnTheGrid) {
    PixelTestBench bench;
    // Blue channel = x + y.
    PixelSurface* s = bench.Make(30, 30);
    for (int32_t y = 0; y < 30; ++y)
        for (int32_t x = 0; x < 30; ++x) Get::Set(s, x, y, static_cast<uint32_t>(x + y));
    // The cells lie on a grid through (0, 0), not on the rectangle's corner. With size 10, columns
    // 5 to 24 split into 5..10, 10..20 and 20..25, and rows do the same. Each cut cell averages
    // only the pixels inside the rectangle.
    Rect rect = {5, 5, 25, 25};
    ASSERT_EQ(s->Mosaic(10, &rect, 1, 0, 0), kStatusOk);
    EXPECT_EQ(Get::Get(s, 5, 5), 14u);    // (5..10)²: 350 / 25
    EXPECT_EQ(Get::Get(s, 9, 9), 14u);
    // The mean is 14.5 for columns 10 to 19 plus 7 for rows 5 to 9, that is 21.5, and the integer
    // division drops the half.
    EXPECT_EQ(Get::Get(s, 10, 5), 21u);   // (10..20)×(5..10): 1075 / 50
    EXPECT_EQ(Get::Get(s, 19, 9), 21u);
    EXPECT_EQ(Get::Get(s, 24, 24), 44u);  // (20..25)²: 1100 / 25
    EXPECT_EQ(Get::Get(s, 4, 4), 8u);     // outside: untouched
    EXPECT_EQ(Get::Get(s, 25, 25), 50u);

    // The grid through x = 1 cuts a row into (0), (1..3), (3).
    PixelSurface* row = bench.MakeRows(4, 1, {10, 20, 30, 40});
    ASSERT_EQ(row->Mosaic(2, nullptr, 1, 1, 0), kStatusOk);
    // The middle cell gives (20 + 30) / 2 = 25 for both its columns. The end columns are cells of
    // one pixel and keep their values.
    const uint32_t expected[] = {10, 25, 25, 40};
    for (int32_t x = 0; x < 4; ++x) EXPECT_EQ(Get::Get(row, x, 0), expected[x]) << x;

    // Red and green are averaged alike; the top byte is cleared.
    PixelSurface* colour = bench.MakeRows(2, 1, {0xFF102030, 0x00304050});
    ASSERT_EQ(colour->Mosaic(2, nullptr, 1, 0, 0), kStatusOk);
    EXPECT_EQ(Get::Get(colour, 0, 0), 0x00203040u);
}

TEST(Surface32Fill, MosaicStepRuleAndArguments) {
    PixelTestBench bench;
    // n = 64 with step 2 samples every 8th pixel: 64 samples, one of them 128.
    PixelSurface* s = bench.Make(64, 64, 0);
    // The 64 samples sum to 128, so the average is 2. Sampling every second pixel would take 32·32
    // = 1024 samples and give 128 / 1024 = 0, so the result shows the wider spacing.
    Get::Set(s, 8, 8, 128);
    Get::Set(s, 1, 1, 255);  // not a sample
    ASSERT_EQ(s->Mosaic(64, nullptr, 2, 0, 0), kStatusOk);
    // The pixels that were not sampled are overwritten as well, including the 255 at (1, 1).
    EXPECT_EQ(Get::CountNot(s, 2), 0);

    EXPECT_EQ(s->Mosaic(0, nullptr, 1, 0, 0), kStatusBadArgument);
    EXPECT_EQ(s->Mosaic(4, nullptr, 0, 0, 0), kStatusBadArgument);
}

TEST(Surface32Fill, BlurAveragesSamplesOfTheSource) {
    PixelTestBench bench;
    PixelSurface* source = bench.Make(20, 20, 0);
    // With radius 5 and step 2 the samples lie at distances 0, 2 and 4 on either side, five per
    // axis and 25 in all. Column 14 is at distance 4 and counts; column 15 is at distance 5 and
    // does not.
    Get::Set(source, 14, 10, 250);  // a sample of (10, 10) with r = 5, s = 2
    Get::Set(source, 15, 10, 250);  // other parity: never a sample of (10, 10)
    Get::Set(source, 4, 4, 90);     // a sample of (0, 0): rows and columns 0, 2, 4
    PixelSurface* dest = bench.Make(20, 20, 0);
    ASSERT_EQ(dest->Blur(5, source, nullptr, 2), kStatusOk);
    EXPECT_EQ(Get::Get(dest, 10, 10), 10u);  // 250 / 25
    // At the corner only samples inside the source count, and the divisor shrinks with them: three
    // rows by three columns make 9. Dividing by the full 25 would give 3.
    EXPECT_EQ(Get::Get(dest, 0, 0), 10u);    // 90 / 9
    EXPECT_EQ(Get::Get(source, 14, 10), 250u);

    // The rectangle is limited to the source.
    PixelSurface* small = bench.Make(10, 10, 0x00646464);
    PixelSurface* wide = bench.Make(20, 20, 7);
    // Without a rectangle the blur covers only the 10 by 10 area that the source has. Its last
    // pixel (9, 9) keeps the uniform grey, since samples beyond the edge are left out instead of
    // counted as black.
    ASSERT_EQ(wide->Blur(1, small, nullptr, 1), kStatusOk);
    EXPECT_EQ(Get::Get(wide, 9, 9), 0x00646464u);
    EXPECT_EQ(Get::Get(wide, 10, 10), 7u);

    EXPECT_EQ(dest->Blur(0, source, nullptr, 1), kStatusBadArgument);
    EXPECT_EQ(dest->Blur(0, nullptr, nullptr, 1), kStatusBadArgument);  // scalars first
    EXPECT_EQ(dest->Blur(2, nullptr, nullptr, 1), kStatusNullPointer);
    EXPECT_EQ(dest->Blur(2, source, nullptr, 0), kStatusBadArgument);
}

// The eight-pixel steps read exactly the pixels the one-by-one loop reads, at every kind of turn.
TEST(Surface32Fill, RotateIsTheSameWithAndWithoutWideSteps) {
    PixelTestBench bench;
    // 83 is 10·8 + 3, so a full row cannot be done in eight-pixel steps alone. The value y·1000 +
    // x is unique per pixel, so reading a neighbour by mistake shows.
    PixelSurface* picture = bench.Make(83, 61);
    for (int32_t y = 0; y < 61; ++y)
        for (int32_t x = 0; x < 83; ++x) Get::Set(picture, x, y, static_cast<uint32_t>(y * 1000 + x));
    for (float angle : {0.0f, 0.3f, 1.5708f, 2.2f, 3.1416f, 4.0f, 5.9f, -0.7f}) {
        PixelSurface* wide = bench.Make(83, 61, 1);
        PixelSurface* narrow = bench.Make(83, 61, 1);
        pixel::avx2::Allow(true);
        ASSERT_EQ(picture->Rotate(wide, angle, 0), kStatusOk);
        pixel::avx2::Allow(false);
        ASSERT_EQ(picture->Rotate(narrow, angle, 0), kStatusOk);
        // The switch belongs to no surface and outlives this test, so it is turned on again before
        // the comparison, where a failed ASSERT returns at once.
        pixel::avx2::Allow(true);
        for (int32_t y = 0; y < 61; ++y)
            for (int32_t x = 0; x < 83; ++x)
                ASSERT_EQ(Get::Get(wide, x, y), Get::Get(narrow, x, y)) << angle << " at " << x << "," << y;
    }
}

// Blending band by band as the turn draws them, then the rows it does not reach, gives the
// turn followed by one blend, wherever the blended picture lies.
TEST(Surface32Fill, BandsOfATurnBlendLikeTheWhole) {
    PixelTestBench bench;
    PixelSurface* picture = bench.Make(83, 61);
    PixelSurface* image = bench.Make(90, 50);
    for (int32_t y = 0; y < 61; ++y)
        for (int32_t x = 0; x < 83; ++x) Get::Set(picture, x, y, static_cast<uint32_t>((y * 37 + x * 11) * 0x010203));
    for (int32_t y = 0; y < 50; ++y)
        for (int32_t x = 0; x < 90; ++x) Get::Set(image, x, y, static_cast<uint32_t>((x * 5 + y * 3) * 0x030201));
    struct Place {
        int32_t x, y;
        Rect rect;
    };
    // The places cover three clippings: cut on the right, cut at the left and top, and rows 40 to
    // 74, which cross the last turned row and run past the bottom of the target.
    const Place places[] = {{0, 0, {0, 0, 90, 50}}, {-7, -20, {3, 2, 60, 50}}, {10, 40, {0, 10, 80, 45}}};
    for (const Place& place : places) {
        // The targets are nine rows taller than the picture, so rows 61 to 69 get no band and
        // depend on the closing call.
        PixelSurface* whole = bench.Make(83, 70, 0x00112233);
        PixelSurface* banded = bench.Make(83, 70, 0x00112233);
        ASSERT_EQ(picture->Rotate(whole, 0.9f, 0), kStatusOk);
        whole->BlendLevel(place.x, place.y, image, &place.rect, 300);
        // The callback captures nothing and receives this struct through the void pointer. The
        // struct must live until RotateInBands returns, which holds as it is a local of the same
        // loop pass.
        struct Context {
            Surface32* target;
            PixelSurface* image;
            const Place* place;
            int32_t done;
        } context{static_cast<Surface32*>(banded), image, &place, 0};
        // RotateInBands and BlendLevelRows are called through Surface32. static_cast makes no
        // check, so this relies on the bench handing out Surface32 objects.
        auto* turned = static_cast<Surface32*>(picture);
        ASSERT_EQ(turned->RotateInBands(banded, 0.9f, [](void* c, int32_t top, int32_t bottom) {
            auto* b = static_cast<Context*>(c);
            // Bands must arrive from top to bottom and join without gap or overlap. A row covered
            // twice would be blended twice, and a skipped row would not be blended here at all.
            EXPECT_EQ(top, b->done);
            b->target->BlendLevelRows(b->place->x, b->place->y, b->image, &b->place->rect, 300, top, bottom);
            b->done = bottom;
        }, &context), kStatusOk);
        EXPECT_EQ(context.done, 61);
        // The bottom 1 << 30 lies far beyond the surface and stands for no lower limit; clipping
        // ends the range at row 70.
        context.target->BlendLevelRows(place.x, place.y, image, &place.rect, 300, context.done, 1 << 30);
        for (int32_t y = 0; y < 70; ++y)
            for (int32_t x = 0; x < 83; ++x)
                ASSERT_EQ(Get::Get(banded, x, y), Get::Get(whole, x, y)) << place.x << "," << place.y << " at " << x << "," << y;
    }
}

TEST(Surface32Fill, RotateSamplesThePictureAboutItsCentre) {
    PixelTestBench bench;
    PixelSurface* picture = bench.Make(8, 8);
    // All values are at least 0x00100000, so a picture pixel cannot be mistaken for the background
    // 1.
    auto value = [](int32_t x, int32_t y) { return static_cast<uint32_t>(0x00100000 + y * 16 + x); };
    for (int32_t y = 0; y < 8; ++y)
        for (int32_t x = 0; x < 8; ++x) Get::Set(picture, x, y, value(x, y));

    PixelSurface* same = bench.Make(8, 8, 1);
    ASSERT_EQ(picture->Rotate(same, 0.0f, 0), kStatusOk);
    for (int32_t y = 0; y < 8; ++y)
        for (int32_t x = 0; x < 8; ++x) EXPECT_EQ(Get::Get(same, x, y), value(x, y));

    // 0.5 rad: cos 0.8776, sin 0.4794, centre (4, 4).
    PixelSurface* turned = bench.Make(8, 8, 1);
    ASSERT_EQ(picture->Rotate(turned, 0.5f, 0), kStatusOk);
    struct Case {
        int32_t j, i;  // destination
        int32_t sx, sy;  // picture position, −1 when outside
    };
    // With dx = j − 4 and dy = i − 4, the position read is x = 4 + dx·cos − dy·sin and y = 4 +
    // dx·sin + dy·cos. For (6, 2) that is 4 + 1.755 + 0.959 = 6.71 and 4 + 0.959 − 1.755 = 3.20.
    // Truncation goes towards zero, so −0.95 still reads column 0, where rounding down would fall
    // outside.
    const Case cases[] = {
        {6, 2, 6, 3},   // 6.71, 3.20
        {1, 5, 0, 3},   // 0.89, 3.44
        {0, 7, 0, 4},   // −0.95 truncates to 0, 4.72
        {0, 0, -1, -1}, // sy −1.43: outside, kept
        {7, 7, -1, -1}, // sy 8.07: outside, kept
    };
    for (const Case& c : cases) {
        uint32_t expected = c.sx < 0 ? 1u : value(c.sx, c.sy);
        EXPECT_EQ(Get::Get(turned, c.j, c.i), expected) << c.j << "," << c.i;
    }

    EXPECT_EQ(picture->Rotate(nullptr, 0.0f, 0), kStatusNullPointer);
    // A target smaller than the picture is accepted and receives the part that fits; without a
    // turn, (2, 2) still reads (2, 2).
    PixelSurface* smaller = bench.Make(3, 3, 1);
    ASSERT_EQ(picture->Rotate(smaller, 0.0f, 0), kStatusOk);
    EXPECT_EQ(Get::Get(smaller, 2, 2), value(2, 2));
}
