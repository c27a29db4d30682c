// The overlay on a window-less 800x600 display with the manual clock: the cursor's 400 ms
// toggle, the volume bars and their deadline, the loop animation's frames and pause, the
// lip-sync and blink bookkeeping, the quick notice's text and the colour-mode tint.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "app/Application.h"
#include "app/Globals.h"
#include "app/SaveSlots.h"
#include "app/SystemSettings.h"
#include "effects/ScreenOverlay.h"
#include "engine/DisplayDevice.h"
#include "engine/Surface.h"
#include "message/MessageWindow.h"
#include "platform/Clock.h"
#include "script/DefineFile.h"

namespace {

constexpr uint32_t kStart = 5000;
constexpr uint32_t kGrey = 0x00404040;
constexpr uint32_t kRed = 0x00FF0000;
constexpr uint32_t kGreen = 0x0000FF00;
constexpr uint32_t kBlue = 0x000000FF;

// Fills take Windows colours (0x00BBGGRR); the probes read surface order (0x00RRGGBB).
uint32_t Windows(uint32_t rgb) { return (rgb & 0x00FF00) | (rgb >> 16 & 0xFF) | (rgb & 0xFF) << 16; }

class ScreenOverlayTest : public ::testing::Test {
protected:
    // The display and the manual clock are in place before the overlay is built. Settings and
    // scenario state are copied first because the tests write to these globals directly.
    void SetUp() override {
        display_ = std::make_unique<Display32>();
        DisplayDesc desc{kDisplayDescSize, 0, 0, 800, 600, 32, nullptr};
        ASSERT_EQ(display_->Init(&desc), kStatusOk);
        g_app.display = display_.get();
        g_app.backSurface = display_->GetPrimary();
        g_app.backSurface->Fill(Windows(kGrey), nullptr);
        savedSettings_ = g_systemSettings.data;
        savedState_ = g_scenarioState;
        platform::UseManualClock(kStart);
        overlay_ = std::make_unique<ScreenOverlay>();
    }
    // Undoes SetUp in reverse: the overlay goes first, and the global pointers are cleared before
    // the display they refer to is destroyed. Zeroed entry counts keep the animation entries of
    // one test from counting in the next.
    void TearDown() override {
        overlay_.reset();
        platform::UseRealClock();
        g_systemSettings.data = savedSettings_;
        g_scenarioState = savedState_;
        g_defineFile.fullAnimeCount = 0;
        g_defineFile.kutiCount = 0;
        g_defineFile.mepachiCount = 0;
        g_app.backSurface = nullptr;
        g_app.display = nullptr;
        display_.reset();
    }
    PixelSurface* Surface(int width, int height, uint32_t colour) {
        PixelSurface* surface = display_->CreateDrawingSurface(0);
        surface->Create(width, height);
        surface->Fill(Windows(colour), nullptr);
        return surface;
    }
    void Fill(PixelSurface* surface, Rect area, uint32_t colour) { surface->Fill(Windows(colour), &area); }
    // Reads one pixel of the back surface in surface order, with the top byte masked off so that
    // comparisons see colour only. The pitch is multiplied as a number of pixels, since the
    // pointer is to 32-bit values. Each Lock is paired with an Unlock before returning.
    uint32_t Back(int x, int y) {
        auto* pixels = static_cast<uint32_t*>(g_app.backSurface->Lock());
        uint32_t value = pixels[static_cast<size_t>(y) * g_app.backSurface->Pitch() + x] & 0x00FFFFFF;
        g_app.backSurface->Unlock();
        return value;
    }
    // Takes an absolute time and turns it into the step the clock wants. The subtraction is
    // unsigned, so a target earlier than the current time gives a very large step instead of a
    // negative one.
    static void Advance(uint32_t to) { platform::AdvanceManualClock(to - platform::GetTime()); }

