// The window keeps what it shows: presents upload only the pixels that changed, and a present
// of an unchanged picture neither uploads nor presents. The loop timer can be held through
// ticks that have no work, and delivers the first tick at or after the hold.
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "engine/DisplayDevice.h"
#include "platform/Clock.h"
#include "platform/Graphics.h"
#include "platform/Window.h"
#include "platform/WindowOverlay.h"

namespace {

intptr_t QuietProc(platform::WindowHandle, uint32_t, uintptr_t, intptr_t) { return 0; }

class WindowPresent : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("SDL_VIDEODRIVER", "dummy", 0);
        ASSERT_TRUE(platform::InitVideo());
        window = platform::CreateMainWindow("present", 800, 600, QuietProc);
        ASSERT_NE(window, nullptr);
    }
    void TearDown() override {
        platform::UseRealClock();
        platform::ShutdownVideo();
    }
    void Present(int left, int top, int right, int bottom) {
        platform::PresentPixels(window, frame.data(), 800, left, top, right, bottom);
    }
    void Paint(int left, int top, int right, int bottom, uint32_t colour) {
        for (int y = top; y < bottom; ++y) {
            for (int x = left; x < right; ++x) frame[static_cast<size_t>(y) * 800 + x] = colour;
        }
    }
    platform::PresentCounts Counts() { return platform::GetPresentCounts(window); }
    // A display on the window, its back surface grey.
    void OpenGreyDisplay(Display32& display, PixelSurface*& back) {
        DisplayDesc desc = {kDisplayDescSize, 0, 0, 800, 600, 24, window};
        ASSERT_EQ(display.Init(&desc), kStatusOk);
        back = display.GetPrimary();
        ASSERT_NE(back, nullptr);
        back->Fill(0x00808080, nullptr);
    }

    platform::WindowHandle window = nullptr;
    std::vector<uint32_t> frame = std::vector<uint32_t>(800 * 600, 0);
};

}  // namespace

TEST_F(WindowPresent, AnUnchangedFrameIsNeitherUploadedNorPresentedAgain) {
    // The window starts black: a black frame changes nothing.
    Present(0, 0, 800, 600);
    EXPECT_EQ(Counts().uploads, 0u);
    EXPECT_EQ(Counts().presents, 0u);
    Paint(0, 0, 800, 600, 0x00336699);
    Present(0, 0, 800, 600);
    EXPECT_EQ(Counts().uploads, 1u);
    EXPECT_EQ(Counts().uploadedPixels, 800u * 600u);
    EXPECT_EQ(Counts().presents, 1u);
    for (int i = 0; i < 3; ++i) Present(0, 0, 800, 600);
    Present(100, 100, 200, 130);
    EXPECT_EQ(Counts().uploads, 1u);
    EXPECT_EQ(Counts().presents, 1u);
}

TEST_F(WindowPresent, AChangedAreaIsUploadedAloneWithinThePresentedRectangle) {
    Paint(0, 0, 800, 600, 0x00336699);
    Present(0, 0, 800, 600);
    struct Case {
        int left, top, right, bottom;          // the area that changes
        int presentLeft, presentTop, presentRight, presentBottom;
        uint64_t pixels;                       // uploaded
    };
    const Case cases[] = {
        {200, 100, 300, 130, 0, 0, 800, 600, 100 * 30},      // the whole frame presented
        {0, 0, 1, 1, 0, 0, 800, 600, 1},                     // a corner pixel
        {790, 590, 800, 600, 0, 0, 800, 600, 10 * 10},       // the opposite corner
        {400, 300, 500, 400, 450, 350, 800, 600, 50 * 50},   // only what the present covers
        {10, 500, 20, 510, 0, 0, 800, 290, 0},               // outside the present: nothing
    };
    uint32_t colour = 0x00102030;
    for (const Case& c : cases) {
        platform::PresentCounts before = Counts();
        colour += 0x00010101;
        Paint(c.left, c.top, c.right, c.bottom, colour);
        Present(c.presentLeft, c.presentTop, c.presentRight, c.presentBottom);
        platform::PresentCounts after = Counts();
        EXPECT_EQ(after.uploadedPixels - before.uploadedPixels, c.pixels) << c.left << "," << c.top;
        EXPECT_EQ(after.presents - before.presents, c.pixels != 0 ? 1u : 0u) << c.left << "," << c.top;
    }
    // What was left out is uploaded when a present covers it.
    platform::PresentCounts before = Counts();
    Present(0, 0, 800, 600);
    EXPECT_EQ(Counts().uploadedPixels - before.uploadedPixels, (500u - 10u) * (510u - 300u));
    // Two changes far apart upload the rectangle around both.
    before = Counts();
    Paint(100, 50, 110, 60, 0x00FFFFFF);
    Paint(300, 80, 320, 90, 0x00FFFFFF);
    Present(0, 0, 800, 600);
    EXPECT_EQ(Counts().uploadedPixels - before.uploadedPixels, 220u * 40u);
}

