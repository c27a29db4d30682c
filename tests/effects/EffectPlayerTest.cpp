/*
 * Checks how the effect player turns one picture into another: which effect a number and a mode
 * lead to, how many frames it waits for and presents, how long it takes and what it leaves on the
 * back surface. The lookups are checked on their own, while the picture tests play between two
 * flat colours on a display that records its presents. The player and the settings are globals, so
 * loops put back what the previous play changed. The last two tests cover the frame timer on a
 * manual clock and the window messages it takes.
 */
#include <gtest/gtest.h>

#include "app/Globals.h"
#include "app/InputManager.h"
#include "app/SystemSettings.h"
#include "effects/EffectTestSupport.h"
#include "platform/Clock.h"
#include "platform/Window.h"

TEST(EffectModeTest, ModesReplaceDropOrKeepNumbers) {
    struct Case {
        int mode;
        EffectNumber number;
        EffectNumber played;
    };
    // In mode 1, 40 becomes 10 and 46 becomes 20, while 82 keeps its number; mode 2 turns the
    // numbers listed here into 0, the cut. The values 3 and 255 leave the number as it is, like
    // mode 0.
    const Case cases[] = {
        {0, 40, 40}, {0, 50, 50}, {1, 40, 10}, {1, 46, 20}, {1, 47, 20}, {1, 48, 20}, {1, 82, 82}, {1, 83, 83},
        {1, 84, 84}, {1, 20, 20}, {1, 32, 10}, {1, 30, 20}, {1, 31, 10}, {1, 60, 10}, {1, 61, 10}, {1, 50, 10},
        {1, 80, 10}, {1, 81, 10}, {1, 33, 33}, {1, 36, 36}, {1, 70, 70}, {1, 72, 72}, {1, 25, 25}, {1, 27, 27},
        {1, 10, 10}, {1, 87, 87}, {1, 0, 0}, {2, 72, 0}, {2, 40, 0}, {2, 25, 0},
        {3, 40, 40}, {255, 46, 46},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(EffectPlayer::ApplyMode(c.number, c.mode), c.played) << c.mode << " " << c.number;
        EXPECT_FALSE(EffectPlayer::ModeDrops(c.number, c.mode)) << c.mode << " " << c.number;
    }
    // Dropping differs from becoming a cut: a dropped effect leaves the old picture up, while
    // number 0 still brings in the new one.
    EXPECT_TRUE(EffectPlayer::ModeDrops(70, 2));
    EXPECT_TRUE(EffectPlayer::ModeDrops(71, 2));
}

TEST(EffectModeTest, NumbersWithoutHandlerAreCuts) {
    // Covers a negative, values past 87 and gaps such as 13 and 51, so the lookup must hold at
    // both ends as well as in the holes.
    for (EffectNumber number : {88, 255, -1, 9, 13, 28, 32, 37, 51, 62, 73, 79}) {
        EXPECT_EQ(EffectPlayer::HandlerOf(number), EffectPlayer::kCutHandler) << number;
    }
    EXPECT_EQ(EffectPlayer::HandlerOf(0), 0);
    EXPECT_EQ(EffectPlayer::HandlerOf(30), 12);
    EXPECT_EQ(EffectPlayer::HandlerOf(31), 12);
    EXPECT_EQ(EffectPlayer::HandlerOf(87), 40);
}

