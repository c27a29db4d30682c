// One step and draw of each environment kind at 800×600, against its step interval: rain
// repaints the whole picture every 10 ms, a blizzard and a petal storm move 256 sprites.
#include <benchmark/benchmark.h>

#include "app/Application.h"
#include "app/Globals.h"
#include "effects/EnvironmentEffect.h"
#include "engine/DisplayDevice.h"
#include "platform/Clock.h"
#include "platform/Random.h"

namespace {

void BM_EnvironmentStep(benchmark::State& state) {
    const EnvironmentKind kind = static_cast<EnvironmentKind>(state.range(0));
    const uint32_t interval = static_cast<uint32_t>(state.range(1));
    // Time moves only when the bench advances it, and the fixed seed below repeats the same random
    // sequence, so runs can be compared.
    platform::UseManualClock(1000);
    platform::SeedRandom(1);
    Display32 display;
    DisplayDesc desc{kDisplayDescSize, 0, 0, 800, 600, 24, nullptr};
    display.Init(&desc);
    g_app.display = &display;
    g_app.backSurface = display.GetPrimary();
    g_app.backSurface->Fill(0x00604020, nullptr);
    EnvironmentEffect effect;
    effect.screenCopy = display.CreateDrawingSurface(0);
    effect.screenCopy->Create(800, 600);
    effect.windowArea = display.CreateDrawingSurface(0);
    effect.windowArea->Create(800, 156);
    const int32_t sizes[3][2] = {{32, 32}, {24 * 14, 48}, {16 * 14, 32}};
    // Addresses of the effect's own pointers, in the same order as the sizes above; the loop
    // stores each new surface through them.
    Surface** sprites[3] = {&effect.snowSprites, &effect.largePetalSprites, &effect.smallPetalSprites};
    for (int i = 0; i < 3; ++i) {
        PixelSurface* sprite = display.CreateDrawingSurface(0);
        sprite->Create(sizes[i][0], sizes[i][1]);
        sprite->Fill(0x00FFFFFF, nullptr);
        *sprites[i] = sprite;
    }
    effect.Start(kind);
    // Fill the sky first, so that the measured steps move a full table.
    for (int i = 0; i < 200; ++i) {
        // The clock goes first, so that each Step finds one full interval gone by. The warm-up
        // covers 200 intervals: 2000 ms at 10 ms each, 4000 ms at 20.
        platform::AdvanceManualClock(interval);
        effect.Step();
        effect.Draw();
    }
    for (auto _ : state) {
        platform::AdvanceManualClock(interval);
        effect.Step();
        effect.Draw();
    }
    state.counters["interval_ms"] = static_cast<double>(interval);
    // Locals are destroyed in reverse order, effect before display. Clearing these pointers keeps
    // effect's destructor away from surfaces that display made.
    effect.screenCopy = effect.windowArea = nullptr;
    effect.snowSprites = effect.largePetalSprites = effect.smallPetalSprites = nullptr;
    effect.kind = 0;
    // g_app outlives this function, so it must not keep pointers to the local display.
    g_app.display = nullptr;
    g_app.backSurface = nullptr;
    platform::UseRealClock();
}

}  // namespace

// Each pair is a kind and its step interval in milliseconds, while results are in microseconds:
// 500 µs at interval 10 is a twentieth of the interval.
BENCHMARK(BM_EnvironmentStep)
    ->ArgNames({"kind", "interval"})
    ->Args({1, 10})
    ->Args({2, 10})
    ->Args({20, 10})
    ->Args({5, 20})
    ->Args({7, 16})
    ->Unit(benchmark::kMicrosecond);
