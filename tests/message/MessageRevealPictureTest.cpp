// A message with a speaker, colours, a size change, a click-wait point and a long line, laid out
// with the installed fonts, revealed glyph by glyph on the manual clock and written to PNG
// (message-reveal/*.png in the test's folder) so that it can be looked at.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <memory>
#include <string>
#include <vector>

#include "app/Application.h"
#include "app/Globals.h"
#include "app/SystemSettings.h"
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

// Pixels of the glyph's cell on the screen that differ from the background.
int Changed(PixelSurface* screen, const GlyphInfo& g, uint32_t background) {
    int changed = 0;
    for (int32_t y = 456 + g.y; y < 456 + g.y + g.size; ++y) {
        for (int32_t x = 20 + g.x; x < 20 + g.x + g.width; ++x) changed += (At(screen, x, y) & 0xFFFFFF) != background;
    }
    return changed;
}

void Save(PixelSurface* screen, const std::string& name) {
    mkdir("message-reveal", 0755);
    auto* pixels = static_cast<uint32_t*>(screen->Lock());
    EXPECT_TRUE(WritePixelsPng("message-reveal/" + name + ".png", pixels, 800, 600, screen->Pitch()));
    screen->Unlock();
}

}  // namespace

TEST(MessageRevealPicture, SpeakerColoursSizesClickWaitAndLongLine) {
    LoadShippedFontAliases();
    Screen* savedScreen = g_app.screens[kScreenGame];
    int32_t savedCurrent = g_app.currentScreen;
    RecordingScreen game;
    g_app.screens[kScreenGame] = &game;
    g_app.currentScreen = kScreenGame;
    SystemData savedSettings = g_systemSettings.data;
    g_app.g_antiAlias = 1;
    platform::UseManualClock(0);

    MessageWindow window;
    window.Init();
    auto mask = Make<Surface32Dib>(830, 417);
    auto text = Make<Surface32Heap>(100, 100);
    auto shadow = Make<Surface32Heap>(100, 100);
    auto screen = Make<Surface32Heap>(800, 600);
    window.surfaces[MessageWindow::kGlyphMask] = mask.get();
    window.surfaces[MessageWindow::kTextColour] = text.get();
    window.surfaces[MessageWindow::kShadowColour] = shadow.get();
    const uint32_t background = 0x00305070;
    screen->Fill(0x00705030, nullptr);  // 0x00BBGGRR

    window.SetStyle(0);
    window.SetLogEntry(0, nullptr, "ミナ",
                       "「今日は@ccFFC040いい天気@rだね。@kwそれから@wh28大きな声で@r、言ってみた。"
                       "And then a long English line follows, so that the words wrap at the edge of the box.」");
    ASSERT_EQ(window.LayoutEntry(0), 1);
    window.RestartReveal(screen.get());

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
        shown = step == 0 ? 3 : shown + 1;  // the first call: both name glyphs and one more
        ++step;
        // The game screen's delay: the glyph's wait, else the text speed.
        platform::AdvanceManualClock(game.lastWait != 0 ? static_cast<uint32_t>(game.lastWait)
                                                        : static_cast<uint32_t>(g_systemSettings.data.textSpeed));
        if (step == 1) Save(screen.get(), "01-name-and-first-glyph");
        if (!game.notified.empty() && game.notified.back() == 12 && game.notified.size() == 1) {
            Save(screen.get(), "02-click-wait");
            EXPECT_EQ(shown, 2u + 11u + 1u);  // "「今日はいい天気だね。" and "そ", the click-wait glyph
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
            EXPECT_GT(Changed(screen.get(), g, background), 0) << g.x << "," << g.y;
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

    for (PixelSurface*& surface : window.surfaces) surface = nullptr;
    platform::UseRealClock();
    g_app.g_antiAlias = 0;
    g_systemSettings.data = savedSettings;
    g_app.screens[kScreenGame] = savedScreen;
    g_app.currentScreen = savedCurrent;
}
