// Full 800×600 frames of the pixel operations that the transitions and screens run every
// frame, each against memcpy of the same traffic (bytes read plus bytes written): the
// "ratio" counter is the operation's time over that memcpy's time.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <functional>
#include <vector>

#include "engine/DisplayDevice.h"

namespace {

constexpr int32_t kWidth = 800;
constexpr int32_t kHeight = 600;
constexpr size_t kFrameBytes = size_t{kWidth} * kHeight * 4;

struct Frames {
    Display32 device;
    PixelSurface* dest = nullptr;
    PixelSurface* source = nullptr;
    PixelSurface* mask = nullptr;

    Frames() {
        dest = Make(0x13579B);
        source = Make(0x2468AC);
        mask = Make(0);
        // Varied content, so that keys, masks and rule values all take both branches.
        auto* s = static_cast<uint32_t*>(source->Lock());
        auto* m = static_cast<uint32_t*>(mask->Lock());
        uint32_t seed = 12345;
        for (int32_t i = 0; i < kWidth * kHeight; ++i) {
            seed = seed * 1103515245u + 12345u;
            s[i] = (seed >> 8) & 0xFFFFFF;
            if ((seed >> 28) == 0) s[i] = 0xFF00FF;
            m[i] = (seed >> 20) & 0x3 ? ((seed >> 4) & 0xFF) * 0x010101u : 0;
        }
    }
    PixelSurface* Make(uint32_t colour) {
        PixelSurface* s = device.CreateDrawingSurface(0);
        s->Create(kWidth, kHeight);
        s->Fill(colour, nullptr);
        return s;
    }
};

Frames& Shared() {
    static Frames frames;
    return frames;
}

// Best of several runs of memcpy over `bytes`, in seconds.
double MemcpySeconds(size_t bytes) {
    static std::vector<uint8_t> from(kFrameBytes * 2, 1), to(kFrameBytes * 2, 0);
    double best = 1e9;
    for (int run = 0; run < 30; ++run) {
        auto start = std::chrono::steady_clock::now();
        std::memcpy(to.data(), from.data(), bytes);
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
        best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    return best;
}

// Runs the operation and reports its ratio to memcpy of `traffic` frame-sized byte counts
// (memcpy of b bytes moves 2b, so it copies traffic / 2 of them).
void Run(benchmark::State& state, double traffic, const std::function<void(Frames&)>& op) {
    Frames& f = Shared();
    auto start = std::chrono::steady_clock::now();
    int64_t count = 0;
    for (auto _ : state) {
        op(f);
        benchmark::ClobberMemory();
        ++count;
    }
    double each = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / count;
    double reference = MemcpySeconds(static_cast<size_t>(kFrameBytes * traffic / 2));
    state.counters["memcpy_us"] = reference * 1e6;
    state.counters["ratio"] = each / reference;
    state.SetBytesProcessed(static_cast<int64_t>(count * kFrameBytes * traffic));
}

}  // namespace

static void BM_Memcpy(benchmark::State& state) {
    Run(state, 2, [](Frames&) {
        static std::vector<uint8_t> a(kFrameBytes, 1), b(kFrameBytes);
        std::memcpy(b.data(), a.data(), kFrameBytes);
        benchmark::DoNotOptimize(b.data());
    });
}
BENCHMARK(BM_Memcpy);

static void BM_Fill(benchmark::State& state) {
    Run(state, 1, [](Frames& f) { f.dest->Fill(0x204060, nullptr); });
}
BENCHMARK(BM_Fill);

static void BM_Blit(benchmark::State& state) {
    Run(state, 2, [](Frames& f) { f.dest->Blit(0, 0, f.source, nullptr); });
}
BENCHMARK(BM_Blit);

static void BM_BlitKey(benchmark::State& state) {
    Run(state, 3, [](Frames& f) { f.dest->BlitKey(0, 0, f.source, nullptr, 0xFF00FF); });
}
BENCHMARK(BM_BlitKey);

static void BM_BlitMask(benchmark::State& state) {
    Run(state, 4, [](Frames& f) { f.dest->BlitMask(0, 0, f.source, nullptr, f.mask, 0, 0); });
}
BENCHMARK(BM_BlitMask);

static void BM_BlendLevel(benchmark::State& state) {
    Run(state, 3, [](Frames& f) { f.dest->BlendLevel(0, 0, f.source, nullptr, 100); });
}
BENCHMARK(BM_BlendLevel);

static void BM_BlendColorLevel(benchmark::State& state) {
    Run(state, 3, [](Frames& f) { f.dest->BlendColorLevel(0, 0, f.source, nullptr, 0x406080); });
}
BENCHMARK(BM_BlendColorLevel);

// One step writes a sixteenth of the pixels, but every fourth row is touched whole in cache
// lines; the reference is the sixteenth it copies.
static void BM_DissolveStep(benchmark::State& state) {
    Run(state, 2.0 / 16, [](Frames& f) {
        static int32_t step = 0;
        f.dest->DissolveStep(0, 0, f.source, nullptr, step);
        step = (step + 1) & 15;
    });
}
BENCHMARK(BM_DissolveStep);

static void BM_MultiplyColor(benchmark::State& state) {
    Run(state, 2, [](Frames& f) { f.dest->MultiplyColor(0xF0F0F0, nullptr); });
}
BENCHMARK(BM_MultiplyColor);

static void BM_ScreenColor(benchmark::State& state) {
    Run(state, 2, [](Frames& f) { f.dest->ScreenColor(0x0F0F0F, nullptr); });
}
BENCHMARK(BM_ScreenColor);

static void BM_RuleCopy(benchmark::State& state) {
    Run(state, 4, [](Frames& f) {
        static int32_t value = 0;
        f.dest->RuleCopy(0, 0, f.source, nullptr, f.mask, 0, 0, value);
        value = (value + 1) & 255;
    });
}
BENCHMARK(BM_RuleCopy);

static void BM_Mosaic(benchmark::State& state) {
    Run(state, 2, [](Frames& f) { f.dest->Mosaic(16, nullptr, 2, 0, 0); });
}
BENCHMARK(BM_Mosaic);

// The angle in hundredths of a radian: a steep turn walks the picture across its rows.
static void BM_Rotate(benchmark::State& state) {
    const float angle = static_cast<float>(state.range(0)) / 100.0f;
    Run(state, 2, [angle](Frames& f) { f.source->Rotate(f.dest, angle, 0); });
}
BENCHMARK(BM_Rotate)->Arg(30)->Arg(100)->Arg(160);