// Frames, time and presents of every effect that needs no parameters, from one flat picture to
// another; the distance to the new picture never grows (but in the rotations, whose turning
// picture covers corners blended before), and the last frame is the new picture where the
// effect ends with one.
TEST_F(EffectTest, FramesTimesAndEndOfEveryEffect) {
    enum End { kExact, kNearly, kPartly };
    struct Case {
        EffectNumber number;
        int32_t waits;
        uint32_t ms;
        size_t presents;
        End end;
        bool monotonic;
    };
    // The time is often waits times the effect's interval: 10 takes 4 × 100 = 400 ms, while 40
    // uses 30 ms of its own, so 20 × 30 = 600. Effect 20 presents four times but waits three, so
    // one present has no wait.
    const Case cases[] = {
        {0, 0, 0, 1, kExact, true},       {10, 4, 400, 4, kExact, true},     {11, 8, 800, 8, kExact, true},
        {12, 16, 1600, 16, kExact, true}, {20, 3, 300, 4, kExact, true},     {21, 7, 700, 8, kExact, true},
        {22, 15, 1500, 16, kExact, true}, {23, 31, 3100, 32, kExact, true},  {24, 3, 30, 4, kExact, true},
        {30, 78, 7800, 80, kExact, true}, {31, 32, 3200, 32, kExact, true},  {33, 15, 60, 16, kExact, false},
        {34, 15, 60, 16, kExact, false},   {35, 31, 124, 32, kExact, false},   {36, 31, 124, 32, kExact, false},
        {40, 20, 600, 20, kExact, true},  {41, 20, 600, 20, kExact, true},   {42, 32, 960, 32, kExact, true},
        {43, 51, 510, 51, kExact, true},  {44, 20, 600, 21, kExact, true},   {45, 40, 1200, 41, kExact, true},
        {47, 107, 3210, 108, kExact, true}, {48, 66, 1980, 67, kExact, true}, {49, 40, 400, 40, kExact, true},
        {60, 9, 270, 10, kExact, true},   {61, 15, 2040, 16, kExact, true},  {80, 108, 1080, 108, kPartly, true},
        {81, 118, 1180, 118, kNearly, true}, {82, 69, 690, 69, kPartly, true}, {83, 80, 800, 80, kNearly, true},
        {84, 30, 600, 31, kExact, true},  {85, 30, 600, 31, kExact, true},   {86, 40, 800, 41, kExact, true},
        {87, 41, 820, 42, kExact, true},  {88, 0, 0, 1, kExact, true},       {-1, 0, 0, 1, kExact, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.number);
        // The previous case left its end picture here, and some effects leave another interval
        // behind, so both are set again to give each case the same start.
        back->Fill(0x00604020, nullptr);
        g_effectPlayer.frameInterval = 100;
        uint32_t ms = Play(c.number);
        EXPECT_EQ(Waits(), c.waits);
        EXPECT_EQ(ms, c.ms);
        EXPECT_EQ(display->presents.size(), c.presents);
        for (size_t i = 1; i < display->presents.size() && c.monotonic; ++i) {
            ASSERT_LE(display->presents[i].distance, display->presents[i - 1].distance) << "frame " << i;
        }
        // Full-strength level blends keep 255/256 of the new picture.
        if (c.end == kExact) {
            EXPECT_TRUE(BackIs(kNew));
        } else if (c.end == kNearly) {
            EXPECT_TRUE(BackIs(Blended(kOld, kNew, 255)));
        } else {
            // A kPartly effect must really stop short: if 80 or 82 came to reach the full blend,
            // this check would fail.
            EXPECT_FALSE(BackIs(Blended(kOld, kNew, 255), 1));
        }
    }
}

TEST_F(EffectTest, HandlersThatChangeTheIntervalRestoreIt) {
    struct Case {
        EffectNumber number;
        int32_t after;
    };
    // 10-12 and 20-23 leave 100, 24 leaves 10, the soft wipes 30 ms; the others restore.
    const Case cases[] = {{40, 77}, {42, 77}, {43, 77}, {44, 77}, {49, 77}, {84, 77}, {87, 77}, {80, 77},
                          {10, 100}, {24, 10}, {47, 30}, {46, 77}, {33, 4}, {60, 30}, {61, 100}};
    display->drawTime = 100;  // keeps the time-paced wipe short
    for (const Case& c : cases) {
        // 77 matches none of the intervals the other effects leave, so finding it afterwards shows
        // that the caller's value is still in force.
        g_effectPlayer.frameInterval = 77;
        Play(c.number);
        EXPECT_EQ(g_effectPlayer.frameInterval, c.after) << c.number;
    }
}

TEST_F(EffectTest, CutCopiesTheNewPictureAndPresentsOnce) {
    Play(0);
    EXPECT_TRUE(BackIs(kNew));
    ASSERT_EQ(display->presents.size(), 1u);
    EXPECT_EQ(display->presents[0].area, (Rect{0, 0, 800, 600}));
}

TEST_F(EffectTest, CutWithRectanglesDrawsAndPresentsTheCallersArea) {
    Rect source{0, 0, 100, 100};
    Rect destination{50, 60, 150, 160};
    display->presents.clear();
    // Start is called directly to pass the rectangles. Their right and bottom edges are exclusive,
    // so 149, 159 is the last new pixel and 150, 160 is still old.
    EXPECT_EQ(g_effectPlayer.Start(fresh, 0, nullptr, &source, &destination), 1);
    EXPECT_EQ(PixelAt(back, 50, 60), kNew);
    EXPECT_EQ(PixelAt(back, 149, 159), kNew);
    EXPECT_EQ(PixelAt(back, 150, 160), kOld);
    EXPECT_EQ(PixelAt(back, 49, 60), kOld);
    ASSERT_EQ(display->presents.size(), 1u);
    EXPECT_EQ(display->presents[0].area, destination);
}

