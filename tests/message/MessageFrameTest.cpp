#include <gtest/gtest.h>

#include <memory>

#include "app/Application.h"
#include "app/Globals.h"
#include "app/SystemSettings.h"
#include "engine/Surface.h"
#include "message/FakeGlyphSource.h"
#include "message/MessageWindow.h"
#include "platform/Clock.h"
#include "script/Script.h"

namespace {

std::unique_ptr<Surface32Heap> MakeSurface(int32_t width, int32_t height, uint32_t colour = 0) {
    auto surface = std::make_unique<Surface32Heap>();
    surface->id = 0;
    surface->Create(width, height);
    surface->Fill(colour, nullptr);
    return surface;
}

uint32_t At(PixelSurface* surface, int32_t x, int32_t y) {
    auto* pixels = static_cast<uint32_t*>(surface->Lock());
    uint32_t value = pixels[static_cast<size_t>(y) * static_cast<size_t>(surface->Pitch()) + static_cast<size_t>(x)];
    surface->Unlock();
    return value;
}

void FillRect(PixelSurface* surface, int32_t left, int32_t top, int32_t right, int32_t bottom, uint32_t colour) {
    Rect rect = {left, top, right, bottom};
    surface->Fill(colour, &rect);
}

// A style image with a frame line at box row 2, a body darkening mask that is full in box
// rows 50-59 and a button row of distinct colours.
class MessageFrameTest : public ::testing::Test {
protected:
    void SetUp() override {
        saved = g_systemSettings.data;
        style = MakeSurface(800, 1078);
        FillRect(style.get(), 0, 136 + 2, 800, 136 + 3, 0x0000FF00);  // frame graphic: green line
        FillRect(style.get(), 0, 292 + 2, 800, 292 + 3, 0x00FFFFFF);  // its mask
        FillRect(style.get(), 0, 448 + 50, 800, 448 + 60, 0x00FFFFFF);  // darkening mask
        for (int i = 0; i < 9; ++i) {
            FillRect(style.get(), 0, 604 + 18 * i, 64, 622 + 18 * i, 0x000000FF);     // normal: red
            FillRect(style.get(), 64, 604 + 18 * i, 128, 622 + 18 * i, 0x00FF0000);   // highlighted: blue
            FillRect(style.get(), 128, 604 + 18 * i, 256, 622 + 18 * i, 0x00FFFFFF);  // masks
        }
        clean = MakeSurface(800, 156);
        composed = MakeSurface(800, 156);
        indicatorBack = MakeSurface(96, 64);
        indicator = MakeSurface(176, 288);
        for (int f = 0; f < 8; ++f) FillRect(indicator.get(), 0, 36 * f, 88, 36 * f + 36, static_cast<uint32_t>(f + 1));
        FillRect(indicator.get(), 88, 0, 176, 288, 0x00FFFFFF);
        window.surfaces[0] = style.get();
        window.surfaces[MessageWindow::kClean] = clean.get();
        window.surfaces[MessageWindow::kComposed] = composed.get();
        window.surfaces[MessageWindow::kIndicatorBack] = indicatorBack.get();
        window.surfaces[MessageWindow::kIndicatorImage] = indicator.get();
        screen = MakeSurface(800, 600, 0x00C8C8C8);  // grey 200
    }
    void TearDown() override {
        for (PixelSurface*& surface : window.surfaces) surface = nullptr;
        g_systemSettings.data = saved;
        platform::UseRealClock();
    }