TEST_F(WindowPresent, TheBackSurfacePresentsThroughTheWindowDcOnlyWhenItChanged) {
    Display32 display;
    PixelSurface* back = nullptr;
    ASSERT_NO_FATAL_FAILURE(OpenGreyDisplay(display, back));
    display.PresentAll();
    EXPECT_EQ(Counts().presents, 1u);
    display.PresentAll();
    Rect box = {20, 456, 750, 595};
    display.Present(&box);
    EXPECT_EQ(Counts().presents, 1u);
    Rect glyph = {40, 470, 64, 494};
    back->Fill(0x00FFFFFF, &glyph);
    display.Present(&box);
    EXPECT_EQ(Counts().presents, 2u);
    EXPECT_EQ(Counts().uploadedPixels, 800u * 600u + 24u * 24u);
}

namespace {
// A movie's picture: one colour, new when asked for.
struct ColourOverlay : platform::WindowOverlay {
    std::vector<uint32_t> pixels = std::vector<uint32_t>(16 * 16, 0xFF00FF00u);
    bool fresh = true;
    const uint32_t* TakeNewPicture(int* pitch) override {
        if (!fresh) return nullptr;
        fresh = false;
        *pitch = 16;
        return pixels.data();
    }
};
}  // namespace

// The screens present the whole back surface every pass: while nothing is drawn on it, the
// frame is not compared again, and what the window changes itself still shows.
TEST_F(WindowPresent, AFrameNothingWasDrawnOnIsNotComparedAgain) {
    Display32 display;
    PixelSurface* back = nullptr;
    ASSERT_NO_FATAL_FAILURE(OpenGreyDisplay(display, back));
    ColourOverlay overlay;
    std::vector<uint32_t> shown(800 * 600, 0);
    enum Step { kNothing, kOverlayPicture, kLostContents, kWriteThroughLock, kOtherPresenter };
    struct Case {
        Step step;
        bool compared;
        uint64_t presents;
        uint32_t pixelAt100;  // what the window shows at (100, 100): the overlay's place
        uint32_t pixelAt10;   // and at (10, 0)
    };
    const Case cases[] = {
        {kNothing, false, 0, 0x00808080, 0x00808080},
        {kOverlayPicture, false, 1, 0x0000FF00, 0x00808080},
        {kNothing, false, 0, 0x0000FF00, 0x00808080},
        {kLostContents, false, 1, 0x0000FF00, 0x00808080},
        {kWriteThroughLock, true, 1, 0x0000FF00, 0x00FFFFFF},
        {kNothing, false, 0, 0x0000FF00, 0x00FFFFFF},
        {kOtherPresenter, true, 1, 0x0000FF00, 0x00FFFFFF},
    };
    display.PresentAll();
    ASSERT_TRUE(platform::AttachOverlay(window, &overlay, 100, 100, 16, 16));
    overlay.fresh = false;
    display.PresentAll();
    for (const Case& c : cases) {
        switch (c.step) {
            case kNothing: break;
            case kOverlayPicture: overlay.fresh = true; break;
            case kLostContents: ASSERT_TRUE(platform::ReadShownPixels(window, shown.data(), 800)); break;
            case kWriteThroughLock: static_cast<uint32_t*>(back->Lock())[10] = 0x00FFFFFF; break;
            case kOtherPresenter: {
                std::vector<uint32_t> other(800 * 600, 0x00112233);
                platform::PresentPixels(window, other.data(), 800, 0, 0, 800, 600);
                break;
            }
        }
        const platform::PresentCounts before = Counts();
        display.PresentAll();
        const platform::PresentCounts after = Counts();
        EXPECT_EQ(after.comparedPixels != before.comparedPixels, c.compared) << c.step;
        EXPECT_EQ(after.presents - before.presents, c.presents) << c.step;
        ASSERT_TRUE(platform::ReadShownPixels(window, shown.data(), 800));
        EXPECT_EQ(shown[100 * 800 + 100], c.pixelAt100) << c.step;
        EXPECT_EQ(shown[10], c.pixelAt10) << c.step;
        EXPECT_EQ(shown[300 * 800 + 400], 0x00808080u) << c.step;
        display.PresentAll();  // the lost contents of the read
    }
    platform::DetachOverlay(window, &overlay);
}

