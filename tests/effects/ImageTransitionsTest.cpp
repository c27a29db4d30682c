#include <gtest/gtest.h>

#include <cmath>

#include "effects/EffectTestSupport.h"
#include "platform/Clock.h"

TEST_F(EffectTest, BlurMeansEverySecondPixelRoundedUp) {
    // Old: black with white at (0, 0) and (100, 100); new: black. The faint trace of the new
    // picture turns white into 255 × 240 >> 8 = 239 before the blur.
    FillPixels(back, [](int x, int y) -> uint32_t { return (x == y && (x == 0 || x == 100)) ? 0x00FFFFFF : 0; });
    FillPixels(fresh, [](int, int) -> uint32_t { return 0; });
    std::vector<uint32_t> blurred;
    display->onPresent = [&](int index) {
        if (index == 15) blurred = {PixelAt(back, 0, 0), PixelAt(back, 101, 101), PixelAt(back, 100, 100), PixelAt(back, 4, 4)};
    };
    Play(31);
    // (0, 0) samples 3 × 3 pixels; (101, 101) 5 × 5 with (100, 100) among them; (100, 100) skips itself.
    EXPECT_EQ(blurred, (std::vector<uint32_t>{0xFF1B1B1B, 0xFF0A0A0A, 0xFF000000, 0xFF0A0A0A}));
    EXPECT_TRUE(BackIs(0));
}

TEST_F(EffectTest, MosaicBlocksFollowTheirGrid) {
    FillPixels(back, [](int x, int) -> uint32_t { return static_cast<uint32_t>(x % 256); });
    FillPixels(fresh, [](int x, int) -> uint32_t { return static_cast<uint32_t>(x / 4) << 8; });
    std::vector<uint32_t> oldPhase, newPhase;
    display->onPresent = [&](int index) {
        if (index == 0) oldPhase = {PixelAt(back, 0, 0), PixelAt(back, 7, 7), PixelAt(back, 8, 0)};
        if (index == 4) newPhase = {PixelAt(back, 31, 0), PixelAt(back, 32, 0), PixelAt(back, 159, 127)};
    };
    display->target = nullptr;
    Play(60);
    EXPECT_EQ(oldPhase[0], oldPhase[1]);
    EXPECT_NE(oldPhase[1], oldPhase[2]);
    // The new picture's 128 blocks are aligned to the bottom-right corner: 32, 160, ...
    EXPECT_NE(newPhase[0], newPhase[1]);
    EXPECT_EQ(newPhase[1], newPhase[2]);
    EXPECT_EQ(PixelAt(back, 799, 0), PixelAt(fresh, 799, 0));
}

TEST_F(EffectTest, ShakeOffsetsAreEvenAndWithinTheAmplitudes) {
    // Each old pixel names its own place, so the offset of a frame can be read back.
    FillPixels(back, [](int x, int y) -> uint32_t { return static_cast<uint32_t>(x) << 12 | static_cast<uint32_t>(y); });
    std::vector<std::pair<int, int>> offsets;
    display->onPresent = [&](int) {
        uint32_t p = PixelAt(back, 400, 300);
        offsets.push_back({400 - static_cast<int>(p >> 12), 300 - static_cast<int>(p & 0xFFF)});
    };
    display->target = nullptr;
    EffectParams params = {{4, 6, 10, 500}, ""};
    EXPECT_EQ(Play(70, &params), 500u);
    ASSERT_EQ(offsets.size(), 51u);  // 50 shaken frames and the new picture
    offsets.pop_back();
    for (auto [dx, dy] : offsets) {
        EXPECT_EQ(dx % 2, 0);
        EXPECT_EQ(dy % 2, 0);
        EXPECT_TRUE(dx >= -6 && dx <= 4) << dx;
        EXPECT_TRUE(dy >= -4 && dy <= 2) << dy;
    }
    EXPECT_TRUE(BackIs(kNew));
}

TEST_F(EffectTest, ShakeCases) {
    struct Case {
        int32_t values[4];
        int32_t waits;
        uint32_t ms;
        uint32_t start;
    };
    const Case cases[] = {
        {{0, 0, 10, 100}, 10, 100, kStart},       // still: the unshaken picture on black every frame
        {{3, 3, 10, 0}, 0, 0, kStart},            // no duration: straight to the new picture
        {{3, 3, 0, 20}, 20, 20, kStart},          // an interval below 1 ms runs at 1 ms
        {{3, 3, 10, -5}, 0, 0, kStart},
        {{3, 3, 10, 100}, 10, 100, 0xFFFFFFD0u},  // across the clock's wrap
    };
    for (const Case& c : cases) {
        platform::UseManualClock(c.start);
        back->Fill(0x00604020, nullptr);
        EffectParams params = {{c.values[0], c.values[1], c.values[2], c.values[3]}, ""};
        bool unshaken = true;
        display->onPresent = [&](int) { unshaken = unshaken && PixelAt(back, 0, 0) != 0; };
        EXPECT_EQ(Play(70, &params), c.ms) << c.values[3];
        EXPECT_EQ(Waits(), c.waits);
        if (c.values[0] == 0) {
            EXPECT_TRUE(unshaken);
        }
        EXPECT_TRUE(BackIs(kNew));
    }
}

