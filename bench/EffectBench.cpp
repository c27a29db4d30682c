// Drawing time of one frame of each transition and screen effect at 800×600: each effect is
// played whole on the manual clock (so no time is slept) and its time divided by its presents.
// Every present goes through the platform layer to a window of SDL's dummy video driver, so
// its cost counts. budget_ms is a quarter of the effect's frame interval; frame_ms should stay
// below it.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>

#include "app/Application.h"
#include "app/Globals.h"
#include "app/SystemSettings.h"
#include "effects/EffectPlayer.h"
#include "engine/DisplayDevice.h"
#include "platform/Clock.h"
#include "platform/Window.h"

namespace {

class CountingDisplay : public Display32 {
public:
    int Present(const Rect* rect) override {
        ++presents;
        platform::AdvanceManualClock(advance);
        return Display32::Present(rect);
    }
    int64_t presents = 0;
    uint32_t advance = 0;
};

void Fill(PixelSurface* surface, uint32_t seed) {
    auto* pixels = static_cast<uint32_t*>(surface->Lock());
    for (int y = 0; y < surface->Height(); ++y) {
        for (int x = 0; x < surface->Width(); ++x) {
            pixels[y * surface->Pitch() + x] = ((x * 3 + seed) & 0xFF) << 16 | ((y + seed) & 0xFF) << 8 | ((x ^ y) & 0xFF);
        }
    }
    surface->Unlock();
}

int MakeRule(PixelSurface* surface, const char*) {
    surface->Create(800, 600);
    auto* pixels = static_cast<uint32_t*>(surface->Lock());
    for (int y = 0; y < 600; ++y) {
        for (int x = 0; x < 800; ++x) pixels[y * surface->Pitch() + x] = static_cast<uint32_t>((x + y) * 32 / 1400);
    }
    surface->Unlock();
    return 1;
}

intptr_t QuietProc(platform::WindowHandle, uint32_t, uintptr_t, intptr_t) { return 0; }

platform::WindowHandle EffectWindow() {
    static platform::WindowHandle window = [] {
        setenv("SDL_VIDEODRIVER", "dummy", 0);
        if (!platform::InitVideo()) return static_cast<platform::WindowHandle>(nullptr);
        return platform::CreateMainWindow("effects", 800, 600, QuietProc);
    }();
    return window;
}

void BM_EffectFrame(benchmark::State& state) {
    const EffectNumber number = static_cast<EffectNumber>(state.range(0));
    const double interval = static_cast<double>(state.range(1));
    platform::UseManualClock(1000);
    CountingDisplay display;
    DisplayDesc desc{kDisplayDescSize, 0, 0, 800, 600, 24, EffectWindow()};
    display.Init(&desc);
    // The diagonal wipe is paced by elapsed time: let every present take 20 ms.
    display.advance = number == 46 ? 20 : 0;
    g_app.display = &display;
    g_app.backSurface = display.GetPrimary();
    g_systemSettings.data.effectMode = 0;
    g_effectPlayer.ruleLoader = MakeRule;
    g_effectPlayer.Init();
    PixelSurface* fresh = display.CreateDrawingSurface(0);
    fresh->Create(800, 600);
    Fill(fresh, 77);
    EffectParams params = {};
    if (number == 70) params = {{8, 8, 16, 320}, ""};
    if (number == 71) params = {{320}, ""};
    if (number == 72) params = {{3200, 0, 0, 0, 255, 255, 255}, ""};
    std::snprintf(params.imageName, sizeof params.imageName, "pef_cir");
    double seconds = 0;
    int64_t presents = 0;
    for (auto _ : state) {
        state.PauseTiming();
        Fill(g_app.backSurface, 3);
        display.presents = 0;
        state.ResumeTiming();
        auto begin = std::chrono::steady_clock::now();
        g_effectPlayer.Start(fresh, number, &params);
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
        presents += display.presents;
    }
    double frameMs = presents > 0 ? seconds * 1000.0 / static_cast<double>(presents) : 0.0;
    state.counters["frame_ms"] = frameMs;
    state.counters["budget_ms"] = interval / 4.0;
    state.counters["within"] = frameMs <= interval / 4.0 ? 1 : 0;
    g_effectPlayer.workSurface = nullptr;
    g_app.display = nullptr;
    g_app.backSurface = nullptr;
    platform::UseRealClock();
}

// Effect number and its frame interval in ms (the time-paced wipe and colour fade: the time
// between their frames in a normal run).
BENCHMARK(BM_EffectFrame)
    ->ArgsProduct({{10, 11, 12}, {100}})
    ->ArgsProduct({{20, 21, 22, 23}, {100}})
    ->Args({24, 10})
    ->ArgsProduct({{30, 31}, {100}})
    ->ArgsProduct({{33, 34, 35, 36}, {4}})
    ->ArgsProduct({{40, 41, 42, 44, 45}, {30}})
    ->ArgsProduct({{43, 49}, {10}})
    ->Args({46, 20})
    ->ArgsProduct({{47, 48}, {30}})
    ->Args({50, 41})
    ->Args({60, 30})
    ->Args({61, 100})
    ->Args({70, 16})
    ->Args({71, 10})
    ->Args({72, 100})
    ->ArgsProduct({{80, 81, 82, 83}, {10}})
    ->ArgsProduct({{84, 85, 86, 87}, {20}})
    ->Unit(benchmark::kMillisecond);

}  // namespace
