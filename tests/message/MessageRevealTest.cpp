#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/Application.h"
#include "app/Globals.h"
#include "app/SystemSettings.h"
#include "effects/ScreenOverlay.h"
#include "engine/Surface.h"
#include "message/FakeGlyphSource.h"
#include "message/MessageWindow.h"

namespace {

class RecordingScreen : public Screen {
public:
    void Reset() override {}
    void ReleaseImages() override {}
    int Run() override { return 0; }
    void Notify(int code) override { notified.push_back(code); }
    void SetTextWait(int wait) override { waits.push_back(wait); }
    std::vector<int> notified;
    std::vector<int> waits;
};

std::unique_ptr<Surface32Heap> MakeSurface(int32_t width, int32_t height) {
    auto surface = std::make_unique<Surface32Heap>();
    surface->id = 0;  // as if registered with a display device
    surface->Create(width, height);
    return surface;
}

uint32_t PixelAt(PixelSurface* surface, int32_t x, int32_t y) {
    auto* pixels = static_cast<uint32_t*>(surface->Lock());
    uint32_t value = pixels[static_cast<size_t>(y) * static_cast<size_t>(surface->Pitch()) + static_cast<size_t>(x)];
    surface->Unlock();
    return value;
}

class MessageRevealTest : public ::testing::Test {
protected:
    void SetUp() override {
        savedScreen = g_app.screens[kScreenGame];
        savedCurrent = g_app.currentScreen;
        g_app.screens[kScreenGame] = &screen;
        g_app.currentScreen = kScreenGame;
        window.Init();
        window.glyphSource = &font;
        mask = MakeSurface(830, 417);
        window.surfaces[MessageWindow::kGlyphMask] = mask.get();
        back = MakeSurface(800, 600);
    }
    void TearDown() override {
        for (PixelSurface*& surface : window.surfaces) surface = nullptr;
        g_app.screens[kScreenGame] = savedScreen;
        g_app.currentScreen = savedCurrent;
        g_app.g_antiAlias = 0;
    }
    // Lays out entry 0 and reveals it call by call; the results of the calls.
    std::vector<int> Reveal(const char* name, const char* text, int32_t style) {
        window.SetStyle(style);
        window.SetLogEntry(0, nullptr, name, text);
        EXPECT_EQ(window.LayoutEntry(0), 1);
        window.RestartReveal(back.get());
        std::vector<int> results;
        for (int i = 0; i < 100; ++i) {
            int result = window.RevealGlyph(back.get(), -1, 0);
            results.push_back(result);
            if (result == 0) break;
        }
        return results;
    }

