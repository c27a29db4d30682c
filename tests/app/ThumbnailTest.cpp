// Save thumbnails: the fitted size and the block sampling.
#include <gtest/gtest.h>

#include "app/Thumbnail.h"
#include "support/TestDisplay.h"

TEST(Thumbnail, FitsTheBoxKeepingTheAspect) {
    struct Case {
        int32_t width, height, fitWidth, fitHeight;
    };
    const Case cases[] = {
        {800, 600, 640, 480}, {600, 800, 360, 480}, {500, 400, 500, 400}, {1000, 1000, 480, 480},
        {640, 480, 640, 480}, {1280, 400, 640, 200}, {100, 1000, 48, 480},
    };
    for (const Case& c : cases) {
        int32_t w = 0, h = 0;
        FitThumbnailSize(c.width, c.height, 640, 480, &w, &h);
        EXPECT_EQ(w, c.fitWidth) << c.width << "x" << c.height;
        EXPECT_EQ(h, c.fitHeight) << c.width << "x" << c.height;
    }
}

TEST(Thumbnail, SamplesBlocksOfTheSource) {
    TestDisplay display;
    // 800 × 600 into 640 × 480: factor 1.25, so each thumbnail pixel is one source pixel.
    PixelSurface* screen = display.Surface(800, 600);
    for (int y = 0; y < 600; ++y)
        for (int x = 0; x < 800; ++x) display.SetPixel(screen, x, y, static_cast<uint32_t>(x << 12 | y));
    PixelSurface* thumb = display.Surface();
    ASSERT_EQ(MakeThumbnail(screen, thumb, 640, 480), 1);
    ASSERT_EQ(thumb->Width(), 640);
    ASSERT_EQ(thumb->Height(), 480);
    const int probes[][2] = {{0, 0}, {1, 1}, {3, 7}, {639, 479}, {321, 123}};
    for (const auto& p : probes) {
        int sx = p[0] * 5 / 4, sy = p[1] * 5 / 4;
        EXPECT_EQ(display.Pixel(thumb, p[0], p[1]), display.Pixel(screen, sx, sy)) << p[0] << "," << p[1];
    }

    // A width of 3 becomes 8, so the factor is 1 across and 2 down: each pixel averages a
    // block of 1 × 2 channel by channel, with integer division.
    PixelSurface* small = display.Surface(8, 2);
    const uint32_t top[8] = {0x000000, 0x030609, 0xFF0000, 0x00FF00, 0x0000FF, 0x101010, 0x202020, 0x303030};
    const uint32_t bottom[8] = {0x010101, 0x020202, 0xFF0000, 0x00FF00, 0x0000FF, 0x111111, 0x212121, 0x313131};
    for (int x = 0; x < 8; ++x) {
        display.SetPixel(small, x, 0, top[x]);
        display.SetPixel(small, x, 1, bottom[x]);
    }
    PixelSurface* out = display.Surface();
    ASSERT_EQ(ShrinkSurface(3, 1, small, out), 1);
    ASSERT_EQ(out->Width(), 8);
    ASSERT_EQ(out->Height(), 1);
    EXPECT_EQ(display.Pixel(out, 0, 0), 0x000000u);  // (0 + 1) / 2 per channel
    EXPECT_EQ(display.Pixel(out, 1, 0), 0x020405u);  // (3+2)/2, (6+2)/2, (9+2)/2
    EXPECT_EQ(display.Pixel(out, 7, 0), 0x303030u);

    PixelSurface* wide = display.Surface(600, 10);
    ASSERT_EQ(ShrinkSurface(300, 5, wide, out), 1);
    EXPECT_EQ(out->Width(), 304);
    EXPECT_EQ(ShrinkSurface(300, 5, display.Surface(), out), 0);  // a source without pixels
}
