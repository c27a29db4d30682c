// Rain, snow and petals on the manual clock: the step intervals, the translucent streaks, the
// particles' edge rules, the screen copy that erases them and restores the screen, and the
// message window's rectangle that they never touch.
#include <gtest/gtest.h>

#include "effects/EffectTestSupport.h"
#include "effects/EnvironmentEffect.h"
#include "engine/Surface.h"
#include "message/MessageWindow.h"
#include "platform/Clock.h"
#include "platform/Random.h"

namespace {

constexpr Rect kAbove = {0, 0, 800, 444};
constexpr Rect kWindow = {0, 444, 800, 600};
constexpr uint32_t kMask = 0x00FFFFFF;

uint32_t Picture(int x, int y) { return 0x00203040u + static_cast<uint32_t>((x * 7 + y * 13) & 0x3F); }

class EnvironmentEffectTest : public EffectTest {
protected:
    void SetUp() override {
        EffectTest::SetUp();
        platform::SeedRandom(7);
        FillPixels(back, Picture);
        effect.screenCopy = MakeSurface(0);
        effect.windowArea = MakeSurface(0, 800, 156);
        effect.alphaImage = display->CreateDrawingSurface(0);
        // Colour on the right of each mask for snow; petals have their masks below.
        PixelSurface* snow = MakeSurface(0, 32, 32);
        FillPixels(snow, [](int x, int y) { return x < 16 ? kMask : (y < 16 ? 0x00FF0000u : 0x0000FF00u); });
        PixelSurface* large = MakeSurface(0, 24 * 14, 48);
        FillPixels(large, [](int, int y) { return y < 24 ? 0x00FFFF00u : kMask; });
        PixelSurface* small = MakeSurface(0, 16 * 14, 32);
        FillPixels(small, [](int, int y) { return y < 16 ? 0x00FF00FFu : kMask; });
        effect.snowSprites = snow;
        effect.largePetalSprites = large;
        effect.smallPetalSprites = small;
    }
    void TearDown() override {
        // The display owns the surfaces and frees them with itself.
        effect.screenCopy = effect.windowArea = effect.alphaImage = nullptr;
        effect.snowSprites = effect.largePetalSprites = effect.smallPetalSprites = nullptr;
        EffectTest::TearDown();
    }

    // Pixels of `area` that are no longer the picture (beyond a rounding step when asked).
    int Changed(const Rect& area, int tolerance = 0) {
        int changed = 0;
        for (int y = area.top; y < area.bottom; ++y) {
            for (int x = area.left; x < area.right; ++x) changed += Near(PixelAt(back, x, y), Picture(x, y), tolerance) ? 0 : 1;
        }
        return changed;
    }
    // One pass of a screen that shows the effect, `ms` after the last.
    void Pass(uint32_t ms) {
        platform::AdvanceManualClock(ms);
        effect.Step();
        effect.Draw();
    }