TEST_F(EffectTest, WithoutAnImageNothingIsDrawn) {
    EXPECT_EQ(g_effectPlayer.Start(nullptr, 20), 0);
    EXPECT_TRUE(display->presents.empty());
    EXPECT_TRUE(BackIs(kOld));
}

TEST_F(EffectTest, PictureOfAnotherSizeIsACut) {
    fresh = MakeSurface(kNew, 400, 300);
    display->target = nullptr;
    // Between equal sizes effect 47 waits 107 times. This picture is 400 × 300, so it is copied
    // unscaled to the top left corner at once and the rest keeps the old colour.
    uint32_t ms = Play(47);
    EXPECT_EQ(ms, 0u);
    EXPECT_EQ(Waits(), 0);
    ASSERT_EQ(display->presents.size(), 1u);
    EXPECT_EQ(PixelAt(back, 399, 299), kNew);
    EXPECT_EQ(PixelAt(back, 400, 300), kOld);
}

TEST_F(EffectTest, EffectModeTwoDropsShakeAndFlashAndCutsTheRest) {
    g_systemSettings.data.effectMode = 2;
    // Parameters are passed because 50, 70, 71 and 72 are cuts without them, which would hide what
    // mode 2 does.
    EffectParams params = {{4, 4, 10, 200, 0, 0, 0}, ""};
    for (EffectNumber number : {70, 71}) {
        EXPECT_EQ(Play(number, &params), 0u);
        EXPECT_TRUE(display->presents.empty()) << number;
        EXPECT_TRUE(BackIs(kOld)) << number;
    }
    for (EffectNumber number : {72, 20, 50}) {
        back->Fill(0x00604020, nullptr);
        EXPECT_EQ(Play(number, &params), 0u);
        EXPECT_EQ(display->presents.size(), 1u) << number;
        EXPECT_TRUE(BackIs(kNew)) << number;
    }
}

TEST_F(EffectTest, EffectsThatNeedParametersAreCutsWithoutThem) {
    for (EffectNumber number : {50, 70, 71, 72}) {
        back->Fill(0x00604020, nullptr);
        EXPECT_EQ(Play(number), 0u) << number;
        EXPECT_EQ(Waits(), 0) << number;
        EXPECT_EQ(display->presents.size(), 1u) << number;
        EXPECT_TRUE(BackIs(kNew)) << number;
    }
}

TEST_F(EffectTest, DissolvesCopyTheirSubsetsEachFrame) {
    // After frame i of effect 10, 4 (i + 1) of the 16 pixels of every 4×4 cell are new.
    std::vector<int> counts;
    display->onPresent = [&](int) {
        int count = 0;
        // The cell begins at 400, 300, both multiples of 4, so the sixteen pixels belong to one
        // cell of the pattern.
        for (int y = 0; y < 4; ++y) {
            for (int x = 0; x < 4; ++x) count += PixelAt(back, 400 + x, 300 + y) == kNew ? 1 : 0;
        }
        counts.push_back(count);
    };
    Play(10);
    EXPECT_EQ(counts, (std::vector<int>{4, 8, 12, 16}));
}

TEST_F(EffectTest, CrossFadeStepsBlendAgainstTheUntouchedOldPicture) {
    std::vector<uint32_t> shown;
    display->onPresent = [&](int) { shown.push_back(PixelAt(back, 10, 10)); };
    Play(20);
    ASSERT_EQ(shown.size(), 4u);
    // Frame 2 blends 128/256 of the new picture with the original. Blending onto frame 1 instead
    // would start from a quarter and reach 1/4 + 3/4 × 1/2 = 5/8.
    for (int i = 1; i <= 3; ++i) EXPECT_EQ(shown[i - 1], Blended(kOld, kNew, 64 * i)) << i;
    EXPECT_EQ(shown[3], kNew);
}