TEST_F(WindowPresent, AHeldTimerSkipsTicksUntilItsDeadline) {
    platform::UseManualClock(1000);
    ASSERT_TRUE(platform::SetTimer(window, 0, 2));  // 10 ms ticks from 1010
    platform::Message message;
    while (platform::PeekMessage(&message)) {
    }
    ASSERT_EQ(platform::GetMessage(&message), 1);
    EXPECT_EQ(platform::GetTime(), 1010u);
    // Held until 1043: the ticks at 1020…1040 pass without a message, 1050 is delivered.
    uint32_t until = 1043;
    ASSERT_TRUE(platform::HoldTimer(window, 0, &until));
    int skipped = 0;
    while (platform::GetMessage(&message) == -1) ++skipped;
    EXPECT_EQ(skipped, 3);
    EXPECT_EQ(message.message, platform::WM_TIMER);
    EXPECT_EQ(platform::GetTime(), 1050u);
    // The delivery ended the hold: the next tick comes on time.
    ASSERT_EQ(platform::GetMessage(&message), 1);
    EXPECT_EQ(platform::GetTime(), 1060u);
    // Held for good, input still arrives; released, the ticks come back on their schedule.
    ASSERT_TRUE(platform::HoldTimer(window, 0, nullptr));
    for (int i = 0; i < 50; ++i) EXPECT_EQ(platform::GetMessage(&message), -1);
    platform::PostMessage(window, platform::WM_APP + 3, 0, 0);
    ASSERT_EQ(platform::GetMessage(&message), 1);
    EXPECT_EQ(message.message, platform::WM_APP + 3);
    ASSERT_TRUE(platform::ReleaseTimer(window, 0));
    ASSERT_EQ(platform::GetMessage(&message), 1);
    EXPECT_EQ(message.message, platform::WM_TIMER);
    EXPECT_EQ(platform::GetTime(), 1570u);
}

TEST(Deadlines, TheEarliestUnreachedDeadlineIsNotedAcrossTheWrap) {
    platform::TakeEarliestDeadline(nullptr);
    EXPECT_TRUE(platform::TimeReached(500, 400));
    uint32_t deadline = 0;
    EXPECT_FALSE(platform::TakeEarliestDeadline(&deadline));
    EXPECT_FALSE(platform::TimeReached(0xFFFFFFF0u, 0x10));
    EXPECT_FALSE(platform::TimeReached(0xFFFFFFF0u, 0xFFFFFFFAu));
    EXPECT_FALSE(platform::TimeReached(0xFFFFFFF0u, 0x20));
    ASSERT_TRUE(platform::TakeEarliestDeadline(&deadline));
    EXPECT_EQ(deadline, 0xFFFFFFFAu);
    EXPECT_FALSE(platform::TakeEarliestDeadline(&deadline));
}
