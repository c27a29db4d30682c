// The sound mixer: 16 playing buffers (44.1 kHz stereo, each at its own volume, pan and
// frequency) mixed for one second of output. The counter "realtime" is the share of one
// core that mixing takes while the sound plays (target: at most 0.01).
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "platform/AudioDevice.h"

static void BM_MixSixteenBuffersOneSecond(benchmark::State& state) {
    auto device = platform::AudioDevice::CreatePullMode();
    std::vector<std::unique_ptr<platform::AudioBuffer>> buffers;
    const uint32_t frames = 44100 * 2;
    for (int i = 0; i < 16; ++i) {
        auto buffer = device->CreateBuffer({2, 44100, 16}, frames * 4);
        void* p = nullptr;
        uint32_t n = 0;
        buffer->Lock(0, 0, &p, &n, nullptr, nullptr, true);
        int16_t* samples = static_cast<int16_t*>(p);
        for (uint32_t f = 0; f < frames; ++f) {
            int16_t v = static_cast<int16_t>(3000 * std::sin(f * (0.01 + i * 0.003)));
            samples[f * 2] = v;
            samples[f * 2 + 1] = static_cast<int16_t>(-v);
        }
        buffer->Unlock();
        buffer->SetVolume(-100 * i);
        buffer->SetPan(-8000 + 1000 * i);
        buffer->SetFrequency(static_cast<uint32_t>(22050 + 3000 * i));
        buffer->Play(true);
        buffers.push_back(std::move(buffer));
    }
    std::vector<int16_t> out(platform::kAudioPeriodFrames * 2);
    for (auto _ : state) {
        // One second in callback-sized periods, as the device asks for it.
        for (int32_t done = 0; done < 44100; done += platform::kAudioPeriodFrames) {
            device->Mix(out.data(), platform::kAudioPeriodFrames);
            benchmark::DoNotOptimize(out.data());
        }
    }
    state.counters["realtime"] = benchmark::Counter(static_cast<double>(state.iterations()),
                                                    benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_MixSixteenBuffersOneSecond)->Unit(benchmark::kMillisecond);
