// Laying out and rendering a full message (999 bytes, about 500 glyphs) once its glyphs are
// cached, against FreeType rendering the same characters without a cache.
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <string>

#include "app/Application.h"
#include "app/Globals.h"
#include "engine/Surface.h"
#include "message/MessageWindow.h"
#include "platform/Font.h"
#include "platform/FontBaseline.h"

namespace {

// Appends whole copies only, so the text stays within 999 bytes and no character is cut. At two
// bytes a character, the 33-character piece takes 66 bytes, and 15 copies make 990.
std::string FullMessage() {
    const char* piece = "吾輩は猫である。名前はまだ無い。どこで生れたかとんと見当がつかぬ。";
    std::string text;
    while (text.size() + std::string(piece).size() <= 999) text += piece;
    return text;
}

// Prepares a window whose log entry 0 holds the full message, ready for LayoutEntry(0). The mask
// belongs to the fixture; the window gets only a plain pointer to it.
struct MessageFixture {
    MessageFixture() {
        g_app.g_antiAlias = 1;
        window.Init();
        mask = std::make_unique<Surface32Dib>();
        mask->id = 0;
        mask->Create(830, 417);
        window.surfaces[MessageWindow::kGlyphMask] = mask.get();
        window.SetStyle(4);
        window.SetLogEntry(0, nullptr, nullptr, FullMessage().c_str());
    }
    ~MessageFixture() {
        // This body runs before the members are destroyed, so the window has let go of the mask by
        // the time the unique_ptr frees it.
        for (PixelSurface*& surface : window.surfaces) surface = nullptr;
    }
    MessageWindow window;
    std::unique_ptr<Surface32Dib> mask;
};

}  // namespace

static void BM_MessageLayoutAndRender(benchmark::State& state) {
    MessageFixture fixture;
    fixture.window.LayoutEntry(0);  // the first time fills the glyph cache
    for (auto _ : state) benchmark::DoNotOptimize(fixture.window.LayoutEntry(0));
    state.SetLabel(std::to_string(FullMessage().size()) + " bytes");
}
BENCHMARK(BM_MessageLayoutAndRender)->Unit(benchmark::kMicrosecond);

// The font handle serves only to find which file the face resolves to. The name is kept in a
// string of its own, so the handle can go before the loop, which renders straight from the file at
// the same height of 20.
static void BM_FreeTypeUncached(benchmark::State& state) {
    platform::LogFont logFont = {};
    logFont.height = 20;
    logFont.width = 10;
    logFont.weight = 400;
    std::strcpy(logFont.faceName, "ＭＳ ゴシック");
    platform::FontHandle font = platform::CreateFontIndirect(&logFont);
    std::string file = font != nullptr ? platform::GetResolvedFile(font) : "";
    platform::DeleteObject(font);
    std::string text = FullMessage();
    for (auto _ : state) benchmark::DoNotOptimize(platform::RenderTextUncached(file.c_str(), 20, text.c_str()));
}
BENCHMARK(BM_FreeTypeUncached)->Unit(benchmark::kMicrosecond);
