// A message with a speaker, colours, a size change, a click-wait point and a long line, laid out
// with the installed fonts, revealed glyph by glyph on the manual clock and written to PNG
// (message-reveal/*.png in the test's folder) so that it can be looked at. The box is the demo
// game's own picture.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <memory>
#include <string>
#include <vector>

#include "app/Application.h"
#include "app/Globals.h"
#include "app/SystemSettings.h"
#include "engine/DisplayDevice.h"
#include "engine/Surface.h"
#include "message/MessageWindow.h"
#include "platform/Clock.h"
#include "support/GameDriver.h"
#include "support/TextCanvas.h"

namespace {

class RecordingScreen : public Screen {
public:
    void Reset() override {}
    void ReleaseImages() override {}
    int Run() override { return 0; }
    void Notify(int code) override { notified.push_back(code); }
    void SetTextWait(int wait) override { lastWait = wait; }
    std::vector<int> notified;
    int lastWait = 0;
};

template <typename S>
std::unique_ptr<S> Make(int32_t width, int32_t height) {
    auto surface = std::make_unique<S>();
    surface->id = 0;
    surface->Create(width, height);
    return surface;
}

uint32_t At(PixelSurface* surface, int32_t x, int32_t y) {
    auto* pixels = static_cast<uint32_t*>(surface->Lock());
    uint32_t value = pixels[static_cast<size_t>(y) * static_cast<size_t>(surface->Pitch()) + static_cast<size_t>(x)];
    surface->Unlock();
    return value;
}

// Pixels of the glyph's cell on the screen that differ from the picture before the reveal.
int Changed(PixelSurface* screen, const GlyphInfo& g, const std::vector<uint32_t>& before) {
    int changed = 0;
    for (int32_t y = 456 + g.y; y < 456 + g.y + g.size; ++y) {
        for (int32_t x = 20 + g.x; x < 20 + g.x + g.width; ++x) {
            changed += At(screen, x, y) != before[static_cast<size_t>(y) * 800 + static_cast<size_t>(x)];
        }
    }
    return changed;
}

void Save(PixelSurface* screen, const std::string& name) {
    mkdir("message-reveal", 0755);
    auto* pixels = static_cast<uint32_t*>(screen->Lock());
    EXPECT_TRUE(WritePixelsPng("message-reveal/" + name + ".png", pixels, 800, 600, screen->Pitch()));
    screen->Unlock();
}

// A display device that only hands its pixel type to the image loader.
class PictureDisplay : public Display32 {
public:
    PictureDisplay() { surfaceType_ = kSurfaceType32; }
};

class MessageRevealPicture : public ::testing::Test {
protected:
    void SetUp() override {
        LoadShippedFontAliases();
        savedScreen = g_app.screens[kScreenGame];
        savedCurrent = g_app.currentScreen;
        savedSettings = g_systemSettings.data;
        savedCg.Assign(g_app.cgFolder.CStr());
        g_app.screens[kScreenGame] = &game;
        g_app.currentScreen = kScreenGame;
        g_app.g_antiAlias = 1;
        platform::UseManualClock(0);
        window.Init();
    }
    void TearDown() override {
        for (PixelSurface*& surface : window.surfaces) surface = nullptr;
        platform::UseRealClock();
        g_app.g_antiAlias = 0;
        g_systemSettings.data = savedSettings;
        g_app.cgFolder.Assign(savedCg.CStr());
        g_app.screens[kScreenGame] = savedScreen;
        g_app.currentScreen = savedCurrent;
    }

    Screen* savedScreen = nullptr;
    int32_t savedCurrent = 0;
    SystemData savedSettings;
    String savedCg;
    RecordingScreen game;
    MessageWindow window;
    PictureDisplay display;
};

}  // namespace

