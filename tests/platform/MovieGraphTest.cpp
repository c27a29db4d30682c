// The movie graph's sound: the demo movie's tone reaches the sound device in step with the
// picture clock, at the graph's volume, and stops with the graph.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/AudioDevice.h"
#include "platform/Clock.h"
#include "platform/Movie.h"
#include "sound/SoundFixtures.h"

namespace {

// Plays the demo movie for `ms` on a pull-mode device, mixing as the clock moves; the loudest
// sample heard.
int Loudest(int32_t attenuation, uint32_t ms, bool stopHalfway) {
    platform::UseManualClock(1000);
    std::unique_ptr<platform::AudioDevice> device = platform::AudioDevice::CreatePullMode();
    platform::SetMovieAudioDevice(device.get());
    platform::MovieGraph graph = platform::CreateMovieGraph();
    int loudest = 0;
    if (platform::RenderMovieFile(graph, VELMO_SOURCE_DIR "/demo/movie/opening.mpg") == platform::kMovieOk) {
        platform::SetMovieWindow(graph, nullptr, 0, 0, 80, 60);
        platform::SetMovieVolume(graph, attenuation);
        platform::RunMovie(graph);
        std::vector<int16_t> mix(882 * 2);
        for (uint32_t t = 0; t < ms; t += 20) {
            if (stopHalfway && t == ms / 2) platform::StopMovie(graph);
            platform::AdvanceManualClock(20);
            int32_t event = 0;
            platform::GetMovieEvent(graph, &event);
            device->Mix(mix.data(), 882);
            // The start of the stream is still filling the device's buffer.
            if (t < (stopHalfway ? ms / 2 + 400 : 400)) continue;
            for (int16_t sample : mix) loudest = std::max(loudest, std::abs(static_cast<int>(sample)));
        }
    }
    platform::ReleaseMovieGraph(graph);
    platform::SetMovieAudioDevice(nullptr);
    platform::UseRealClock();
    return loudest;
}

// The sound device's output over `ms` of `path`, from 400 ms in (the device's buffer is filling
// before that).
std::vector<int16_t> Heard(const char* path, uint32_t ms) {
    platform::UseManualClock(1000);
    std::unique_ptr<platform::AudioDevice> device = platform::AudioDevice::CreatePullMode();
    platform::SetMovieAudioDevice(device.get());
    platform::MovieGraph graph = platform::CreateMovieGraph();
    std::vector<int16_t> heard;
    if (platform::RenderMovieFile(graph, path) == platform::kMovieOk) {
        platform::SetMovieWindow(graph, nullptr, 0, 0, 80, 60);
        platform::RunMovie(graph);
        std::vector<int16_t> mix(882 * 2);
        for (uint32_t t = 0; t < ms; t += 20) {
            platform::AdvanceManualClock(20);
            int32_t event = 0;
            platform::GetMovieEvent(graph, &event);
            device->Mix(mix.data(), 882);
            if (t >= 400) heard.insert(heard.end(), mix.begin(), mix.end());
        }
    }
    platform::ReleaseMovieGraph(graph);
    platform::SetMovieAudioDevice(nullptr);
    platform::UseRealClock();
    return heard;
}

}  // namespace

// A movie's left channel stays on the left, at the device's rate and resampled from 48 kHz.
TEST(MovieSound, TheLeftChannelIsHeardOnTheLeft) {
    for (const char* name : {"left-right-44100.mpg", "left-right-48000.mpg"}) {
        const std::string path = std::string(VELMO_SOURCE_DIR "/tests/data/movie/") + name;
        const std::vector<int16_t> heard = Heard(path.c_str(), 1200);
        EXPECT_TRUE(soundtest::HeardLeftAndRight(heard, 0, 8820, 44100)) << name;
    }
}

TEST(MovieSound, TheToneIsHeardAtTheGraphsVolumeAndStopsWithTheGraph) {
    const int full = Loudest(0, 2000, false);
    EXPECT_GT(full, 1500);  // the tone is at an eighth of full scale
    const int quieter = Loudest(-2000, 2000, false);
    EXPECT_GT(quieter, full / 20);
    EXPECT_LT(quieter, full / 5);  // -20 dB is a tenth
    EXPECT_EQ(Loudest(-10000, 2000, false), 0);
    EXPECT_EQ(Loudest(0, 2000, true), 0);  // silent once stopped
}
