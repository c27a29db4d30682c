// The ending's clock: where the roll, the background and the logo stand at a given time, a
// clock that stalls or jumps held to the end, and what one frame draws at those times.
#include <gtest/gtest.h>

#include "engine/Surface.h"
#include "screens/EndingScreen.h"
#include "support/TestDisplay.h"

namespace {

uint32_t Darkened(uint32_t colour) {
    uint32_t out = 0;
    for (int shift = 0; shift < 24; shift += 8) out |= (((colour >> shift) & 0xFF) * 0xAA >> 8) << shift;
    return out;
}

// Fill takes colours as 0x00BBGGRR; pixels read back as 0x00RRGGBB.
uint32_t BackgroundFill(int n) { return 0x00100000u * static_cast<uint32_t>(n + 1) + 0x000040C0u; }
uint32_t RowFill(int row) { return 0x00000800u * static_cast<uint32_t>(row + 1) + 0x00F00010u; }
uint32_t BackgroundColour(int n) { return ColourToPixel(BackgroundFill(n)); }
uint32_t RowColour(int row) { return ColourToPixel(RowFill(row)); }
constexpr uint32_t kLogoFill = 0x0000F0F0;
const uint32_t kLogoColour = ColourToPixel(kLogoFill);

class EndingDraw : public ::testing::Test {
protected:
    void SetUp() override {
        target = display.Surface(800, 600);
        target->Fill(0, nullptr);
        staff = display.Surface(1413, 2450);
        for (int row = 0; row < 49; ++row) {
            const Rect picture = {189, 50 * row, 613, 50 * row + 50};
            const Rect mask = {989, 50 * row, 1413, 50 * row + 50};
            staff->Fill(RowFill(row), &picture);
            staff->Fill(0x00FFFFFF, &mask);
        }
        for (int n = 0; n < EndingScreen::kLoadedBackgrounds; ++n) {
            backgrounds[n] = display.Surface(800, 600);
            backgrounds[n]->Fill(BackgroundFill(n), nullptr);
            ending.backgrounds[n] = backgrounds[n];
        }
        for (int n = EndingScreen::kLoadedBackgrounds; n < EndingScreen::kBackgroundSlots; ++n) {
            ending.backgrounds[n] = display.Surface();  // empty, as the ending leaves them
        }
        logo = display.Surface(1600, 400);
        const Rect top = {0, 0, 800, 400};
        const Rect mask = {800, 0, 1600, 400};
        logo->Fill(kLogoFill, &top);
        logo->Fill(0x00FFFFFF, &mask);
        ending.staffPicture = staff;
        ending.endLogo = logo;
        ending.BuildRollTable();
        ending.startTime = 1000;
        ending.step = EndingScreen::kStepRolling;
    }
    void TearDown() override {
        ending.staffPicture = ending.endLogo = nullptr;
        for (Surface*& background : ending.backgrounds) background = nullptr;
    }
    // The frames at `at` ms of the ending, enough of them to finish a background's cross-fade.
    void FramesAt(int32_t at, int frames = 6) {
        for (int i = 0; i < frames; ++i) {
            const uint32_t now = ending.startTime + static_cast<uint32_t>(at);
            ending.DrawBackground(target, now);
            ending.DrawStaffRoll(target, now);
            ending.DrawEndLogo(target, now);
        }
    }
    uint32_t Pixel(int x, int y) { return display.Pixel(target, x, y); }

    TestDisplay display;
    EndingScreen ending;
    PixelSurface* target = nullptr;
    PixelSurface* staff = nullptr;
    PixelSurface* logo = nullptr;
    PixelSurface* backgrounds[EndingScreen::kLoadedBackgrounds] = {};
};

// A full mask blends at 255/256: within a step of rounding.
bool Near(uint32_t a, uint32_t b) {
    for (int shift = 0; shift < 24; shift += 8) {
        const int d = static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF);
        if (d < -1 || d > 1) return false;
    }
    return true;
}

}  // namespace