TEST_F(MessageRevealPicture, SpeakerColoursSizesClickWaitAndLongLine) {
    auto mask = Make<Surface32Dib>(830, 417);
    auto text = Make<Surface32Heap>(100, 100);
    auto shadow = Make<Surface32Heap>(100, 100);
    auto screen = Make<Surface32Heap>(800, 600);
    auto styleImage = Make<Surface32Heap>(1, 1);
    auto indicator = Make<Surface32Heap>(1, 1);
    auto clean = Make<Surface32Heap>(800, 156);
    auto composed = Make<Surface32Heap>(800, 156);
    auto indicatorBack = Make<Surface32Heap>(96, 64);
    styleImage->owner = &display;
    indicator->owner = &display;
    g_app.cgFolder.Assign(VELMO_SOURCE_DIR "/demo/cg/");
    ASSERT_EQ(g_app.LoadImage(styleImage.get(), "p_message"), 1);
    ASSERT_EQ(g_app.LoadImage(indicator.get(), "p_as_icon"), 1);
    window.surfaces[0] = styleImage.get();
    window.surfaces[MessageWindow::kIndicatorImage] = indicator.get();
    window.surfaces[MessageWindow::kClean] = clean.get();
    window.surfaces[MessageWindow::kComposed] = composed.get();
    window.surfaces[MessageWindow::kIndicatorBack] = indicatorBack.get();
    window.surfaces[MessageWindow::kGlyphMask] = mask.get();
    window.surfaces[MessageWindow::kTextColour] = text.get();
    window.surfaces[MessageWindow::kShadowColour] = shadow.get();
    screen->Fill(0x00705030, nullptr);  // 0x00BBGGRR
    for (int32_t y = 0; y < 600; y += 40) {
        Rect stripe = {0, y, 800, y + 20};
        screen->Fill(0x00906040, &stripe);
    }
    window.CaptureBackground(screen.get());

    window.SetStyle(0);
    window.SetLogEntry(0, nullptr, "ミナ",
                       "「今日は@ccFFC040いい天気@rだね。@kwそれから@wh28大きな声で@r、言ってみた。"
                       "And then a long English line follows, so that the words wrap at the edge of the box.」");
    ASSERT_EQ(window.LayoutEntry(0), 1);
    window.RestartReveal(screen.get());
    window.DrawButtonBar(screen.get(), 2, 1, 0);
    std::vector<uint32_t> before(800 * 600);
    {
        auto* pixels = static_cast<uint32_t*>(screen->Lock());
        for (int32_t y = 0; y < 600; ++y) {
            for (int32_t x = 0; x < 800; ++x) before[static_cast<size_t>(y) * 800 + x] = pixels[y * screen->Pitch() + x];
        }
        screen->Unlock();
    }

    std::vector<GlyphInfo> glyphs;
    for (GlyphInfo* g = window.glyphs; g != nullptr && g->used != 0; g = g->next) glyphs.push_back(*g);
    ASSERT_GT(glyphs.size(), 60u);
    // The name, then the text two lines lower; the long line wraps with the indent of "「".
    EXPECT_EQ(glyphs[0].y, 4);
    EXPECT_EQ(glyphs[2].y, 4 + 20 + 6);
    EXPECT_EQ(glyphs[2].x, 0);
    EXPECT_GT(glyphs.back().y, glyphs[2].y);
    EXPECT_GT(glyphs.back().x, 0);

    size_t shown = 0;
    int step = 0;
    int more = 1;
    while (more == 1) {
        more = window.RevealGlyph(screen.get(), 0, 0);
        window.DrawButtonBar(screen.get(), 2, 1, 0);
        shown = step == 0 ? 3 : shown + 1;  // the first call: both name glyphs and one more
        ++step;
        // The game screen's delay: the glyph's wait, else the text speed.
        platform::AdvanceManualClock(game.lastWait != 0 ? static_cast<uint32_t>(game.lastWait)
                                                        : static_cast<uint32_t>(g_systemSettings.data.textSpeed));
        if (step == 1) Save(screen.get(), "01-name-and-first-glyph");
        if (!game.notified.empty() && game.notified.back() == 12 && game.notified.size() == 1) {
            Save(screen.get(), "02-click-wait");
            EXPECT_EQ(shown, 2u + 11u);  // "「今日はいい天気だね。", whose "。" is the click-wait glyph
            game.notified.push_back(0);
        }
        ASSERT_LT(step, 1000);
    }
    Save(screen.get(), "03-whole-message");
    EXPECT_EQ(shown, glyphs.size());
    EXPECT_EQ(game.notified, (std::vector<int>{12, 0, 13}));

    // Every non-blank glyph left a mark; the coloured ones are warm, the others white.
    for (const GlyphInfo& g : glyphs) {
        if (g.width > 6) {
            EXPECT_GT(Changed(screen.get(), g, before), 0) << g.x << "," << g.y;
        }
    }
    int warm = 0;
    for (int32_t y = 456 + glyphs[6].y; y < 456 + glyphs[6].y + 20; ++y) {
        for (int32_t x = 20 + glyphs[6].x; x < 20 + glyphs[6].x + glyphs[6].width; ++x) {
            uint32_t p = At(screen.get(), x, y);
            if (((p >> 16) & 0xFF) > 0xC0 && (p & 0xFF) < 0x80) ++warm;
        }
    }
    EXPECT_GT(warm, 5);
}
