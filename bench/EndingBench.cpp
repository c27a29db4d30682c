// One frame of the ending at 800×600, against its 16 ms frame pace: the darkened column
// redrawn under a full screen of staff rows, and the end logo blended over it.
#include <benchmark/benchmark.h>

#include "engine/DisplayDevice.h"
#include "screens/EndingScreen.h"

namespace {

void BM_EndingFrame(benchmark::State& state) {
    const int32_t at = static_cast<int32_t>(state.range(0));
    Display32 display;
    DisplayDesc desc{kDisplayDescSize, 0, 0, 800, 600, 24, nullptr};
    display.Init(&desc);
    PixelSurface* target = display.GetPrimary();
    EndingScreen ending;
    PixelSurface* staff = display.CreateDrawingSurface(0);
    staff->Create(1413, 2450);
    staff->Fill(0x00FFFFFF, nullptr);
    ending.staffPicture = staff;
    for (int32_t n = 0; n < EndingScreen::kBackgroundSlots; ++n) {
        PixelSurface* background = display.CreateDrawingSurface(0);
        if (n < EndingScreen::kLoadedBackgrounds) {
            background->Create(800, 600);
            background->Fill(0x00406080, nullptr);
        }
        ending.backgrounds[n] = background;
    }
    PixelSurface* logo = display.CreateDrawingSurface(0);
    logo->Create(1600, 400);
    logo->Fill(0x00FFFFFF, nullptr);
    ending.endLogo = logo;
    ending.BuildRollTable();
    ending.startTime = 0;
    // Past the cross-fade into the background of that time.
    for (int i = 0; i < 6; ++i) ending.DrawBackground(target, static_cast<uint32_t>(at));
    uint32_t now = static_cast<uint32_t>(at);
    for (auto _ : state) {
        ending.DrawBackground(target, now);
        ending.DrawStaffRoll(target, now);
        ending.DrawEndLogo(target, now);
        now += 16;
        if (now > static_cast<uint32_t>(at) + 10000) now = static_cast<uint32_t>(at);
        benchmark::ClobberMemory();
    }
    state.counters["frame_ms"] = 16.0;
    ending.staffPicture = ending.endLogo = nullptr;
    for (Surface*& background : ending.backgrounds) background = nullptr;
}

}  // namespace

// A roll of staff rows alone (85 s), and with the logo rising over it (165 s).
BENCHMARK(BM_EndingFrame)->ArgName("ms")->Arg(85000)->Arg(165000)->Unit(benchmark::kMicrosecond);