    Screen* savedScreen = nullptr;
    int32_t savedCurrent = 0;
    RecordingScreen screen;
    FakeGlyphSource font;
    MessageWindow window;
    std::unique_ptr<Surface32Heap> mask;
    std::unique_ptr<Surface32Heap> back;
};

TEST_F(MessageRevealTest, SpeakerNameComesWholeWithTheFirstGlyph) {
    EXPECT_EQ(Reveal("ミナ", "@ms0050あい", 0), (std::vector<int>{1, 0}));
    EXPECT_EQ(screen.waits, (std::vector<int>{50, 50}));
    EXPECT_EQ(screen.notified, (std::vector<int>{13}));
    // The click-wait cursor goes behind the last glyph: い at x 20, y 30, 20 wide and high.
    EXPECT_EQ(g_screenOverlay.cursorX, 20 + 20 + 20);
    EXPECT_EQ(g_screenOverlay.cursorY, 456 + 30 + 20 - 16);
    EXPECT_EQ(window.revealCursor, nullptr);
    EXPECT_EQ(window.RevealGlyph(back.get(), 0, 0), 0);
}

TEST_F(MessageRevealTest, KeyWaitPoints) {
    struct Case {
        const char* text;
        std::vector<int> results;
        std::vector<int> notified;
    };
    const Case cases[] = {
        {"あ@kwいう", {1, 1, 0}, {12, 13}},
        {"あ@kwい", {1, 0}, {12, 13}},
        {"あい", {1, 0}, {13}},
    };
    for (const Case& c : cases) {
        screen.notified.clear();
        EXPECT_EQ(Reveal(nullptr, c.text, 4), c.results) << c.text;
        EXPECT_EQ(screen.notified, c.notified) << c.text;
    }

    // The pause comes with the glyph before the point drawn and the one after it not yet:
    // the first call of "あい@kwうえ" draws あ, the second い and pauses behind it.
    window.SetStyle(4);
    window.SetLogEntry(0, nullptr, nullptr, "あい@kwうえ");
    ASSERT_EQ(window.LayoutEntry(0), 1);
    window.RestartReveal(back.get());
    screen.notified.clear();
    EXPECT_EQ(window.RevealGlyph(back.get(), -1, 0), 1);
    EXPECT_TRUE(screen.notified.empty());
    EXPECT_EQ(window.RevealGlyph(back.get(), -1, 0), 1);
    EXPECT_EQ(screen.notified, (std::vector<int>{12}));
    EXPECT_EQ(g_screenOverlay.cursorX, 20 + 20 + 20);
    EXPECT_EQ(window.revealCursor->x, 40);  // う waits for the click
}

TEST_F(MessageRevealTest, OnlyNameGlyphsAndHiddenBox) {
    // Style 4 with a speaker: everything comes at once, without the end notice.
    EXPECT_EQ(Reveal("ミナ", "あい", 4), (std::vector<int>{0}));
    EXPECT_TRUE(screen.notified.empty());

    window.LayoutEntry(0);
    window.RestartReveal(nullptr);
    window.shown = 0;
    EXPECT_EQ(window.RevealGlyph(back.get(), 0, 0), 0);
    EXPECT_EQ(window.revealCursor, window.glyphs);
}

TEST_F(MessageRevealTest, AntiAliasedTextWritesGreyCoverage) {
    auto surface = MakeSurface(64, 32);
    struct Case {
        uint8_t level;
        uint32_t pixel;
    };
    const Case cases[] = {{64, 0xFFFFFFFF}, {1, 0xFF030303}, {32, 0xFF7F7F7F}};
    for (const Case& c : cases) {
        surface->Fill(0, nullptr);
        font.level = c.level;
        window.DrawAntiAliasedText(&font, 2, 3, "a あ", surface.get());
        EXPECT_EQ(PixelAt(surface.get(), 2, 3), c.pixel);      // 'a' covers x 2..11
        EXPECT_EQ(PixelAt(surface.get(), 11, 22), c.pixel);
        EXPECT_EQ(PixelAt(surface.get(), 12, 3), 0u);          // the blank writes nothing
        EXPECT_EQ(PixelAt(surface.get(), 22, 3), c.pixel);     // あ after 10 + 10
        EXPECT_EQ(PixelAt(surface.get(), 2, 23), 0u);
    }
    // A character without an outline draws nothing but still advances; glyphs beyond the
    // edges are clipped.
    surface->Fill(0, nullptr);
    font.level = 64;
    font.missing = 'a';
    window.DrawAntiAliasedText(&font, -5, -5, "ab", surface.get());
    EXPECT_EQ(PixelAt(surface.get(), 4, 0), 0u);
    EXPECT_EQ(PixelAt(surface.get(), 5, 0), 0xFFFFFFFFu);
    EXPECT_EQ(PixelAt(surface.get(), 5, 14), 0xFFFFFFFFu);
    EXPECT_EQ(PixelAt(surface.get(), 5, 15), 0u);

    // A half-width katakana is drawn as one character a byte wide: the blank after it stays
    // empty.
    surface->Fill(0, nullptr);
    font.missing = 0xFFFFFFFF;
    window.DrawAntiAliasedText(&font, 0, 0, "ｱ a", surface.get());
    EXPECT_EQ(PixelAt(surface.get(), 9, 0), 0xFFFFFFFFu);
    EXPECT_EQ(PixelAt(surface.get(), 15, 0), 0u);
    EXPECT_EQ(PixelAt(surface.get(), 20, 0), 0xFFFFFFFFu);
}

TEST_F(MessageRevealTest, ABlankGlyphLeavesThePictureUnderItAlone) {
    // Narration starts with a blank on the name line; its empty cell must not show as a box
    // (the blend weighs the picture by 255/256 even where the mask is empty).
    auto text = MakeSurface(100, 100);
    auto shadow = MakeSurface(100, 100);
    window.surfaces[MessageWindow::kTextColour] = text.get();
    window.surfaces[MessageWindow::kShadowColour] = shadow.get();
    g_app.g_antiAlias = 1;
    back->Fill(0x00808080, nullptr);
    EXPECT_EQ(Reveal(nullptr, "あい", 0).back(), 0);
    // The blank is 10 wide at (0, 4) of the text area (20, 456); its shadow one pixel lower right.
    for (int32_t y = 456 + 4; y <= 456 + 4 + 20; ++y) {
        for (int32_t x = 20; x <= 20 + 10; ++x) EXPECT_EQ(PixelAt(back.get(), x, y) & 0x00FFFFFFu, 0x00808080u) << x << "," << y;
    }
    // The text itself is drawn: あ on the second line.
    const GlyphInfo* first = window.glyphs->next;
    ASSERT_NE(first, nullptr);
    EXPECT_NE(PixelAt(back.get(), 20 + first->x + 5, 456 + first->y + 5) & 0x00FFFFFFu, 0x00808080u);
}

TEST_F(MessageRevealTest, MeasuredWidthByMode) {
    font.extraBlackBox = 3;  // the black box is wider than B
    AbcWidths abc;
    int32_t size = 0;
    EXPECT_EQ(window.MeasureGlyph(&font, 'a', &abc, &size, 1), 10);
    g_app.g_antiAlias = 1;
    EXPECT_EQ(window.MeasureGlyph(&font, 'a', &abc, &size, 1), 13);
    EXPECT_EQ(size, 16 * 20);
}

TEST_F(MessageRevealTest, PlainModeDrawsRunsWithShadow) {
    window.SetLogEntry(0, nullptr, nullptr, "ab@bc@ccFF0000");
    window.SetLogEntry(1, nullptr, nullptr, "ab");
    window.SetStyle(4);
    font.outputs.clear();
    window.LayoutEntry(0);
    ASSERT_GE(font.outputs.size(), 2u);
    EXPECT_EQ(font.outputs[0].x, 1);
    EXPECT_EQ(font.outputs[0].y, 1);
    EXPECT_EQ(font.outputs[0].colour, 0x00444444u);
    EXPECT_EQ(font.outputs[1].x, 0);
    EXPECT_EQ(font.outputs[1].colour, 0x00FFFFFFu);
    // The bold run: shadow twice, text twice, one pixel apart.
    ASSERT_GE(font.outputs.size(), 6u);
    EXPECT_EQ(font.outputs[2].x, 20 + 1);
    EXPECT_EQ(font.outputs[3].x, 20 + 2);
    EXPECT_EQ(font.outputs[4].x, 20);
    EXPECT_EQ(font.outputs[5].x, 20 + 1);
    EXPECT_EQ(PixelAt(mask.get(), 400, 200), MessageWindow::kMaskKeyPlain);

    // Older log entries are cyan on a blue shadow.
    font.outputs.clear();
    window.LayoutEntry(1);
    ASSERT_EQ(font.outputs.size(), 2u);
    EXPECT_EQ(font.outputs[0].colour, 0x00FF0000u);
    EXPECT_EQ(font.outputs[1].colour, 0x00FFFF00u);
}

TEST_F(MessageRevealTest, ColourSurfacesFollowTheGlyphs) {
    auto text = MakeSurface(100, 100);
    auto shadow = MakeSurface(100, 100);
    window.surfaces[MessageWindow::kTextColour] = text.get();
    window.surfaces[MessageWindow::kShadowColour] = shadow.get();
    SystemData saved = g_systemSettings.data;
    g_systemSettings.data.colours[0] = {0xFF, 0x10, 0x20, 0x30};
    g_systemSettings.data.colours[1] = {0xFF, 0x01, 0x02, 0x03};
    g_systemSettings.data.colours[2] = {0xFF, 0xA0, 0xB0, 0xC0};
    g_app.g_antiAlias = 1;

    window.SetStyle(4);
    window.SetLogEntry(0, nullptr, nullptr, "あ@ccFF0000い@rう");
    window.LayoutEntry(0);
    window.RestartReveal(back.get());
    // Each call shows one glyph; the surface holds the colour of the glyph just drawn.
    const uint32_t expected[] = {0xFF102030, 0xFFFF0000, 0xFF102030};
    for (uint32_t colour : expected) {
        window.RevealGlyph(back.get(), 0, 0);
        EXPECT_EQ(PixelAt(text.get(), 99, 99), colour);
        EXPECT_EQ(PixelAt(shadow.get(), 0, 0), 0xFF010203u);
    }
    // The log page takes the log colours.
    window.RestartReveal(back.get());
    window.RevealGlyph(back.get(), 0, 1);
    EXPECT_EQ(PixelAt(text.get(), 0, 0), 0xFFA0B0C0u);

    window.ApplyConfigColours();
    EXPECT_EQ(window.textColour, 0x00302010u);
    EXPECT_EQ(window.shadowColour, 0x00030201u);
    g_systemSettings.data = saved;
}

}  // namespace
