// Presenting the back surface through the platform layer (window DC, screen texture and
// renderer) under SDL's dummy video driver: a frame nothing was drawn on (as every pass of a
// movie over the whole window), a frame drawn on without a change (its pixels compared), a
// changed 100×30 area (a glyph's worth of text box) and a wholly changed frame.
// "uploaded_px" and "compared_px" are per present.
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "engine/DisplayDevice.h"
#include "platform/Window.h"

namespace {

intptr_t QuietProc(platform::WindowHandle, uint32_t, uintptr_t, intptr_t) { return 0; }

// One window for every benchmark of the run.
platform::WindowHandle BenchWindow() {
    static platform::WindowHandle window = [] {
        setenv("SDL_VIDEODRIVER", "dummy", 0);
        if (!platform::InitVideo()) return static_cast<platform::WindowHandle>(nullptr);
        return platform::CreateMainWindow("present", 800, 600, QuietProc);
    }();
    return window;
}

enum class Change { kNone, kSame, kArea, kWhole };

void Present(benchmark::State& state, Change change) {
    platform::WindowHandle window = BenchWindow();
    if (window == nullptr) {
        state.SkipWithError("no window");
        return;
    }
    Display32 display;
    DisplayDesc desc{kDisplayDescSize, 0, 0, 800, 600, 24, window};
    display.Init(&desc);
    PixelSurface* back = display.GetPrimary();
    back->Fill(0x00304050, nullptr);
    display.PresentAll();
    const Rect area = {200, 470, 300, 500};
    const platform::PresentCounts before = platform::GetPresentCounts(window);
    uint32_t colour = 0;
    for (auto _ : state) {
        colour ^= 0x00FFFFFF;
        if (change == Change::kSame) back->Lock();
        if (change == Change::kArea) back->Fill(colour, &area);
        if (change == Change::kWhole) back->Fill(colour, nullptr);
        display.PresentAll();
    }
    const platform::PresentCounts after = platform::GetPresentCounts(window);
    const double presents = static_cast<double>(state.iterations());
    state.counters["uploaded_px"] = static_cast<double>(after.uploadedPixels - before.uploadedPixels) / presents;
    state.counters["compared_px"] = static_cast<double>(after.comparedPixels - before.comparedPixels) / presents;
    state.counters["screen_presents"] = static_cast<double>(after.presents - before.presents) / presents;
}

}  // namespace

static void BM_PresentUnchangedFrame(benchmark::State& state) { Present(state, Change::kNone); }
BENCHMARK(BM_PresentUnchangedFrame)->Unit(benchmark::kMicrosecond);

static void BM_PresentRedrawnUnchangedFrame(benchmark::State& state) { Present(state, Change::kSame); }
BENCHMARK(BM_PresentRedrawnUnchangedFrame)->Unit(benchmark::kMicrosecond);

static void BM_PresentChangedArea(benchmark::State& state) { Present(state, Change::kArea); }
BENCHMARK(BM_PresentChangedArea)->Unit(benchmark::kMicrosecond);

static void BM_PresentWholeFrame(benchmark::State& state) { Present(state, Change::kWhole); }
BENCHMARK(BM_PresentWholeFrame)->Unit(benchmark::kMicrosecond);
