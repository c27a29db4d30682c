// The music stream heard through a pull-mode device: every 60 ms of mixed output is followed
// by one tick, as the timer and the main thread would do it, on the manual clock.
#include "sound/MusicStream.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "platform/AudioDevice.h"
#include "platform/Clock.h"
#include "sound/SoundFixtures.h"
#include "support/TempFolder.h"

namespace {

using soundtest::Pcm16;
using soundtest::PutChunk;
using soundtest::Riff;

constexpr int32_t kTickFrames = 44100 * 60 / 1000;

// Stereo frames whose left sample is the frame number (mod 30,000) and right its negative:
// any repeated, skipped or shifted byte shows.
std::vector<int16_t> Numbered(uint32_t frames) {
    std::vector<int16_t> samples(frames * 2);
    for (uint32_t i = 0; i < frames; ++i) {
        samples[i * 2] = static_cast<int16_t>(i % 30000 + 1);
        samples[i * 2 + 1] = static_cast<int16_t>(-static_cast<int32_t>(i % 30000) - 1);
    }
    return samples;
}

// A WAVE of the samples with chunks of noise before and after the data.
std::vector<uint8_t> NoisyWave(const std::vector<int16_t>& samples) {
    std::vector<uint8_t> chunks;
    PutChunk(chunks, "fmt ", soundtest::FmtBody(1, 2, 44100, 16));
    PutChunk(chunks, "junk", std::vector<uint8_t>(13, 0x7F));
    PutChunk(chunks, "data", Pcm16(samples));
    PutChunk(chunks, "LIST", std::vector<uint8_t>(64, 0x55));
    return Riff(chunks);
}

class StreamRig {
public:
    explicit StreamRig(const std::vector<uint8_t>& file, const char* name = "track.wav") {
        platform::UseManualClock(1000);
        path = folder.File(name);
        WriteWholeFile(path, file);
        device = platform::AudioDevice::CreatePullMode();
        opened = stream.Open(path.c_str());
        stream.CreateDuplicate(device.get());
    }
    ~StreamRig() { stream.Release(); }

    // Mixes `ticks` × 60 ms, each followed by the tick's fade step and refill.
    std::vector<int16_t> Play(int ticks) {
        std::vector<int16_t> out(static_cast<size_t>(ticks) * kTickFrames * 2);
        for (int t = 0; t < ticks; ++t) {
            device->Mix(out.data() + static_cast<size_t>(t) * kTickFrames * 2, kTickFrames);
            platform::AdvanceManualClock(60);
            stream.OnTimer();
        }
        return out;
    }
    bool Playing() { return stream.IsPlaying(0) == 1; }

