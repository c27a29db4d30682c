// The save thumbnail and the picture codec: a save shrinks and writes one 640×480 picture,
// and every screen loads its pictures through the container decoder.
#include <benchmark/benchmark.h>

#include "app/Thumbnail.h"
#include "engine/DisplayDevice.h"
#include "engine/PngCodec.h"

namespace {

// The display itself can be tiny, since the benches work on the separate 800×600 surface made from
// it.
struct Pictures {
    Pictures() {
        DisplayDesc desc{kDisplayDescSize, 0, 0, 8, 8, 32, nullptr};
        display.Init(&desc);
        screen = display.CreateDrawingSurface(0);
        screen->Create(800, 600);
        auto* pixels = static_cast<uint32_t*>(screen->Lock());
        // The product wraps at 32 bits and scatters neighbouring values; the mask then keeps each
        // channel within 0 to 63. For i = 1 the product is 0x9E3779B1, shifted 0x9E3779, masked
        // 0x1E3739.
        for (int i = 0; i < 800 * 600; ++i) pixels[i] = static_cast<uint32_t>(i * 2654435761u) >> 8 & 0x3F3F3F;
    }
    Display32 display;
    PixelSurface* screen;
};

}  // namespace

static void BM_MakeThumbnail(benchmark::State& state) {
    Pictures p;
    PixelSurface* thumb = p.display.CreateDrawingSurface(0);
    for (auto _ : state) benchmark::DoNotOptimize(MakeThumbnail(p.screen, thumb, 640, 480));
}
BENCHMARK(BM_MakeThumbnail)->Unit(benchmark::kMillisecond);

// Times both stages together, PNG encoding and wrapping into the container. The position that Tell
// gives after encoding serves as the PNG's length, so it is read before anything else moves it.
static void BM_EncodeContainer800x600(benchmark::State& state) {
    Pictures p;
    PngCodec codec;
    MemoryFile png, container;
    for (auto _ : state) {
        codec.EncodePng(&png, p.screen);
        benchmark::DoNotOptimize(PngToContainer(png.GetData(), png.Tell(), &container));
    }
}
BENCHMARK(BM_EncodeContainer800x600)->Unit(benchmark::kMillisecond);

// Encoding and wrapping happen once, ahead of the loop, so only LoadImage is timed; each pass
// decodes into the same surface.
static void BM_DecodeContainer800x600(benchmark::State& state) {
    Pictures p;
    PngCodec codec;
    MemoryFile png, container;
    codec.EncodePng(&png, p.screen);
    PngToContainer(png.GetData(), png.Tell(), &container);
    PixelSurface* loaded = p.display.CreateDrawingSurface(0);
    for (auto _ : state) benchmark::DoNotOptimize(codec.LoadImage(loaded, &container));
}
BENCHMARK(BM_DecodeContainer800x600)->Unit(benchmark::kMillisecond);