TEST(Ending, RollBackgroundAndLogoByTheClock) {
    struct Case {
        int32_t t;
        int32_t scroll;
        int32_t background;
        int32_t logoTop;
    };
    const Case cases[] = {
        {0, 0, 0, 600},           {15999, 894, 0, 600},       {16000, 894, 1, 600},
        {85000, 4750, 5, 600},    {160000, 8941, 10, 600},    {160025, 8942, 10, 599},
        {168000, 9388, 10, 280},  {170000, 9500, 10, 200},    {176000, 9835, 11, 200},
        {179999, 10058, 11, 200}, {180000, 9500, 11, 200},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(EndingScreen::ScrollPosition(c.t), c.scroll) << c.t;
        EXPECT_EQ(EndingScreen::BackgroundNumber(c.t), c.background) << c.t;
        EXPECT_EQ(EndingScreen::LogoTop(c.t), c.logoTop) << c.t;
    }
    EXPECT_STREQ(EndingScreen::BackgroundName(5), "BG003");
    EXPECT_STREQ(EndingScreen::BackgroundName(10), "bgb");
    EXPECT_EQ(EndingScreen::BackgroundName(11), nullptr);
}

TEST(Ending, AStalledOrJumpingClockIsHeldToTheEnd) {
    EndingScreen ending;
    struct Case {
        uint32_t start;
        uint32_t now;
        int32_t elapsed;
    };
    const Case cases[] = {
        {1000, 1000, 0},
        {1000, 86000, 85000},
        {1000, 1000 + 226000, 180000},         // past the overflow of t × 9,500
        {1000, 1000 + 10u * 86400000u, 180000},  // ten days stalled
        {0xFFFFF000u, 0x00001000u, 8192},      // across the clock's wrap
        {5000, 4000, 0},                       // a clock read before the start
    };
    for (const Case& c : cases) {
        ending.startTime = c.start;
        EXPECT_EQ(ending.Elapsed(c.now), c.elapsed) << c.start << " " << c.now;
    }
}

TEST_F(EndingDraw, BlackAtFirstThenTheFirstBackgroundDarkenedAroundTheColumn) {
    FramesAt(1999);
    EXPECT_EQ(Pixel(50, 300), 0u);
    EXPECT_EQ(Pixel(400, 300), 0u);
    FramesAt(4000);
    EXPECT_EQ(ending.currentBackground, 0);
    EXPECT_EQ(Pixel(50, 300), Darkened(BackgroundColour(0)));
    EXPECT_EQ(Pixel(700, 10), Darkened(BackgroundColour(0)));
    EXPECT_EQ(Pixel(400, 10), Darkened(BackgroundColour(0)));
}

TEST_F(EndingDraw, At85SecondsTheRollShowsItsRowsOverBackgroundFive) {
    FramesAt(85000);
    EXPECT_EQ(ending.currentBackground, 5);
    EXPECT_EQ(Pixel(50, 300), Darkened(BackgroundColour(5)));
    // Scroll 4,750: positions 95 onwards from the top, 50 pixels each; 98 holds row 34, 99
    // row 15, 105 row 35 and 106 row 1; 95 to 97 are empty.
    EXPECT_EQ(Pixel(400, 10), Darkened(BackgroundColour(5)));
    EXPECT_TRUE(Near(Pixel(400, 160), RowColour(34)));
    EXPECT_TRUE(Near(Pixel(400, 249), RowColour(15)));
    EXPECT_TRUE(Near(Pixel(200, 520), RowColour(35)));
    EXPECT_TRUE(Near(Pixel(600, 599), RowColour(1)));
    EXPECT_EQ(Pixel(188, 160), Darkened(BackgroundColour(5)));  // only the column scrolls
    EXPECT_EQ(Pixel(613, 160), Darkened(BackgroundColour(5)));
}

TEST_F(EndingDraw, ARowCutByTheTopEdgeShowsItsLowerPart) {
    // Row 34's lower half in a colour of its own. Scroll 4,925: position 98 (row 34) starts at
    // y = -25, so its lower half fills the top 25 rows; position 99 (row 15) follows at y = 25.
    const uint32_t kLowerHalf = ColourToPixel(0x00123456);
    const Rect lower = {189, 50 * 34 + 25, 613, 50 * 34 + 50};
    staff->Fill(0x00123456, &lower);
    const int32_t t = 88132;
    ASSERT_EQ(EndingScreen::ScrollPosition(t), 4925);
    FramesAt(t);
    EXPECT_TRUE(Near(Pixel(400, 0), kLowerHalf));
    EXPECT_TRUE(Near(Pixel(400, 24), kLowerHalf));
    EXPECT_TRUE(Near(Pixel(400, 25), RowColour(15)));
    EXPECT_TRUE(Near(Pixel(400, 74), RowColour(15)));
    EXPECT_EQ(Pixel(400, 75), Darkened(BackgroundColour(5)));  // position 100 is empty
}