    TempFolder folder;
    std::string path;
    std::unique_ptr<platform::AudioDevice> device;
    MusicStream stream;
    int32_t opened = 0;
};

// The first index where `heard` differs from the track repeated from its loop point.
long FirstLoopMismatch(const std::vector<int16_t>& heard, const std::vector<int16_t>& track, size_t loopFrame) {
    const size_t frames = track.size() / 2;
    for (size_t i = 0; i < heard.size(); ++i) {
        size_t frame = i / 2;
        if (frame >= frames) frame = loopFrame + (frame - frames) % (frames - loopFrame);
        if (heard[i] != track[frame * 2 + i % 2]) return static_cast<long>(i);
    }
    return -1;
}

TEST(StreamGeometry, RingIsSixteenWholeChunks) {
    struct Case {
        uint32_t average, block, pcm;
        StreamGeometry expected;
    };
    const Case cases[] = {
        {176400, 4, 1781640, {705600, 44100, 26460}},  // 10.1 s of 44.1 kHz stereo
        {176400, 4, 44100 * 7, {705600, 44100, 0}},     // a whole number of chunks loses nothing
        {22050, 1, 1000, {88192, 5512, 4512}},          // 22.05 kHz 8-bit mono: 5,512.5 rounds down
        {44100, 2, 0, {176384, 11024, 0}},  // 44.1 kHz mono: 11,025 bytes is half a frame short
        {192000, 4, 1, {768000, 48000, 47999}},
        {0, 4, 100, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        StreamGeometry g = ComputeStreamGeometry(c.average, c.block, c.pcm);
        EXPECT_EQ(g.ringSize, c.expected.ringSize) << c.average;
        EXPECT_EQ(g.chunkSize, c.expected.chunkSize) << c.average;
        EXPECT_EQ(g.ringSize, g.chunkSize * 16u);
        EXPECT_EQ(g.chunkSize % c.block, 0u);
        EXPECT_EQ(g.tailLength, c.expected.tailLength) << c.average;
    }
}

TEST(MusicFade, CosineFromTheStartVolumeToTheBottom) {
    struct Case {
        int32_t state, degrees, start, expected;
    };
    const Case cases[] = {
        {MusicStream::kFadeOut, 0, 0, 0},
        {MusicStream::kFadeOut, 45, 0, -2927},
        {MusicStream::kFadeOut, 90, 0, -9997},
        {MusicStream::kFadeOut, 91, 0, -10000},
        // Past 180 degrees the cosine would climb again; the angle stops at 91.
        {MusicStream::kFadeOut, 270, 0, -10000},
        {MusicStream::kFadeOut, 0, -3000, -3000},
        {MusicStream::kFadeOut, 90, -9999, -9999},
        {MusicStream::kFadeQuickStop, 0, 0, -10000},
    };
    for (const Case& c : cases) EXPECT_EQ(MusicFadeVolume(c.state, c.degrees, c.start), c.expected) << c.degrees;
}

// Looping WAVE tracks of several lengths (shorter than a chunk, a whole number of chunks, the
// 10.1 s of the classic case) play their samples in order, from the loop point on after the
// end, with nothing of the chunks around the data and no repeated bytes.
TEST(MusicStreamWave, LoopsWithoutGapNoiseOrRepeat) {
    const uint32_t lengths[] = {4410, 13230, 11025 * 4, 445410};
    for (uint32_t frames : lengths) {
        const std::vector<int16_t> track = Numbered(frames);
        StreamRig rig(NoisyWave(track));
        ASSERT_EQ(rig.opened, 1);
        rig.stream.PlayLoop(0, 0);
        const int ticks = frames > 100000 ? 200 : 120;
        EXPECT_EQ(FirstLoopMismatch(rig.Play(ticks), track, 0), -1) << frames << " frames";
        EXPECT_TRUE(rig.Playing());
    }
}

TEST(MusicStreamWave, LoopPointIsWhereTheRepeatStarts) {
    const std::vector<int16_t> track = Numbered(44100);
    StreamRig rig(NoisyWave(track));
    ASSERT_EQ(rig.opened, 1);
    rig.stream.PlayLoopMs(0, 250);
    EXPECT_EQ(rig.stream.LoopPoint(), 44100u);
    EXPECT_EQ(FirstLoopMismatch(rig.Play(150), track, 11025), -1);
}

TEST(MusicStreamWave, LoopPointFromMilliseconds) {
    const std::vector<int16_t> track = Numbered(88200);
    StreamRig rig(NoisyWave(track));
    EXPECT_EQ(rig.stream.LoopPointFromMs(1000), 176400u);
    EXPECT_EQ(rig.stream.LoopPointFromMs(2000), 0u);  // at the end of the data
    std::vector<uint8_t> chunks;
    PutChunk(chunks, "fmt ", soundtest::FmtBody(1, 2, 48000, 16));
    PutChunk(chunks, "data", Pcm16(Numbered(96000)));
    StreamRig other(Riff(chunks));
    EXPECT_EQ(other.stream.LoopPointFromMs(1000), 0u);
}

// A track played once is heard whole, then silence; after 16 silent refills it stops, and
// played again it starts over from its first sample.
TEST(MusicStreamWave, PlayedOnceEndsAfterTheRingHasDrained) {
    const uint32_t lengths[] = {22050, 66150 + 7};
    for (uint32_t frames : lengths) {
        const std::vector<int16_t> track = Numbered(frames);
        StreamRig rig(NoisyWave(track));
        rig.stream.PlayOnce(0);
        std::vector<int16_t> heard = rig.Play(20);
        for (size_t i = 0; i < heard.size(); ++i) {
            const int16_t expected = i < track.size() ? track[i] : 0;
            ASSERT_EQ(heard[i], expected) << frames << " frames, sample " << i;
        }
        int ticks = 20;
        while (rig.Playing() && ticks < 400) {
            rig.Play(1);
            ++ticks;
        }
        EXPECT_FALSE(rig.Playing());
        // The track's chunk and 16 silent ones have played: at least 17 chunks of 250 ms.
        EXPECT_GE(ticks * 60, 17 * 250) << frames;
        EXPECT_LE(ticks * 60, 19 * 250 + (frames / 44.1)) << frames;
        rig.stream.PlayOnce(0);
        heard = rig.Play(2);
        EXPECT_EQ(heard[0], track[0]);
        EXPECT_EQ(heard[2 * 100], track[2 * 100]);
    }
}

TEST(MusicStreamWave, RefusesWhatItCannotStream) {
    std::vector<uint8_t> noFormat;
    PutChunk(noFormat, "data", Pcm16(Numbered(100)));
    std::vector<uint8_t> floatTag;
    PutChunk(floatTag, "fmt ", soundtest::FmtBody(3, 2, 44100, 32));
    PutChunk(floatTag, "data", Pcm16(Numbered(100)));
    std::vector<uint8_t> zeroRate;
    PutChunk(zeroRate, "fmt ", soundtest::FmtBody(1, 2, 0, 16));
    PutChunk(zeroRate, "data", Pcm16(Numbered(100)));
    const std::vector<uint8_t> files[] = {Riff(noFormat), Riff(floatTag), Riff(zeroRate), {'R', 'I', 'F', 'F'}};
    for (const auto& file : files) {
        StreamRig rig(file);
        EXPECT_NE(rig.opened, 1);
        EXPECT_FALSE(rig.stream.HasDuplicateTable());
        rig.stream.PlayLoop(0, 0);
        rig.Play(2);
        EXPECT_FALSE(rig.Playing());
    }
}

TEST(MusicStreamWave, ADataChunkLongerThanTheFileEndsWithTheFile) {
    std::vector<uint8_t> chunks;
    PutChunk(chunks, "fmt ", soundtest::FmtBody(1, 2, 44100, 16));
    chunks.insert(chunks.end(), {'d', 'a', 't', 'a'});
    soundtest::PutU32(chunks, 240000);
    const std::vector<uint8_t> samples = Pcm16(Numbered(30000));
    chunks.insert(chunks.end(), samples.begin(), samples.end());
    StreamRig rig(Riff(chunks));
    ASSERT_EQ(rig.opened, 1);
    EXPECT_EQ(rig.stream.PcmLength(), 120000u);
    rig.stream.PlayLoop(0, 0);
    EXPECT_EQ(FirstLoopMismatch(rig.Play(60), Numbered(30000), 0), -1);
}

// A 3 s fade follows the cosine a whole degree at a time: -2,927 at 45 degrees, and the tick
// that reaches 91 degrees stops the stream.
TEST(MusicStreamFade, ThreeSecondsToSilenceThenStopped) {
    StreamRig rig(NoisyWave(Numbered(44100 * 2)));
    rig.stream.PlayLoop(0, 0);
    rig.Play(5);
    rig.stream.FadeOut(0, 3);
    EXPECT_EQ(rig.stream.GetFadeState(), MusicStream::kFadeOut);
    rig.Play(25);  // 1,500 ms: 45 degrees
    EXPECT_EQ(rig.stream.GetVolume(0), -2927);
    rig.Play(25);  // 3,000 ms: 90 degrees
    EXPECT_EQ(rig.stream.GetVolume(0), -9997);
    EXPECT_TRUE(rig.Playing());
    rig.Play(1);
    EXPECT_FALSE(rig.Playing());
    EXPECT_EQ(rig.stream.GetFadeState(), MusicStream::kFadeNone);
    // A second fade while one runs changes nothing; a quick stop silences at once.
    rig.stream.PlayLoop(0, 0);
    rig.stream.FadeOut(0, 1);
    rig.stream.FadeOut(0, 30);
    rig.Play(17);
    EXPECT_FALSE(rig.Playing());
    rig.stream.PlayLoop(0, 0);
    rig.stream.QuickStop(0, 3);
    EXPECT_EQ(rig.stream.GetVolume(0), -9999);
    rig.Play(1);
    EXPECT_FALSE(rig.Playing());
}

// Ogg streams, packed (eog) and bare, sound exactly as the whole decoder decodes them, from the
// start again after their end, and a track played once keeps its last partial chunk.
TEST(MusicStreamOgg, DecodesAsTheWholeDecoderAndLoops) {
    const std::vector<uint8_t> ogg = soundtest::SineOgg(30000, 2, 44100, 330.0);
    ASSERT_FALSE(ogg.empty());
    WaveSource reference;
    ASSERT_EQ(reference.DecodeOgg(ogg.data(), static_cast<uint32_t>(ogg.size())), 1);
    const uint32_t pcmBytes = reference.GetDataLength();
    std::vector<int16_t> track(pcmBytes / 2);
    std::memcpy(track.data(), reference.PcmData(), pcmBytes);
    ASSERT_GT(track.size(), 50000u);
    const std::vector<uint8_t> files[] = {WrapPackedSound(ogg, pcmBytes), ogg};
    for (const auto& file : files) {
        StreamRig looped(file, "track.eog");
        ASSERT_EQ(looped.opened, 1);
        EXPECT_EQ(looped.stream.PcmLength(), pcmBytes);
        looped.stream.PlayLoop(0, 0);
        EXPECT_EQ(FirstLoopMismatch(looped.Play(100), track, 0), -1);

        StreamRig once(file, "track.eog");
        once.stream.PlayOnce(0);
        std::vector<int16_t> heard = once.Play(30);
        for (size_t i = 0; i < heard.size(); ++i) {
            ASSERT_EQ(heard[i], i < track.size() ? track[i] : 0) << i;
        }
    }
}

TEST(MusicStreamOgg, ALoopThatYieldsNoAudioEndsInsteadOfSpinning) {
    const std::vector<uint8_t> ogg = soundtest::SineOgg(2000, 2, 44100);
    // The header claims no PCM at all, so every pass decodes nothing.
    StreamRig rig(WrapPackedSound(ogg, 0), "track.eog");
    ASSERT_EQ(rig.opened, 1);
    rig.stream.PlayLoop(0, 0);
    int ticks = 0;
    while (rig.Playing() && ticks < 200) {
        rig.Play(1);
        ++ticks;
    }
    EXPECT_FALSE(rig.Playing());
}

TEST(MusicStreamOgg, GarbageAfterTheMagicIsRefused) {
    std::vector<uint8_t> file = {'O', 'g', 'g', 'S'};
    file.resize(5000, 0x33);
    StreamRig rig(file, "track.eog");
    EXPECT_NE(rig.opened, 1);
    rig.stream.PlayLoop(0, 0);
    EXPECT_FALSE(rig.Playing());
}

}  // namespace

namespace {

// Every kind of music file keeps its left channel on the left: Ogg bare and packed, WAVE of
// both sample sizes, at the device's rate and at half of it.
TEST(MusicStreamStereo, EveryFileKindKeepsItsLeftAndRight) {
    struct Case {
        const char* name;
        std::vector<uint8_t> file;
        int rate;
    };
    const std::vector<uint8_t> ogg = soundtest::LeftRightOgg(44100, 44100);
    const std::vector<uint8_t> slowOgg = soundtest::LeftRightOgg(22050, 22050);
    WaveSource decoded;
    ASSERT_EQ(decoded.DecodeOgg(ogg.data(), static_cast<uint32_t>(ogg.size())), 1);
    const Case cases[] = {
        {"track.ogg", ogg, 44100},
        {"track.eog", WrapPackedSound(ogg, decoded.GetDataLength()), 44100},
        {"slow.ogg", slowOgg, 22050},
        {"track.wav", soundtest::LeftRightWave(44100, 44100), 44100},
        {"eight.wav", soundtest::LeftRightWave(44100, 44100, 8), 44100},
        {"slow.wav", soundtest::LeftRightWave(22050, 22050), 22050},
    };
    for (const Case& c : cases) {
        StreamRig rig(c.file, c.name);
        ASSERT_EQ(rig.opened, 1) << c.name;
        rig.stream.PlayOnce(0);
        const std::vector<int16_t> heard = rig.Play(12);  // 720 ms, all of it sound
        EXPECT_TRUE(soundtest::HeardLeftAndRight(heard, 2205, 22050, 44100)) << c.name;
    }
}

}  // namespace
