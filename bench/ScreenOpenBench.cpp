// What opening the save screen costs now that leaving it gives its pictures back: its
// surfaces made and its pictures decoded from the demo's cg folder, then given back.
#include <benchmark/benchmark.h>

#include "app/Application.h"
#include "app/Globals.h"
#include "engine/DisplayDevice.h"
#include "platform/MessageBox.h"
#include "screens/SaveLoadScreen.h"

namespace {

void BM_SaveScreenPicturesMadeAndGivenBack(benchmark::State& state) {
    Display32 display;
    DisplayDesc desc{kDisplayDescSize, 0, 0, 800, 600, 24, nullptr};
    display.Init(&desc);
    g_app.display = &display;
    g_app.cgFolder.Assign(VELMO_SOURCE_DIR "/demo/cg/");
    platform::SetMessageBoxHook([](const char*, const char*, uint32_t) { return static_cast<int>(platform::IDOK); });
    {
        SaveLoadScreen screen;
        for (auto _ : state) {
            screen.LoadImages();
            benchmark::DoNotOptimize(screen.pageBackground);
            screen.ReleaseImages();
        }
        // A frame at 60 Hz, against which a pause on opening would show.
        state.counters["frame_ms"] = 16.7;
    }
    platform::SetMessageBoxHook(nullptr);
    g_app.cgFolder.Assign("");
    g_app.display = nullptr;
}

}  // namespace

BENCHMARK(BM_SaveScreenPicturesMadeAndGivenBack)->Unit(benchmark::kMillisecond);