TEST_F(EffectTest, StillBlendLeavesTheBlendUnpresented) {
    const std::pair<EffectNumber, int> cases[] = {{25, 64}, {26, 128}, {27, 192}};
    for (auto [number, level] : cases) {
        back->Fill(0x00604020, nullptr);
        // Cleared first so that the full-screen mark checked below comes from this play. That mark
        // takes the place of a present.
        g_updateRects.count = 0;
        g_updateRects.fullScreen = 0;
        EXPECT_EQ(Play(number), 0u);
        EXPECT_TRUE(display->presents.empty());
        EXPECT_TRUE(BackIs(Blended(kOld, kNew, level))) << number;
        EXPECT_EQ(g_updateRects.fullScreen, 1);
    }
    // The simplified mode keeps them.
    g_systemSettings.data.effectMode = 1;
    back->Fill(0x00604020, nullptr);
    Play(26);
    EXPECT_TRUE(BackIs(Blended(kOld, kNew, 128)));
}

TEST_F(EffectTest, StripWipePresentsOnlyTheStripItDraws) {
    Play(49);
    ASSERT_EQ(display->presents.size(), 40u);
    for (int i = 0; i < 40; ++i) {
        // The wipe runs from right to left: strip 0 covers 780 to 800 and strip 39 covers 0 to 20.
        int left = 780 - 20 * i;
        EXPECT_EQ(display->presents[i].area, (Rect{left, 0, left + 20, 600})) << i;
    }
}

TEST(EffectClockTest, FramesFollowTheTickAndLateFramesRestartIt) {
    struct Case {
        uint32_t start;
        uint32_t drawTime;
        uint32_t endsAt;
        uint32_t nextTick;
    };
    // A start of 0xFFFFFFC0 is 64 before the wrap, so the tick 100 later is 0x24, a smaller
    // number. Comparing the two times directly would take a frame that is on time for a late one;
    // their signed difference does not.
    const Case cases[] = {
        {5000, 30, 5100, 5200},             // on time: sleeps to the tick
        {5000, 250, 5250, 5350},            // late: the tick restarts from now
        {0xFFFFFFC0u, 10, 0x24u, 0x88u},    // the clock wraps between start and tick
        {0xFFFFFFC0u, 200, 0x88u, 0xECu},   // late across the wrap
    };
    for (const Case& c : cases) {
        platform::UseManualClock(c.start);
        EffectPlayer player;
        player.frameInterval = 100;
        player.StartTimer();
        platform::AdvanceManualClock(c.drawTime);
        // The wait moves the manual clock itself: after a 30 ms draw it stands at 5030, and this
        // call takes it to 5100.
        player.WaitFrame();
        EXPECT_EQ(platform::GetTime(), c.endsAt) << c.start << " " << c.drawTime;
        EXPECT_EQ(player.nextTick, c.nextTick) << c.start << " " << c.drawTime;
    }
    platform::UseRealClock();
}

namespace {
// A global, as the window procedure is a plain function and cannot capture a counter from the
// test.
int g_ticksSeen = 0;
intptr_t CountingProc(platform::WindowHandle, uint32_t message, uintptr_t, intptr_t) {
    if (message == platform::WM_APP + 7) ++g_ticksSeen;
    return 0;
}
}  // namespace

// Frame-paced effects take one window message a frame; the time-paced ones take none.
TEST_F(EffectTest, OneWindowMessagePerFrame) {
    ASSERT_TRUE(platform::InitVideo());
    platform::WindowHandle window = platform::CreateMainWindow("effects", 800, 600, CountingProc);
    ASSERT_NE(window, nullptr);
    platform::Message message;
    // A message left from creating the window could be taken in place of a tick and make the count
    // too low.
    while (platform::PeekMessage(&message)) {
    }
    EffectParams fade = {{320, 0, 0, 0, 255, 255, 255}, ""};
    const std::pair<EffectNumber, int> cases[] = {{10, 4}, {24, 3}, {46, 0}, {72, 0}, {49, 40}};
    display->drawTime = 100;
    for (auto [number, frames] : cases) {
        g_ticksSeen = 0;
        // 60 is more than the 40 frames of the longest case, so an empty queue cannot be what
        // limits the count.
        for (int i = 0; i < 60; ++i) platform::PostMessage(window, platform::WM_APP + 7, 0, 0);
        Play(number, &fade);
        EXPECT_EQ(g_ticksSeen, frames) << number;
        EXPECT_EQ(Waits(), frames) << number;
        while (platform::PeekMessage(&message)) {
        }
    }
    platform::DestroyWindow(window);
    platform::ShutdownVideo();
}