    std::unique_ptr<Display32> display_;
    std::unique_ptr<ScreenOverlay> overlay_;
    SystemData savedSettings_;
    ScenarioState savedState_;
};

TEST_F(ScreenOverlayTest, TheCursorTogglesEvery400MsAndALateStepIsNotMadeUp) {
    // Two frames, red and green, fully opaque masks.
    PixelSurface* image = Surface(64, 16, 0x00FFFFFF);
    Fill(image, {0, 0, 16, 16}, kRed);
    Fill(image, {16, 0, 32, 16}, kGreen);
    overlay_->cursorImage = image;
    overlay_->cursorSave = Surface(16, 17, 0);
    g_messageWindow.shown = 1;
    struct Case {
        uint32_t firstDraw;  // ms after the start
        int32_t frame;
        uint32_t next;
    };
    // At 300 ms the toggle due at 400 has not come. At 450 it has, and the next keeps the rhythm:
    // 400 + 400 = 800. At 900 two toggles would have been due, but one is made, and the next is
    // counted from the draw itself: 900 + 400 = 1300.
    for (const Case& c : {Case{300, 0, 400}, Case{450, 1, 800}, Case{900, 1, 1300}}) {
        Advance(kStart + 10000);
        // The expected times are measured from this reading, so they hold wherever the clock
        // stands when a round begins.
        const uint32_t started = platform::GetTime();
        g_app.backSurface->Fill(Windows(kGrey), nullptr);
        overlay_->SetCursorPos(100, 200);
        overlay_->StartCursor(nullptr);
        Advance(started + c.firstDraw);
        overlay_->DrawCursor();
        EXPECT_EQ(overlay_->cursorFrame, c.frame) << c.firstDraw;
        EXPECT_EQ(overlay_->cursorNext - started, c.next) << c.firstDraw;
        // The probe is pixel (8, 8) of the frame, as the cursor stands at (100, 200). The mask
        // keeps the channel in which the frame is bright; even with an opaque mask the blend ends
        // at 0xFE, one below the source's 0xFF.
        EXPECT_EQ(Back(108, 208) & (c.frame == 0 ? 0x00FF0000u : 0x0000FF00u), c.frame == 0 ? 0x00FE0000u : 0x0000FE00u)
            << c.firstDraw;
        // Erasing has to bring back the grey that lay under the cursor, and it also switches the
        // cursor off until the next StartCursor.
        overlay_->EraseCursor(nullptr);
        EXPECT_EQ(Back(108, 208), kGrey);
        EXPECT_EQ(overlay_->cursorOn, 0);
    }
    // Nothing is drawn over a hidden box.
    g_messageWindow.shown = 0;
    overlay_->StartCursor(nullptr);
    overlay_->DrawCursor();
    EXPECT_EQ(Back(108, 208), kGrey);
    g_messageWindow.shown = 1;
}

TEST_F(ScreenOverlayTest, VolumeBarsAreFourPixelsALevelAndTheIndicatorGoesAtItsDeadline) {
    // Label blue, filled bar red above, empty bar green below.
    PixelSurface* image = Surface(512, 64, kBlue);
    Fill(image, {112, 0, 512, 32}, kRed);
    Fill(image, {112, 32, 512, 64}, kGreen);
    overlay_->volumeImage = image;
    overlay_->volumeSave = Surface(656, 64, 0);
    overlay_->SaveVolumeBackground(g_app.backSurface);
    VolumeSettings& levels = g_systemSettings.data.volumes;
    EXPECT_EQ(overlay_->DrawVolume(), 0);  // not shown yet
    overlay_->ShowVolume();
    struct Case {
        uint8_t voice, music;
        int voiceBar, musicBar;
    };
    // From a full bar to shorter ones: nothing of the longer bar stays behind.
    for (const Case& c : {Case{100, 100, 400, 400}, Case{50, 100, 200, 400}, Case{37, 0, 148, 0}}) {
        levels.voiceLevel = c.voice;
        levels.musicLevel = c.music;
        ASSERT_EQ(overlay_->DrawVolume(), 1);
        EXPECT_EQ(Back(144, 10), kBlue);
        // Checks both sides of the border between filled and empty, which pins the length to the
        // pixel. A bar of length 0 has no filled pixel to probe, and a full one no empty pixel,
        // hence the two conditions.
        const auto bar = [&](int y, int length) {
            if (length > 0) {
                EXPECT_EQ(Back(256 + length - 1, y), kRed) << int(c.voice) << "/" << int(c.music);
            }
            if (length < 400) {
                EXPECT_EQ(Back(256 + length, y), kGreen) << int(c.voice) << "/" << int(c.music);
            }
        };
        bar(10, c.voiceBar);
        bar(42, c.musicBar);
    }
    // A second key within 3000 ms moves the deadline; past it the picture comes back.
    Advance(kStart + 2000);
    // Without this call the indicator would have ended at 3000 ms; now the end is 2000 + 3000 =
    // 5000. The deadline itself still counts as shown, and the first draw after it, at 5001, takes
    // the picture away.
    overlay_->ShowVolume();
    Advance(kStart + 5000);
    EXPECT_EQ(overlay_->DrawVolume(), 1);
    EXPECT_TRUE(overlay_->volumeShown);
    Advance(kStart + 5001);
    overlay_->DrawVolume();
    EXPECT_FALSE(overlay_->volumeShown);
    EXPECT_EQ(Back(300, 20), kGrey);
    // The far corner of the indicator, 144 + 511 and 10 + 63, shows that the whole saved area is
    // put back and not just its middle.
    EXPECT_EQ(Back(655, 73), kGrey);
    // Once the indicator is gone, further draws report 0 again, as they did before the first
    // ShowVolume.
    EXPECT_EQ(overlay_->DrawVolume(), 0);
}

TEST_F(ScreenOverlayTest, ALoopOfFourFramesShowsOneTwoThreeThenHoldsFrameZeroThroughItsPause) {
    FullAnimeEntry& entry = g_defineFile.fullAnime[0];
    entry = FullAnimeEntry{};
    std::strcpy(entry.name, "BGX");
    entry.frameWidth = 8;
    entry.frameHeight = 8;
    entry.offsetX = 40;
    entry.offsetY = -300;  // screen y = 600 + offset
    entry.frameCount = 4;
    entry.frameTime = 100;
    entry.pause = 1000;
    entry.groupIndex = 0;
    g_defineFile.fullAnimeCount = 1;
    // The last colour is one step away from the grey of the background, so frame 3 can be told
    // from nothing having been drawn.
    const uint32_t colours[4] = {0x00101010, 0x00202020, 0x00303030, 0x00404040 + 1};
    PixelSurface* frames = Surface(8, 32, 0);
    // The frames are stacked downwards in one surface: frame k covers rows 8k to 8k + 7.
    for (int k = 0; k < 4; ++k) Fill(frames, {0, 8 * k, 8, 8 * k + 8}, colours[k]);
    g_scenarioState.animeFull = 1;
    g_systemSettings.data.g_animeFullEnable = 1;
    g_scenarioState.colorMode = 0;

    // The last argument is the x position of the layer. With the entry's offset the frame lands at
    // (10 + 40, 600 - 300) = (50, 300), so the probe at (52, 302) lies two pixels inside it.
    overlay_->AddFullAnime(0, "bgx", frames, 10);  // the name in any case
    ASSERT_EQ(overlay_->loopOn[0], 1);
    // Frame 0 is not drawn when the loop is added; it comes last, at 400 ms, and opens the pause.
    const int shownAt[] = {1, 2, 3, 0};
    for (int step = 0; step < 4; ++step) {
        Advance(kStart + 100 * static_cast<uint32_t>(step + 1));
        overlay_->DrawFullAnimes();
        EXPECT_EQ(Back(52, 302), colours[shownAt[step]]) << step;
    }
    // Paused: nothing is drawn until the pause is over, then frame 1 follows.
    g_app.backSurface->Fill(Windows(kGrey), nullptr);
    // The pause of 1000 ms began with frame 0 at 400 ms, so it is still running at 1300 and over
    // at 1500. The grey fill before this step makes a draw during the pause visible.
    Advance(kStart + 1300);
    overlay_->DrawFullAnimes();
    EXPECT_EQ(Back(52, 302), kGrey);
    Advance(kStart + 1500);
    overlay_->DrawFullAnimes();
    EXPECT_EQ(Back(52, 302), colours[1]);
    // Switched off by the scenario or the settings: nothing moves.
    g_scenarioState.animeFull = 0;
    g_app.backSurface->Fill(Windows(kGrey), nullptr);
    Advance(kStart + 1700);
    overlay_->DrawFullAnimes();
    EXPECT_EQ(Back(52, 302), kGrey);
    overlay_->ClearFullAnimes();
    EXPECT_EQ(overlay_->loopOn[0], 0);
}

TEST_F(ScreenOverlayTest, LipFramesOfEverySlotAreFinishedTogetherAndBlinkingStopsOnEveryLayer) {
    KutiEntry& entry = g_defineFile.kuti[0];
    entry = KutiEntry{};
    std::strcpy(entry.name, "chA");
    entry.frameX = 0;
    entry.frameY = 500;
    entry.frameWidth = 4;
    entry.frameHeight = 4;
    entry.offsetX = 10;
    entry.offsetY = 20;
    g_defineFile.kutiCount = 1;
    PixelSurface* layer = Surface(200, 600, kRed);
    g_systemSettings.data.g_animeKutiEnable = 1;
    overlay_->AddKutiAnime(3, "chA", layer, 300);
    overlay_->AddKutiAnime(15, "chA", layer, 500);
    overlay_->AddKutiAnime(4, "nobody", layer, 0);
    EXPECT_EQ(overlay_->lipPending[3], 1);
    EXPECT_EQ(overlay_->lipPending[15], 1);
    EXPECT_EQ(overlay_->lipPending[4], 0);
    EXPECT_EQ(overlay_->lips[3].maskX, 100 + 10);
    EXPECT_EQ(overlay_->lips[3].screenY, 600 - 500 + 20);
    overlay_->DrawKutiAnimes();
    for (int32_t i = 0; i < ScreenOverlay::kLipSlots; ++i) EXPECT_EQ(overlay_->lipPending[i], 0) << i;
    // With lip-sync off nothing moves, and the line's frames are finished all the same: turned
    // on later, the switch must not bring a mouth of a line gone by.
    g_systemSettings.data.g_animeKutiEnable = 0;
    overlay_->AddKutiAnime(12, "chA", layer, 0);
    overlay_->DrawKutiAnimes();
    EXPECT_EQ(overlay_->lipPending[12], 0);

    MepachiEntry& eyes = g_defineFile.mepachi[0];
    eyes = MepachiEntry{};
    std::strcpy(eyes.name, "chA");
    eyes.frameY = 500;
    g_defineFile.mepachiCount = 1;
    for (int32_t layerNo : {0, 9, 10, 19}) overlay_->StartBlink(layerNo, "chA", layer, 0);
    overlay_->StartBlink(9, "chB", layer, 0);  // no blink entry: that layer stops
    EXPECT_EQ(overlay_->blinkOn[9], 0);
    EXPECT_EQ(overlay_->blinkOn[19], 1);
    overlay_->StopBlink(-1);
    for (int32_t i = 0; i < ScreenOverlay::kLayerSlots; ++i) EXPECT_EQ(overlay_->blinkOn[i], 0) << i;
}

TEST_F(ScreenOverlayTest, ASpeakingMouthOpensAndClosesFromTheDelayOnAndClosesWhenTheLineIsOver) {
    // The layer: white (an opaque mask on its right half), the open mouth red at (0, 500),
    // 8x4; on the screen at (300 + 10, 600 - 500 + 20) over the grey picture.
    PixelSurface* layer = Surface(200, 600, 0x00FFFFFF);
    Fill(layer, {0, 500, 8, 504}, kRed);
    KutiEntry& entry = g_defineFile.kuti[0];
    entry = KutiEntry{};
    std::strcpy(entry.name, "chM");
    entry.frameY = 500;
    entry.frameWidth = 8;
    entry.frameHeight = 4;
    entry.offsetX = 10;
    entry.offsetY = 20;
    g_defineFile.kutiCount = 1;
    g_systemSettings.data.g_animeKutiEnable = 1;
    const int x = 312, y = 121;
    auto open = [&] { return (Back(x, y) & 0x00F0F0F0) == (kRed & 0x00F0F0F0); };
    overlay_->AddKutiAnime(3, "chM", layer, 300);
    struct Step {
        uint32_t at;  // ms after the line began
        bool speaking;
        bool open;
    };
    const Step steps[] = {{0, true, false},    {69, true, false},  {70, true, true},   {150, true, true},
                          {190, true, false},  {250, true, false}, {310, true, true},  {430, true, false},
                          {550, true, true},   {560, false, false}, {600, false, false}, {700, true, true}};
    for (const Step& step : steps) {
        Advance(kStart + step.at);
        overlay_->AnimateKutiAnimes(step.speaking);
        EXPECT_EQ(open(), step.open) << step.at;
        // Wherever the mouth is closed, the picture is the one it covered.
        if (!step.open) {
            EXPECT_EQ(Back(x, y), kGrey) << step.at;
        }
    }
    // The line is over with the mouth open: it closes, and nothing of it moves on the next line.
    overlay_->DrawKutiAnimes();
    EXPECT_EQ(Back(x, y), kGrey);
    for (uint32_t at : {800u, 920u, 1040u}) {
        Advance(kStart + at);
        overlay_->AnimateKutiAnimes(true);
        EXPECT_EQ(Back(x, y), kGrey) << at;
    }
    // Lip-sync off: a speaking line keeps its mouth closed, also one that was open.
    overlay_->AddKutiAnime(3, "chM", layer, 300);
    Advance(kStart + 1200);
    overlay_->AnimateKutiAnimes(true);
    EXPECT_TRUE(open());
    g_systemSettings.data.g_animeKutiEnable = 0;
    for (uint32_t at : {1320u, 1440u}) {
        Advance(kStart + at);
        overlay_->AnimateKutiAnimes(true);
        EXPECT_EQ(Back(x, y), kGrey) << at;
    }
    // A picture that leaves the stage takes its mouth along; its closed copy is not put back.
    g_systemSettings.data.g_animeKutiEnable = 1;
    Advance(kStart + 1600);
    overlay_->AnimateKutiAnimes(true);
    EXPECT_TRUE(open());
    overlay_->DropLipFrames(layer);
    g_app.backSurface->Fill(Windows(kBlue), nullptr);
    overlay_->AnimateKutiAnimes(false);
    EXPECT_EQ(Back(x, y), kBlue);
}

TEST_F(ScreenOverlayTest, ABlinkShowsHalfClosedClosedHalfClosedThenTheOpenEyesAgain) {
    // The layer: visible half white, frames red (half closed) and green (closed) below it at
    // (0, 100); an opaque mask. The eyes stand at (10, 20) of the picture, 8x4.
    PixelSurface* layer = Surface(200, 104, 0x00FFFFFF);
    Fill(layer, {0, 100, 8, 104}, kRed);
    Fill(layer, {8, 100, 16, 104}, kGreen);
    MepachiEntry& eyes = g_defineFile.mepachi[0];
    eyes = MepachiEntry{};
    std::strcpy(eyes.name, "chE");
    eyes.frameY = 100;
    eyes.frameWidth = 8;
    eyes.frameHeight = 4;
    eyes.offsetX = 10;
    eyes.offsetY = 20;
    g_defineFile.mepachiCount = 1;
    BlinkTiming timing = {1000, 0, 0};
    // The overlay keeps a pointer to this local variable, so it has to be reset before the test
    // returns, because the overlay itself lives until TearDown.
    overlay_->timing = &timing;
    g_systemSettings.data.g_animeMepachiEnable = 1;
    overlay_->StartBlink(3, "chE", layer, 50);  // eyes on the screen at (60, 600 - 100 + 20)
    // Two columns and one row inside the 8x4 eye area, whose corner is at (60, 520).
    const int x = 62, y = 521;
    struct Step {
        uint32_t at;
        uint32_t shown;
    };
    // Each of the three frames lasts 60 ms: they start at 1000, 1060 and 1120, and the eyes are
    // open again at 1180. The next wait counts from there, so the second blink starts at 1180 +
    // 1000 = 2180 and 2100 still shows open eyes.
    for (const Step& step : {Step{999, kGrey}, Step{1000, kRed}, Step{1060, kGreen}, Step{1120, kRed},
                             Step{1180, kGrey}, Step{2100, kGrey}, Step{2180, kRed}}) {
        Advance(kStart + step.at);
        overlay_->DrawBlinks();
        // The low four bits of each channel are ignored, so a blend that ends at 0xFE still
        // matches 0xFF.
        EXPECT_EQ(Back(x, y) & 0x00F0F0F0, step.shown & 0x00F0F0F0) << step.at;
    }
    // Stopped in the middle of a blink: the open eyes come back.
    overlay_->StopAllBlinks();
    EXPECT_EQ(Back(x, y), kGrey);
    EXPECT_EQ(overlay_->blinkOn[3], 0);
    // Switched off in the settings: no blink at all.
    g_systemSettings.data.g_animeMepachiEnable = 0;
    overlay_->StartBlink(3, "chE", layer, 50);
    Advance(kStart + 5000);
    overlay_->DrawBlinks();
    EXPECT_EQ(Back(x, y), kGrey);
    overlay_->timing = nullptr;
}

TEST_F(ScreenOverlayTest, QuickNoticeNamesTheSlotFromEightyNineAndItsDate) {
    ScenarioState& slot = g_saveSlots.slots[93];
    // The fixture saves the settings and the scenario state but not the save slots, so this test
    // keeps its own copy and writes it back at the end.
    const ScenarioState saved = slot;
    slot.used = 1;
    slot.saveTime = SaveTime{2004, 7, 9, 21, 5};
    char text[96];
    ScreenOverlay::NoticeText(1, 93, text, sizeof text);
    // The number shown is the slot index less 89, so 93 reads as 4. Month, day and hour are padded
    // to two digits. The first argument picks the word: 1 for saving, 2 for loading.
    EXPECT_STREQ(text, "Quick Save 4 : 2004/07/09 21:05");
    ScreenOverlay::NoticeText(2, 93, text, sizeof text);
    EXPECT_STREQ(text, "Quick Load 4 : 2004/07/09 21:05");
    // An unused slot gives an empty text even though its date is still filled in; the buffer held
    // the loading text before, so it must really be cleared.
    slot.used = 0;
    ScreenOverlay::NoticeText(1, 93, text, sizeof text);
    EXPECT_STREQ(text, "");
    ScreenOverlay::NoticeText(1, 100, text, sizeof text);
    EXPECT_STREQ(text, "");
    slot = saved;
}

TEST_F(ScreenOverlayTest, TheTintActsOnItsRectangleOnly) {
    ScenarioState state = {};
    const auto channels = [this] {
        const uint32_t p = Back(15, 15);
        return std::vector<int>{static_cast<int>(p >> 16), static_cast<int>((p >> 8) & 0xFF), static_cast<int>(p & 0xFF)};
    };
    for (int32_t mode : {0, 1, 4, 9}) {
        // The tint works in place, so each mode needs a fresh fill. Three different channel values
        // make a grey result, or a swap of channels, show up.
        g_app.backSurface->Fill(Windows(0x00804020), nullptr);  // red 0x80, green 0x40, blue 0x20
        state.colorMode = mode;
        // With 128 in each of the three bytes mode 1 takes about half: 0x80 becomes 0x40 and 0x20
        // becomes 0x10, give or take one for rounding.
        std::memset(state.colorModeRgb, 128, 3);
        ScreenOverlay::TintRect(state, Rect{10, 10, 20, 20});
        const std::vector<int> got = channels();
        if (mode == 1) {  // halved
            EXPECT_NEAR(got[0], 0x40, 1);
            EXPECT_NEAR(got[2], 0x10, 1);
        } else if (mode == 4) {  // grey
            EXPECT_EQ(got[0], got[1]);
            EXPECT_EQ(got[1], got[2]);
        } else {
            EXPECT_EQ(got, (std::vector<int>{0x80, 0x40, 0x20})) << mode;
        }
        // Column 25 lies beyond the right edge of the rectangle at 20, so it must keep its colour
        // in each mode.
        EXPECT_EQ(Back(25, 15), 0x00804020u) << mode;
    }
}

}  // namespace
