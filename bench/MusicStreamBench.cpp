// One refill tick of the music stream on the main thread (a fade step and one chunk of a
// quarter second: read from a WAVE file, or decoded from an Ogg Vorbis track), against the
// 60 ms between ticks; target at most 1 ms. The mix that moves the play cursor is not timed.
#include <benchmark/benchmark.h>

#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "PackedSoundEncoder.h"
#include "platform/AudioDevice.h"
#include "platform/Clock.h"
#include "sound/MusicStream.h"

namespace {

// 20 s of a chord with some movement, so the encoder has real music-like work to do.
std::vector<int16_t> Music(uint32_t frames) {
    std::vector<int16_t> samples(frames * 2);
    for (uint32_t i = 0; i < frames; ++i) {
        const double t = i / 44100.0;
        const double v = 5000 * std::sin(2 * M_PI * 220 * t) + 3000 * std::sin(2 * M_PI * 277.2 * t * (1 + 0.01 * std::sin(t))) +
                         2000 * std::sin(2 * M_PI * 1320 * t) * std::exp(-std::fmod(t, 0.5) * 6);
        samples[i * 2] = static_cast<int16_t>(v);
        samples[i * 2 + 1] = static_cast<int16_t>(v * 0.8);
    }
    return samples;
}

void PutU32(std::vector<uint8_t>& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

std::vector<uint8_t> WaveFile(const std::vector<int16_t>& samples) {
    const uint32_t bytes = static_cast<uint32_t>(samples.size() * 2);
    std::vector<uint8_t> out = {'R', 'I', 'F', 'F'};
    PutU32(out, 36 + bytes);
    out.insert(out.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    PutU32(out, 16);
    const uint8_t fmt[16] = {1, 0, 2, 0, 0x44, 0xAC, 0, 0, 0x10, 0xB1, 2, 0, 4, 0, 16, 0};
    out.insert(out.end(), fmt, fmt + 16);
    out.insert(out.end(), {'d', 'a', 't', 'a'});
    PutU32(out, bytes);
    const uint8_t* pcm = reinterpret_cast<const uint8_t*>(samples.data());
    out.insert(out.end(), pcm, pcm + bytes);
    return out;
}

void RefillTick(benchmark::State& state, bool ogg) {
    char folder[] = "/tmp/velmo-bench-XXXXXX";
    if (mkdtemp(folder) == nullptr) {
        state.SkipWithError("no temporary folder");
        return;
    }
    const std::vector<int16_t> samples = Music(44100 * 20);
    std::vector<uint8_t> file = WaveFile(samples);
    if (ogg) {
        const std::vector<uint8_t> stream = EncodeVorbis(samples.data(), 44100 * 20, 2, 44100, 0.4f);
        file = WrapPackedSound(stream, static_cast<uint32_t>(samples.size() * 2));
    }
    const std::string path = std::string(folder) + (ogg ? "/track.eog" : "/track.wav");
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));

    platform::UseManualClock(1000);
    auto device = platform::AudioDevice::CreatePullMode();
    MusicStream stream;
    if (stream.Open(path.c_str()) != 1) {
        state.SkipWithError("track did not open");
        return;
    }
    stream.CreateDuplicate(device.get());
    stream.PlayLoop(0, 0);
    const int32_t chunkFrames = static_cast<int32_t>(stream.Geometry().chunkSize / 4);
    std::vector<int16_t> mix(static_cast<size_t>(chunkFrames) * 2);
    for (auto _ : state) {
        // A chunk has played: this tick refills it.
        device->Mix(mix.data(), chunkFrames);
        platform::AdvanceManualClock(250);
        const auto start = std::chrono::steady_clock::now();
        stream.OnTimer();
        const auto end = std::chrono::steady_clock::now();
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
    }
    stream.Release();
    platform::UseRealClock();
    unlink(path.c_str());
    rmdir(folder);
}

}  // namespace

static void BM_MusicRefillTickOgg(benchmark::State& state) { RefillTick(state, true); }
BENCHMARK(BM_MusicRefillTickOgg)->UseManualTime()->Unit(benchmark::kMicrosecond);

static void BM_MusicRefillTickWave(benchmark::State& state) { RefillTick(state, false); }
BENCHMARK(BM_MusicRefillTickWave)->UseManualTime()->Unit(benchmark::kMicrosecond);
