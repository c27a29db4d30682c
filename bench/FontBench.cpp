// Drawing a 40-character line of the message font once its glyphs are cached: the cost of
// every text draw after the first, and of making the font around each draw as the game does.
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>

#include "engine/Font.h"
#include "platform/Font.h"
#include "platform/Graphics.h"

namespace {

// 40 characters: kanji, kana, punctuation and a few single-byte letters.
const char kLine[] = "「吾輩は猫である。名前はまだ無い。どこで生れたかとんと見当がつかぬ。」ABCDE";
static_assert(sizeof kLine - 1 == 75, "35 two-byte and 5 one-byte characters");

struct Canvas {
    Canvas() {
        std::string source = __FILE__;
        std::string top = source.substr(0, source.rfind("/bench/"));
        platform::LoadFontAliasFile((top + "/data/fonts/velmo-fonts.conf").c_str());
        dc = platform::CreateCompatibleDC(nullptr);
        bitmap = platform::CreateDIBSection(dc, 800, -40, 32, nullptr);
        previous = platform::SelectObject(dc, bitmap);
    }
    ~Canvas() {
        platform::SelectObject(dc, previous);
        platform::DeleteDC(dc);
        platform::DeleteObject(bitmap);
    }
    platform::DeviceContext dc;
    platform::BitmapHandle bitmap;
    platform::BitmapHandle previous;
};

platform::LogFont MessageFont() {
    platform::LogFont lf = {};
    lf.height = 20;
    lf.width = 10;
    lf.weight = 400;
    lf.charSet = 134;
    std::strcpy(lf.faceName, "ＭＳ ゴシック");
    return lf;
}

void BM_TextOutCachedLine(benchmark::State& state) {
    Canvas canvas;
    platform::LogFont lf = MessageFont();
    lf.quality = static_cast<uint8_t>(state.range(0));
    platform::FontHandle font = platform::CreateFontIndirect(&lf);
    platform::FontHandle stock = platform::SelectObject(canvas.dc, font);
    platform::SetBkMode(canvas.dc, platform::TRANSPARENT);
    platform::SetTextColor(canvas.dc, 0x00FFFFFF);
    int length = static_cast<int>(std::strlen(kLine));
    platform::TextOut(canvas.dc, 0, 0, kLine, length);  // renders the glyphs once
    for (auto _ : state) benchmark::DoNotOptimize(platform::TextOut(canvas.dc, 0, 10, kLine, length));
    platform::SelectObject(canvas.dc, stock);
    platform::DeleteObject(font);
    state.SetItemsProcessed(state.iterations() * 40);
}
BENCHMARK(BM_TextOutCachedLine)->Arg(platform::DEFAULT_QUALITY)->Arg(platform::ANTIALIASED_QUALITY);

// The font is made and deleted around the call, with shadow and double drawing: four passes.
void BM_FontDrawCachedLine(benchmark::State& state) {
    Canvas canvas;
    Font font;
    font.SetSize(20);
    font.SetShadow(1);
    font.SetDoubleDraw(1);
    font.Draw(canvas.dc, 0, 0, kLine);
    for (auto _ : state) benchmark::DoNotOptimize(font.Draw(canvas.dc, 0, 10, kLine));
    state.SetItemsProcessed(state.iterations() * 40);
}
BENCHMARK(BM_FontDrawCachedLine);

// The anti-aliased text path: metrics and the grey bitmap of every character of the line.
void BM_GlyphOutlinesCachedLine(benchmark::State& state) {
    Canvas canvas;
    platform::LogFont lf = MessageFont();
    platform::FontHandle font = platform::CreateFontIndirect(&lf);
    platform::FontHandle stock = platform::SelectObject(canvas.dc, font);
    static uint8_t buffer[64 * 64];
    auto fetchLine = [&] {
        uint32_t total = 0;
        for (size_t i = 0; kLine[i] != '\0';) {
            auto b = static_cast<unsigned char>(kLine[i]);
            uint32_t code = b >= 0x81 ? (b << 8) | static_cast<unsigned char>(kLine[i + 1]) : b;
            i += b >= 0x81 ? 2 : 1;
            platform::GlyphMetrics gm;
            platform::AbcWidths abc;
            platform::GetCharABCWidths(canvas.dc, code, code, &abc);
            uint32_t size = platform::GetGlyphOutline(canvas.dc, code, platform::GGO_GRAY8_BITMAP, &gm, 0, nullptr);
            total += platform::GetGlyphOutline(canvas.dc, code, platform::GGO_GRAY8_BITMAP, &gm, size, buffer);
        }
        return total;
    };
    fetchLine();
    for (auto _ : state) benchmark::DoNotOptimize(fetchLine());
    platform::SelectObject(canvas.dc, stock);
    platform::DeleteObject(font);
    state.SetItemsProcessed(state.iterations() * 40);
}
BENCHMARK(BM_GlyphOutlinesCachedLine);

// The same characters rendered by FreeType every time: what the cache saves.
void BM_GlyphsUncachedLine(benchmark::State& state) {
    Canvas canvas;
    platform::LogFont lf = MessageFont();
    platform::FontHandle font = platform::CreateFontIndirect(&lf);
    platform::FontHandle stock = platform::SelectObject(canvas.dc, font);
    int length = static_cast<int>(std::strlen(kLine));
    for (auto _ : state) benchmark::DoNotOptimize(platform::RenderTextUncached(canvas.dc, kLine, length));
    platform::SelectObject(canvas.dc, stock);
    platform::DeleteObject(font);
    state.SetItemsProcessed(state.iterations() * 40);
}
BENCHMARK(BM_GlyphsUncachedLine);

}  // namespace
