// The movie graph's sound: the demo movie's tone reaches the sound device in step with the
// picture clock, at the graph's volume, and stops with the graph; a movie's first sound is
// heard whole. Its pictures: each shown at its time, none left out.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/AudioDevice.h"
#include "platform/Clock.h"
#include "platform/Movie.h"
#include "platform/Window.h"
#include "platform/WindowOverlay.h"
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

// The sound device's whole stereo output over `ms` of `path`, on a pull-mode device: 20 ms of
// mix for every 20 ms of clock.
std::vector<int16_t> Mixed(const char* path, uint32_t ms) {
    platform::UseManualClock(1000);
    std::unique_ptr<platform::AudioDevice> device = platform::AudioDevice::CreatePullMode();
    platform::SetMovieAudioDevice(device.get());
    platform::MovieGraph graph = platform::CreateMovieGraph();
    std::vector<int16_t> heard;
    if (platform::RenderMovieFile(graph, path) == platform::kMovieOk) {
        platform::SetMovieWindow(graph, nullptr, 0, 0, 64, 48);
        platform::RunMovie(graph);
        std::vector<int16_t> mix(882 * 2);
        for (uint32_t t = 0; t < ms; t += 20) {
            platform::AdvanceManualClock(20);
            int32_t event = 0;
            platform::GetMovieEvent(graph, &event);
            device->Mix(mix.data(), 882);
            heard.insert(heard.end(), mix.begin(), mix.end());
        }
    }
    platform::ReleaseMovieGraph(graph);
    platform::SetMovieAudioDevice(nullptr);
    platform::UseRealClock();
    return heard;
}

// The output from 400 ms in (the device's buffer is filling before that).
std::vector<int16_t> Heard(const char* path, uint32_t ms) {
    std::vector<int16_t> heard = Mixed(path, ms);
    heard.erase(heard.begin(), heard.begin() + std::min<size_t>(heard.size(), 400 * 441 / 10 * 2));
    return heard;
}

// Milliseconds of each run of sound louder than `level` on the left (gaps under 3 ms joined),
// in the mix of a whole movie.
std::vector<int> LoudRuns(const char* path, uint32_t ms, int level) {
    const std::vector<int16_t> mixed = Mixed(path, ms);
    std::vector<int16_t> heard;
    for (size_t i = 0; i < mixed.size(); i += 2) heard.push_back(mixed[i]);
    std::vector<int> runs;
    int lastLoud = -1000;
    int start = 0;
    for (size_t ms1 = 0; ms1 * 44 + 44 <= heard.size(); ++ms1) {
        int peak = 0;
        for (size_t i = ms1 * 44; i < ms1 * 44 + 44; ++i) peak = std::max(peak, std::abs(static_cast<int>(heard[i])));
        if (peak < level) continue;
        int now = static_cast<int>(ms1);
        if (now - lastLoud > 3) {
            if (lastLoud >= 0) runs.push_back(lastLoud + 1 - start);
            start = now;
        }
        lastLoud = now;
    }
    if (lastLoud >= 0) runs.push_back(lastLoud + 1 - start);
    return runs;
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

TEST(MovieSound, TheFirstSoundOfAMovieIsHeardWhole) {
    // 60 ms beeps at 0 and at 1 s.
    const std::vector<int> runs = LoudRuns(VELMO_SOURCE_DIR "/tests/data/movie/beeps.mpg", 1600, 4000);
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_GE(runs[0], 57);
    EXPECT_GE(runs[1], 57);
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

// Which picture the window shows at which time: picture k (its own grey, 25 a second) from
// 40 k ms to 40 (k + 1) ms, every one of them, to the last.
TEST(MoviePictures, EachPictureIsShownFromItsTimeToTheNextAndNoneIsLeftOut) {
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    ASSERT_TRUE(platform::InitVideo());
    platform::WindowHandle window = platform::CreateMainWindow(
        "movie", 64, 48, [](platform::WindowHandle, uint32_t, uintptr_t, intptr_t) -> intptr_t { return 0; });
    ASSERT_NE(window, nullptr);
    platform::UseManualClock(1000);
    std::unique_ptr<platform::AudioDevice> device = platform::AudioDevice::CreatePullMode();
    platform::SetMovieAudioDevice(device.get());
    platform::MovieGraph graph = platform::CreateMovieGraph();
    ASSERT_EQ(platform::RenderMovieFile(graph, VELMO_SOURCE_DIR "/tests/data/movie/frames.mpg"), platform::kMovieOk);
    platform::SetMovieWindow(graph, window, 0, 0, 64, 48);
    platform::ShowMovieWindow(graph, true);
    platform::RunMovie(graph);
    std::vector<uint32_t> shown(64 * 48);
    std::vector<int16_t> mix(441 * 2);
    std::vector<int> wrong;  // times (ms) at which another picture shows
    int last = -1;
    bool complete = false;
    for (int t = 0; t <= 2400 && !complete; t += 10) {
        ASSERT_TRUE(platform::ReadShownPixels(window, shown.data(), 64));
        // The grey was coded in the studio range: 16 + 4 k.
        const int grey = static_cast<int>((shown[24 * 64 + 32] >> 8) & 0xFF);
        const int picture = (grey * 219 / 255 + 2) / 4;
        if (t < 2000 && picture != t / 40) wrong.push_back(t);
        last = std::max(last, picture);
        platform::AdvanceManualClock(10);
        device->Mix(mix.data(), 441);
        int32_t event = 0;
        complete = platform::GetMovieEvent(graph, &event);
    }
    EXPECT_TRUE(wrong.empty()) << wrong.size() << " wrong, the first at " << wrong.front() << " ms";
    EXPECT_EQ(last, 49);
    EXPECT_TRUE(complete);
    platform::ReleaseMovieGraph(graph);
    platform::SetMovieAudioDevice(nullptr);
    platform::UseRealClock();
    platform::DestroyWindow(window);
    platform::ShutdownVideo();
}