    EnvironmentEffect effect;
};

TEST_F(EnvironmentEffectTest, StartMinusOneOnlyRefreshesTheCopyAndStopWhileIdleDoesNothing) {
    display->presents.clear();
    effect.Stop();
    EXPECT_TRUE(display->presents.empty());
    EXPECT_EQ(effect.kind, 0);

    effect.Start(3);
    back->Fill(0x00112233, nullptr);  // a new stage is shown
    effect.Start(-1);
    EXPECT_EQ(effect.kind, 3);
    EXPECT_EQ(PixelAt(effect.screenCopy, 400, 100), 0x00332211u);

    // Starting another kind while one runs empties the tables and keeps the step clock.
    Pass(20);
    const uint32_t next = effect.nextStepTime;
    effect.flakes[0].alive = 1;
    effect.Start(6);
    EXPECT_EQ(effect.kind, 6);
    EXPECT_EQ(effect.flakes[0].alive, 0);
    EXPECT_EQ(effect.nextStepTime, next);
}

TEST_F(EnvironmentEffectTest, EachKindStepsOncePerItsInterval) {
    struct Case {
        EnvironmentKind kind;
        uint32_t interval;
    };
    const Case cases[] = {{1, 10}, {2, 10}, {8, 10}, {9, 10}, {10, 10}, {11, 10}, {20, 10},
                          {3, 20}, {4, 20}, {5, 20}, {6, 16}, {7, 16}, {21, 16}, {12, 0}, {19, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        effect.StopWithoutRestore();
        effect.Start(c.kind);
        Pass(1);
        const uint32_t first = platform::GetTime();
        if (c.interval == 0) {
            EXPECT_EQ(effect.nextStepTime, 0u);  // nothing to advance
            continue;
        }
        EXPECT_EQ(effect.nextStepTime, first + c.interval);
        Pass(c.interval - 1);
        EXPECT_EQ(effect.nextStepTime, first + c.interval);
        Pass(1);
        EXPECT_EQ(effect.nextStepTime, first + 2 * c.interval);
    }
}

TEST_F(EnvironmentEffectTest, RainIsTranslucentAgainstTheCopyAndStaysAboveTheWindow) {
    const EnvironmentKind kinds[] = {1, 2, 8, 9, 10, 11, 20};
    for (EnvironmentKind kind : kinds) {
        SCOPED_TRACE(kind);
        FillPixels(back, Picture);
        effect.Start(kind);
        for (int step = 0; step < 20; ++step) {
            Pass(10);
            EXPECT_EQ(Changed(kWindow), 0);
        }
        EXPECT_GT(Changed(kAbove), 0);
        effect.Stop();
        EXPECT_EQ(Changed({0, 0, 800, 600}), 0);
    }
    // Straight rain: the streak colour with the picture blended over it at level 125.
    FillPixels(back, Picture);
    effect.Start(1);
    Pass(10);
    int checked = 0;
    for (int y = 0; y < 444; y += 3) {
        for (int x = 0; x < 800; ++x) {
            if (PixelAt(back, x, y) == Picture(x, y)) continue;
            EXPECT_TRUE(Near(PixelAt(back, x, y), Blended(0x009999BB, Picture(x, y), 125), 1)) << x << "," << y;
            ++checked;
        }
    }
    EXPECT_GT(checked, 0);
}

TEST_F(EnvironmentEffectTest, AnAlphaImageKeepsRainAndSmallPetalsBehindTheScenery) {
    effect.alphaImage->Create(800, 600);
    effect.alphaImage->Fill(0x00FFFFFF, nullptr);  // scenery everywhere
    for (EnvironmentKind kind : {11, 20}) {
        SCOPED_TRACE(kind);
        FillPixels(back, Picture);
        effect.Start(kind);
        for (int step = 0; step < 5; ++step) Pass(10);
        // A full mask blends the copy in at 255/256.
        EXPECT_EQ(Changed(kAbove, 1), 0);
        effect.StopWithoutRestore();
    }
    FillPixels(back, Picture);
    effect.Start(21);
    for (int i = 0; i < EnvironmentEffect::kParticleSlots; ++i) effect.petals[i] = {};
    effect.petals[0] = {100, 100, 0, 1, 0, 1, 1};   // small
    effect.petals[1] = {300, 100, 0, 1, 0, 0, 1};   // large
    effect.StopCreating();
    Pass(16);
    EXPECT_EQ(Changed({100, 100, 116, 120}, 1), 0);
    EXPECT_GT(Changed({300, 100, 324, 125}), 0);
}

TEST_F(EnvironmentEffectTest, ParticleEdgeRules) {
    struct Case {
        EnvironmentKind kind;
        float x, y, vx, vy;
        bool alive;
        float vxAfter;
    };
    const Case cases[] = {
        {3, 0.2f, 100, -0.5f, 1, true, 0.1f},   // snow drifting past the left edge turns right
        {3, -14, 100, -2, 1, true, 0.1f},
        {3, 100, 599, 0, 2, false, 0},          // past the bottom
        {3, 799.5f, 100, 1, 1, false, 0},       // past the right edge
        {4, 1.2f, 100, -0.5f, 1, true, 0.1f},
        {4, -14, 100, -2, 1, false, 0},
        {5, -14, 100, -2, 12, false, 0},
        {5, 10, 100, -2, 12, true, -2},
        {6, 1.5f, 100, -1, 5, true, 0.1f},
        {7, 0.5f, 100, -1, 8, true, 0.1f},
        {7, 0.5f, 100, -0.2f, 8, true, -0.2f},  // a storm petal turns only below 0
        {21, 100, 598, 0, 5, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << c.kind << " x " << c.x << " y " << c.y);
        effect.StopWithoutRestore();
        effect.Start(c.kind);
        effect.StopCreating();  // no newcomers in slot 0
        if (c.kind <= 5) {
            effect.flakes[0] = {c.x, c.y, c.vx, c.vy, 0, 1};
        } else {
            effect.petals[0] = {c.x, c.y, c.vx, c.vy, 0, 0, 1};
        }
        Pass(20);
        const bool alive = c.kind <= 5 ? effect.flakes[0].alive != 0 : effect.petals[0].alive != 0;
        const float vx = c.kind <= 5 ? effect.flakes[0].vx : effect.petals[0].vx;
        EXPECT_EQ(alive, c.alive);
        if (c.alive) {
            EXPECT_FLOAT_EQ(vx, c.vxAfter);
        }
    }
}

TEST_F(EnvironmentEffectTest, SnowLeavesNoTrailsAndEndsAfterTheLastFlakeWithTheCurrentWindow) {
    effect.Start(5);
    for (int step = 0; step < 40; ++step) Pass(20);
    // Everything above the window is the picture but where a flake is now.
    int live = 0;
    for (const auto& f : effect.flakes) {
        if (!f.alive) continue;
        ++live;
        const int x = static_cast<int>(f.x), y = static_cast<int>(f.y);
        for (int j = y; j < y + 16; ++j) {
            for (int i = x; i < x + 16; ++i) {
                if (i >= 0 && i < 800 && j >= 0 && j < 444) SetPixel(back, i, j, Picture(i, j));
            }
        }
    }
    EXPECT_GT(live, 0);
    EXPECT_EQ(Changed(kAbove), 0);

    // The text box changes while the snow falls; stopping must keep the new text box.
    Pass(20);
    back->Fill(0x00EFCDAB, &kWindow);
    effect.StopCreating();
    Pass(20);
    EXPECT_EQ(effect.kind, 5);  // the falling flakes go on
    display->presents.clear();
    for (int step = 0; step < 200 && effect.kind != 0; ++step) Pass(20);
    EXPECT_EQ(effect.kind, 0);
    EXPECT_FALSE(display->presents.empty());
    EXPECT_EQ(Changed(kAbove), 0);
    EXPECT_EQ(PixelAt(back, 400, 500), 0x00ABCDEFu);
}

TEST_F(EnvironmentEffectTest, PetalsAndKindsWithoutDrawingStopAtTheFirstDrawAfterStopCreating) {
    effect.Start(15);
    for (int step = 0; step < 5; ++step) Pass(10);
    EXPECT_EQ(effect.kind, 15);
    EXPECT_EQ(Changed({0, 0, 800, 600}), 0);
    effect.StopCreating();
    effect.Draw();
    EXPECT_EQ(effect.kind, 0);

    effect.Start(1);
    Pass(10);
    EXPECT_GT(Changed(kAbove), 0);
    effect.StopCreating();
    effect.Draw();
    EXPECT_EQ(effect.kind, 0);
    EXPECT_EQ(Changed({0, 0, 800, 600}), 0);

    // Petals that reach into the window's rectangle are cut at its edge.
    effect.Start(6);
    effect.StopCreating();
    effect.petals[0] = {200, 430, 0, 0.5f, 0, 0, 1};
    Pass(16);
    EXPECT_GT(Changed({200, 430, 224, 444}), 0);
    EXPECT_EQ(Changed(kWindow), 0);
}

}  // namespace