TEST_F(EndingDraw, TheLogoRisesToTwoHundredAndTheRollFreezesAtTheEnd) {
    FramesAt(168000);
    EXPECT_TRUE(Near(Pixel(400, 280), kLogoColour));
    EXPECT_FALSE(Near(Pixel(400, 279), kLogoColour));
    EXPECT_EQ(ending.step, EndingScreen::kStepRolling);
    FramesAt(190000);
    EXPECT_TRUE(Near(Pixel(400, 200), kLogoColour));
    EXPECT_FALSE(Near(Pixel(400, 199), kLogoColour));
    EXPECT_EQ(ending.step, EndingScreen::kStepFinished);
    // Ten days later the same frame, and every index within its table.
    FramesAt(static_cast<int32_t>(10u * 86400000u));
    EXPECT_TRUE(Near(Pixel(400, 200), kLogoColour));
}

// A new background comes in over five frames: four half blends over the whole picture, then
// the picture whole, each darkened; only then does the column alone take over. Each frame is
// checked against the same operations on one pixel, so that a fade of four or six frames, or a
// frame without its darkening, shows.
TEST_F(EndingDraw, EachCrossFadeTakesFiveFramesOfHalfBlendsThenTheWholePicture) {
    struct Case {
        const char* what;
        int32_t settleAt;  // a time before the change, drawn until settled (-1: still black)
        int32_t changeAt;
        int32_t incoming;  // -1: the empty twelfth surface
    };
    const Case cases[] = {
        {"from black", -1, 2000, 0},
        {"one to the next", 15000, 16000, 1},
        {"fifth to sixth", 79000, 80000, 5},
        {"last to the empty one", 175000, 176000, -1},
    };
    for (const Case& c : cases) {
        target->Fill(0, nullptr);
        ending.BuildRollTable();
        if (c.settleAt >= 0) FramesAt(c.settleAt);
        ASSERT_EQ(ending.fadeStep, 0) << c.what;
        // Pixels beside the column and in it, above the logo and where the roll is empty then.
        PixelSurface* model = display.Surface(1, 1);
        PixelSurface* incoming = display.Surface(1, 1);
        model->Fill(0, nullptr);
        if (c.settleAt >= 0) {
            const int before = EndingScreen::BackgroundNumber(c.settleAt);
            model->Fill(BackgroundFill(before), nullptr);
            model->MultiplyColor(0xAAAAAAAA, nullptr);
            ASSERT_EQ(Pixel(50, 100), display.Pixel(model, 0, 0)) << c.what;
        }
        if (c.incoming >= 0) incoming->Fill(BackgroundFill(c.incoming), nullptr);
        for (int frame = 1; frame <= 7; ++frame) {
            const uint32_t now = ending.startTime + static_cast<uint32_t>(c.changeAt + 16 * (frame - 1));
            ending.DrawBackground(target, now);
            if (frame <= 5) {
                if (c.incoming >= 0 && frame < 5) model->BlendHalf(0, 0, incoming, nullptr);
                if (c.incoming >= 0 && frame == 5) model->Blit(0, 0, incoming, nullptr);
                model->MultiplyColor(0xAAAAAAAA, nullptr);
            }
            const uint32_t expected = display.Pixel(model, 0, 0);
            EXPECT_EQ(ending.fadeStep, frame < 5 ? frame + 1 : 0) << c.what << ", frame " << frame;
            EXPECT_EQ(Pixel(50, 100), expected) << c.what << ", frame " << frame;
            EXPECT_EQ(Pixel(700, 100), expected) << c.what << ", frame " << frame;
            if (c.incoming >= 0) {
                // The column shows the same until the fade is done, then the picture darkened once.
                EXPECT_EQ(Pixel(400, 10), frame <= 5 ? expected : Darkened(BackgroundColour(c.incoming)))
                    << c.what << ", frame " << frame;
            }
        }
        if (c.incoming >= 0) {
            // Four half blends leave the old picture showing through; the fifth frame does not.
            EXPECT_NE(Darkened(BackgroundColour(c.incoming)), 0u);
            EXPECT_EQ(Pixel(50, 100), Darkened(BackgroundColour(c.incoming))) << c.what;
        }
    }
}