TEST_F(EffectTest, FlashEndsWhiteWithoutTheNewPicture) {
    struct Case {
        int32_t duration;
        int32_t waits;
        uint32_t ms;
        size_t presents;
    };
    const Case cases[] = {{10, 0, 0, 1}, {31, 0, 0, 1}, {320, 32, 320, 33}, {-64, 32, 0, 33}};
    for (const Case& c : cases) {
        back->Fill(0x00604020, nullptr);
        EffectParams params = {{c.duration}, ""};
        EXPECT_EQ(Play(71, &params), c.ms) << c.duration;
        EXPECT_EQ(Waits(), c.waits);
        EXPECT_EQ(display->presents.size(), c.presents);
        EXPECT_TRUE(BackIs(0x00FEFEFE, 1)) << c.duration;
    }
}

TEST_F(EffectTest, ColourFadeStepsByTheClockAlone) {
    FillPixels(back, [](int, int) -> uint32_t { return 0; });
    std::vector<uint32_t> shown;
    display->onPresent = [&](int) { shown.push_back(PixelAt(back, 3, 3)); };
    display->target = nullptr;
    // Components above a byte are cut to their low byte: 0x100 is 0, 0x1FF is 255.
    EffectParams params = {{3200, 0x100, 0, 0, 0x1FF, 255, 255}, ""};
    EXPECT_EQ(Play(72, &params), 3100u);
    EXPECT_EQ(Waits(), 0);
    ASSERT_EQ(shown.size(), 32u);
    for (size_t i = 1; i < shown.size(); ++i) EXPECT_EQ(display->presents[i].time - display->presents[i - 1].time, 100u);
    EXPECT_EQ(shown[0], 0x00060606u);   // 7 × 255 >> 8
    EXPECT_EQ(shown[30], 0x00D8D8D8u);  // 217 × 255 >> 8
    EXPECT_EQ(shown[31], 0x00FEFEFEu);
    EXPECT_TRUE(BackIs(0x00FEFEFE));

    // Equal colours tint every step alike.
    shown.clear();
    FillPixels(back, [](int, int) -> uint32_t { return 0; });
    EffectParams same = {{640, 0, 128, 255, 0, 128, 255}, ""};
    EXPECT_EQ(Play(72, &same), 620u);
    ASSERT_EQ(shown.size(), 32u);
    for (uint32_t pixel : shown) EXPECT_EQ(pixel, 0x00FE7F00u);
}

TEST_F(EffectTest, RotationsTurnByTheirFrameAngles) {
    // Old: a thick white ray from the centre to the right edge; new: black. The ray of frame i
    // lies at minus the frame's angle, as the picture is sampled at the turned position.
    FillPixels(fresh, [](int, int) -> uint32_t { return 0; });
    display->target = nullptr;
    struct Case {
        EffectNumber number;
        std::vector<std::pair<int, double>> frames;  // present index, degrees
    };
    const Case cases[] = {{33, {{0, -20}, {1, -39}, {2, -64}, {3, -95}}}, {34, {{0, 20}, {3, 95}}}, {35, {{1, -36}}}};
    auto at = [](double degrees) {
        double t = -degrees * 3.14159265358979 / 180.0;
        return std::pair<int, int>{400 + static_cast<int>(200 * std::cos(t)), 300 + static_cast<int>(200 * std::sin(t))};
    };
    for (const Case& c : cases) {
        FillPixels(back, [](int x, int y) -> uint32_t { return (x >= 400 && y >= 295 && y <= 305) ? 0x00FFFFFF : 0; });
        display->onPresent = [&](int index) {
            for (auto [frame, degrees] : c.frames) {
                if (frame != index) continue;
                auto [x, y] = at(degrees);
                auto [x2, y2] = at(degrees + 15);
                EXPECT_GT(PixelAt(back, x, y) & 0xFF, 100u) << c.number << " frame " << frame;
                EXPECT_LT(PixelAt(back, x2, y2) & 0xFF, 50u) << c.number << " frame " << frame;
            }
        };
        Play(c.number);
    }
}