    SystemData saved;
    MessageWindow window;
    std::unique_ptr<Surface32Heap> style, clean, composed, indicatorBack, indicator, screen;
};

TEST_F(MessageFrameTest, OpacityDarkensTheBodyThroughItsMask) {
    struct Case {
        uint8_t opacity;
        uint32_t body;  // a pixel of the body where the darkening mask is full
    };
    // The mask scaled by the opacity is o × 255 >> 8; the picture becomes d × (255 − m) >> 8.
    const Case cases[] = {
        {0, 0x00C8C8C8},    // the scaled mask is 0 everywhere: the picture stays as it was
        {100, 0x00797979},  // m = 99: 200 × 156 >> 8 = 121
        {255, 0x00000000},  // m = 254: 200 × 1 >> 8 = 0
    };
    for (const Case& c : cases) {
        g_systemSettings.data.windowOpacity = c.opacity;
        window.CaptureBackground(screen.get());
        EXPECT_EQ(At(composed.get(), 10, 55) & 0x00FFFFFF, c.body) << int(c.opacity);
        EXPECT_EQ(At(composed.get(), 10, 30) & 0x00FFFFFF, 0x00C8C8C8u) << int(c.opacity);  // outside the mask
        EXPECT_EQ(At(composed.get(), 10, 2) & 0x0000FF00, 0x0000FE00u);                    // the frame line
    }
    EXPECT_EQ(At(clean.get(), 10, 55) & 0x00FFFFFF, 0x00C8C8C8u);

    // Drawing the window puts the composed box at (0, 444); hiding it restores the picture.
    window.DrawWindow(screen.get());
    EXPECT_EQ(At(screen.get(), 10, 444 + 2) & 0x0000FF00, 0x0000FE00u);
    window.ToggleVisible(screen.get());
    EXPECT_EQ(window.shown, 0);
    EXPECT_EQ(At(screen.get(), 10, 444 + 2) & 0x00FFFFFF, 0x00C8C8C8u);
    window.ToggleVisible(screen.get());
    EXPECT_EQ(window.shown, 1);
    EXPECT_EQ(At(screen.get(), 10, 444 + 2) & 0x00FFFFFF, 0x00C8C8C8u);  // the caller redraws it
}

TEST_F(MessageFrameTest, ButtonBarAndIndicator) {
    platform::UseManualClock(1000);
    window.CaptureBackground(screen.get());
    window.DrawButtonBar(screen.get(), 3, 0, 0);
    EXPECT_EQ(At(screen.get(), 198 + 66 * 2 + 5, 460) & 0x00FFFFFF, 0x00FE0000u);  // red, normal
    EXPECT_EQ(At(screen.get(), 198 + 66 * 3 + 5, 460) & 0x00FFFFFF, 0x000000FEu);  // blue, highlighted
    EXPECT_EQ(At(screen.get(), 198 + 66 * 2 + 65, 460) & 0x00FFFFFF, 0x00C8C8C8u);  // the gap between cells

    // The indicator steps one frame per call at most, once the clock is past its deadline.
    window.indicatorDeadline = platform::GetTime();
    const struct {
        uint32_t advance;
        int32_t frame;
    } steps[] = {{1, 1}, {399, 1}, {1, 1}, {1, 2}, {5000, 3}, {1, 3}, {400, 0}};
    for (const auto& step : steps) {
        platform::AdvanceManualClock(step.advance);
        window.DrawButtonBar(screen.get(), -1, 1, 0);
        EXPECT_EQ(window.indicatorFrame, step.frame) << step.advance;
    }
    // Frame f of the auto indicator holds level f + 1 in its blue byte, through a full mask.
    EXPECT_EQ(At(screen.get(), 705, 25) & 0xFF, 0u);  // (1 × 255) >> 8
    window.DrawButtonBar(screen.get(), -1, 0, 0);
    EXPECT_EQ(At(screen.get(), 705, 25) & 0x00FFFFFF, 0x00C8C8C8u);  // the saved picture again

    window.shown = 0;
    FillRect(screen.get(), 0, 444, 800, 600, 0);
    window.DrawButtonBar(screen.get(), 0, 1, 1);
    EXPECT_EQ(At(screen.get(), 200, 460), 0u);
}

TEST_F(MessageFrameTest, AReplayedSceneHasNoSaveOrLoadButton) {
    window.CaptureBackground(screen.get());
    g_script.SetReplayMode(1);
    window.DrawButtonBar(screen.get(), 0, 0, 0);
    g_script.SetReplayMode(0);
    EXPECT_EQ(At(screen.get(), 198 + 5, 460) & 0x00FFFFFF, 0x00C8C8C8u);           // save: the bar only
    EXPECT_EQ(At(screen.get(), 198 + 66 + 5, 460) & 0x00FFFFFF, 0x00C8C8C8u);      // load
    EXPECT_EQ(At(screen.get(), 198 + 66 * 2 + 5, 460) & 0x00FFFFFF, 0x00FE0000u);  // settings, normal
}

TEST_F(MessageFrameTest, RevealDrawsColouredGlyphsOntoThePicture) {
    FakeGlyphSource font;
    auto mask = MakeSurface(830, 417);
    auto text = MakeSurface(100, 100);
    auto shadow = MakeSurface(100, 100);
    window.surfaces[MessageWindow::kGlyphMask] = mask.get();
    window.surfaces[MessageWindow::kTextColour] = text.get();
    window.surfaces[MessageWindow::kShadowColour] = shadow.get();
    window.runs = new TextRun();
    window.glyphs = new GlyphInfo();
    window.glyphSource = &font;
    g_systemSettings.data.colours[0] = {0xFF, 0xFF, 0xFF, 0xFF};
    g_systemSettings.data.colours[1] = {0xFF, 0x00, 0x00, 0x00};
    window.SetStyle(4);

    struct Case {
        int32_t antiAlias;
        uint32_t first;   // inside the first glyph
        uint32_t second;  // inside the red glyph
    };
    const Case cases[] = {
        {1, 0x00FEFEFE, 0x00FE0000},  // full coverage: s × 255 >> 8
        {0, 0x00C8C8C8, 0x00C8C8C8},  // plain mode: the fake font writes nothing, the key is skipped
    };
    for (const Case& c : cases) {
        g_app.g_antiAlias = c.antiAlias;
        screen->Fill(0x00C8C8C8, nullptr);
        window.SetLogEntry(0, nullptr, nullptr, "あ@ccFF0000い");
        ASSERT_EQ(window.LayoutEntry(0), 1);
        window.revealCursor = window.glyphs;
        EXPECT_EQ(window.RevealGlyph(screen.get(), 0, 0), 1);
        EXPECT_EQ(At(screen.get(), 20 + 5, 456 + 4 + 5) & 0x00FFFFFF, c.first);
        EXPECT_EQ(At(screen.get(), 20 + 25, 456 + 4 + 5) & 0x00FFFFFF, 0x00C8C8C8u);  // not yet revealed
        EXPECT_EQ(window.RevealGlyph(screen.get(), 0, 0), 0);
        EXPECT_EQ(At(screen.get(), 20 + 25, 456 + 4 + 5) & 0x00FFFFFF, c.second);
    }

    // A glyph larger than the 100×100 colour surfaces is cut to them.
    g_app.g_antiAlias = 1;
    screen->Fill(0x00C8C8C8, nullptr);
    window.defaultFontSize = window.fontSize = 120;  // as the script's font size command can set it
    window.BuildFontTemplate();
    window.SetLogEntry(0, nullptr, nullptr, "あ");
    ASSERT_EQ(window.LayoutEntry(0), 1);
    window.revealCursor = window.glyphs;
    window.RevealGlyph(screen.get(), 0, 0);
    const GlyphInfo& big = *window.glyphs;
    ASSERT_EQ(big.width, 120);
    int32_t top = 456 + big.y;
    EXPECT_EQ(At(screen.get(), 20 + 99, top + 50) & 0x00FFFFFF, 0x00FEFEFEu);
    EXPECT_EQ(At(screen.get(), 20 + 105, top + 50) & 0x00FFFFFF, 0x00C8C8C8u);
    EXPECT_EQ(At(screen.get(), 20 + 50, top + 105) & 0x00FFFFFF, 0x00C8C8C8u);
    g_app.g_antiAlias = 0;
}

}  // namespace
