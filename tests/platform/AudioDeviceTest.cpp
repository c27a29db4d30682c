// The mixer through a pull-mode device: gain law, pan, resampling, looping, formats,
// clipping, duplicates, Lock and cursors.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "platform/AudioDevice.h"
#include "sound/SoundFixtures.h"

using platform::AudioBuffer;
using platform::AudioDevice;
using platform::AudioFormat;

namespace {

// A buffer holding `samples` (interleaved, 16-bit) in `format`.
std::unique_ptr<AudioBuffer> Filled(AudioDevice& device, AudioFormat format, const std::vector<int16_t>& samples) {
    auto buffer = device.CreateBuffer(format, static_cast<uint32_t>(samples.size() * 2));
    void* first = nullptr;
    uint32_t bytes = 0;
    // The last argument asks for the whole buffer, so offset and length can be 0 and bytes returns
    // the full size. Nothing wraps, so no second part is needed.
    EXPECT_TRUE(buffer->Lock(0, 0, &first, &bytes, nullptr, nullptr, true));
    std::memcpy(first, samples.data(), bytes);
    buffer->Unlock();
    return buffer;
}

std::vector<int16_t> MixFrames(AudioDevice& device, int32_t frames) {
    // The filler is neither silence nor an expected sample, so a frame that Mix fails to write
    // shows up. Each frame takes two values, left then right.
    std::vector<int16_t> out(static_cast<size_t>(frames) * 2, 12345);
    device.Mix(out.data(), frames);
    return out;
}

constexpr AudioFormat kMono16{1, 44100, 16};
constexpr AudioFormat kStereo16{2, 44100, 16};

}  // namespace

TEST(AudioMixer, VolumeAndPanFollowTheDecibelLaw) {
    struct Case {
        int32_t volume;
        int32_t pan;
        double left;  // expected gains
        double right;
    };
    const Case cases[] = {
        {0, 0, 1.0, 1.0},           {-1000, 0, 0.316, 0.316},   {-2000, 0, 0.1, 0.1},
        {-10000, 0, 0.0, 0.0},      {0, -10000, 1.0, 0.0},      {0, 10000, 0.0, 1.0},
        {0, -2000, 1.0, 0.1},       {-1000, 1000, 0.1, 0.316},  {200, 0, 1.0, 1.0},  // above 0 clamps
    };
    for (const Case& c : cases) {
        auto device = AudioDevice::CreatePullMode();
        // A constant sample makes the gain readable in every frame, even where the 441 frames wrap
        // during the 1000 mixed.
        auto buffer = Filled(*device, kMono16, std::vector<int16_t>(441, 20000));
        buffer->SetVolume(c.volume);
        buffer->SetPan(c.pan);
        buffer->Play(true);
        std::vector<int16_t> out = MixFrames(*device, 1000);
        for (int32_t i = 0; i < 1000; ++i) {
            SCOPED_TRACE(testing::Message() << "volume " << c.volume << " pan " << c.pan << " frame " << i);
            // The tolerance is one per cent of the gain, which leaves no room at a gain of 0, so
            // silence is compared exactly.
            if (c.left == 0.0) ASSERT_EQ(out[i * 2], 0);
            else ASSERT_NEAR(out[i * 2] / 20000.0, c.left, c.left * 0.01);
            if (c.right == 0.0) ASSERT_EQ(out[i * 2 + 1], 0);
            else ASSERT_NEAR(out[i * 2 + 1] / 20000.0, c.right, c.right * 0.01);
        }
    }
}

TEST(AudioMixer, SilentBufferIsSkippedButItsCursorMoves) {
    auto device = AudioDevice::CreatePullMode();
    // 2000 samples are 1000 stereo frames of 4 bytes. The first mix takes 300 of them, and the 800
    // of the second run past the end.
    auto buffer = Filled(*device, kStereo16, std::vector<int16_t>(2000, 30000));
    buffer->SetVolume(-10000);
    buffer->Play(false);
    std::vector<int16_t> out = MixFrames(*device, 300);
    for (int16_t v : out) ASSERT_EQ(v, 0);
    uint32_t play = 0, write = 0;
    buffer->GetCurrentPosition(&play, &write);
    EXPECT_EQ(play, 300u * 4);
    // Past its end a silent once-buffer stops and rewinds like an audible one.
    MixFrames(*device, 800);
    EXPECT_FALSE(buffer->IsPlaying());
    buffer->GetCurrentPosition(&play, nullptr);
    EXPECT_EQ(play, 0u);
}

TEST(AudioMixer, FrequencyResamplesWithLinearInterpolation) {
    auto device = AudioDevice::CreatePullMode();
    std::vector<int16_t> ramp(100);
    for (int i = 0; i < 100; ++i) ramp[i] = static_cast<int16_t>(i * 100);
    auto buffer = Filled(*device, kMono16, ramp);
    EXPECT_EQ(buffer->GetFrequency(), 44100u);
    buffer->SetFrequency(22050);
    buffer->Play(false);
    std::vector<int16_t> out = MixFrames(*device, 20);
    // Each output frame moves half a source frame: frame 1 lies midway between 0 and 100 and gives
    // 50, frame 2 is the source sample 100.
    for (int i = 0; i < 20; ++i) EXPECT_EQ(out[i * 2], i * 50) << i;  // half steps, interpolated
    uint32_t play = 0;
    buffer->GetCurrentPosition(&play, nullptr);
    // 20 output frames at half rate use up 10 source frames of 2 bytes.
    EXPECT_EQ(play, 10u * 2);

    // A buffer plays at its own rate until told otherwise: 22,050 Hz takes half a frame a frame.
    auto slow = Filled(*device, {1, 22050, 16}, ramp);
    EXPECT_EQ(slow->GetFrequency(), 22050u);
    // Mix adds up the playing buffers, so this one has to be silent for the values below to come
    // from slow alone.
    buffer->Stop();
    slow->Play(false);
    out = MixFrames(*device, 4);
    EXPECT_EQ(out[2], 50);
    EXPECT_EQ(out[6], 150);

    struct Clamp {
        uint32_t set;
        uint32_t got;
    };
    // Rates are held between 100 and 100000, but 0 is not clamped: it brings back the rate the
    // buffer was created with. It follows a different rate in the list so that the return can be
    // seen.
    const Clamp clamps[] = {{50, 100}, {100, 100}, {100000, 100000}, {200000, 100000}, {0, 44100}};
    for (const Clamp& c : clamps) {
        buffer->SetFrequency(c.set);
        EXPECT_EQ(buffer->GetFrequency(), c.got) << c.set;
    }
}

TEST(AudioMixer, HalfFrequencyHalvesThePitch) {
    // A 1,000 Hz sine played at 22,050 on a 44,100 Hz buffer crosses zero 1,000 times a second.
    auto device = AudioDevice::CreatePullMode();
    std::vector<int16_t> sine(44100);
    // The half-sample offset keeps the sine from starting on a sample of 0.
    for (int i = 0; i < 44100; ++i) sine[i] = static_cast<int16_t>(std::lrint(10000 * std::sin(2 * M_PI * 1000 * (i + 0.5) / 44100)));
    auto buffer = Filled(*device, kMono16, sine);
    buffer->SetFrequency(22050);
    buffer->Play(true);
    // One second of output reads 22050 source frames, which hold 500 periods of the sine with two
    // zero crossings each.
    std::vector<int16_t> out = MixFrames(*device, 44100);
    int crossings = 0;
    // The mono source is the same on both sides, so comparing the left values of neighbouring
    // frames is enough.
    for (int i = 1; i < 44100; ++i) crossings += (out[i * 2 - 2] < 0) != (out[i * 2] < 0);
    EXPECT_NEAR(crossings, 1000, 2);
}

TEST(AudioMixer, LoopingWrapsWithoutAGapAndOnceStopsAtTheEnd) {
    std::vector<int16_t> ramp(100);
    // The added 1 keeps every sample above 0, so a 0 in the output can only be silence.
    for (int i = 0; i < 100; ++i) ramp[i] = static_cast<int16_t>(i * 100 + 1);
    for (bool looping : {true, false}) {
        SCOPED_TRACE(looping ? "looping" : "once");
        auto device = AudioDevice::CreatePullMode();
        auto buffer = Filled(*device, kMono16, ramp);
        buffer->Play(looping);
        // Bit 0 says that the buffer plays; looping adds bit 2, which makes 0x5.
        EXPECT_EQ(buffer->GetStatus(), looping ? 0x5u : 0x1u);
        std::vector<int16_t> out = MixFrames(*device, 350);
        for (int i = 0; i < 350; ++i) {
            // Looping goes straight from sample 99 (9901) to sample 0 (1). A buffer played once
            // gives silence from frame 100 on.
            int expected = looping || i < 100 ? (i % 100) * 100 + 1 : 0;
            ASSERT_EQ(out[i * 2], expected) << i;
            ASSERT_EQ(out[i * 2 + 1], expected) << i;
        }
        EXPECT_EQ(buffer->IsPlaying(), looping);
        uint32_t play = 0;
        buffer->GetCurrentPosition(&play, nullptr);
        // 350 frames are three rounds and 50 frames more, at 2 bytes each; the buffer played once
        // has gone back to its start.
        EXPECT_EQ(play, looping ? 50u * 2 : 0u);
    }
}

TEST(AudioMixer, EightBitAndStereoSourcesMixToStereo) {
    auto device = AudioDevice::CreatePullMode();
    // 8-bit unsigned: 0x80 is silence, a new buffer holds it.
    auto silent8 = device->CreateBuffer({1, 44100, 8}, 64);
    // It plays through the whole mix: if a new buffer held zero bytes instead, it would pull each
    // sum down by 32768.
    silent8->Play(true);
    auto mono8 = device->CreateBuffer({1, 44100, 8}, 4);
    void* p = nullptr;
    uint32_t n = 0;
    ASSERT_TRUE(mono8->Lock(0, 4, &p, &n, nullptr, nullptr));
    // An 8-bit sample becomes (value - 128) * 256: 0xC0 gives 16384, 0x40 gives -16384, 0x80 gives
    // 0 and 0xFF gives 32512.
    const uint8_t bytes8[4] = {0xC0, 0x40, 0x80, 0xFF};
    std::memcpy(p, bytes8, 4);
    mono8->Play(false);
    auto stereo16 = Filled(*device, kStereo16, {1000, -2000, 1000, -2000, 1000, -2000, 1000, -2000});
    stereo16->Play(false);
    std::vector<int16_t> out = MixFrames(*device, 5);
    // Each pair is the mono sample plus the stereo one. In the fourth frame the left sum, 32512 +
    // 1000 = 33512, is clipped to 32767, while the right sum still fits. By the fifth frame both
    // sources have ended.
    const int16_t expected[] = {16384 + 1000, 16384 - 2000, -16384 + 1000, -16384 - 2000, 1000, -2000,
                                32767, 32512 - 2000, 0, 0};
    for (int i = 0; i < 10; ++i) EXPECT_EQ(out[i], expected[i]) << i;
}

TEST(AudioMixer, SumIsClippedTo16Bits) {
    auto device = AudioDevice::CreatePullMode();
    auto high = Filled(*device, kStereo16, {30000, -30000, 30000, -30000});
    auto duplicate = high->Duplicate();
    high->Play(true);
    duplicate->Play(true);
    // The two sources add up to 60000 and -60000. The sum has to be held at the limits, since
    // cutting 60000 down to 16 bits would turn it into -5536. Four frames also take the two-frame
    // loop round once.
    std::vector<int16_t> out = MixFrames(*device, 4);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(out[i * 2], 32767);
        EXPECT_EQ(out[i * 2 + 1], -32768);
    }
}

TEST(AudioMixer, DuplicateSharesThePcmWithItsOwnControls) {
    auto device = AudioDevice::CreatePullMode();
    auto original = Filled(*device, kMono16, std::vector<int16_t>(100, 0));
    auto copy = original->Duplicate();
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->Size(), original->Size());
    EXPECT_FALSE(copy->IsPlaying());
    // A write through the original is heard through the copy.
    void* p = nullptr;
    uint32_t n = 0;
    ASSERT_TRUE(original->Lock(0, 0, &p, &n, nullptr, nullptr, true));
    std::vector<int16_t> loud(100, 8000);
    std::memcpy(p, loud.data(), n);
    original->Unlock();
    // Muting the original must not reach the copy. Panned fully right, the copy gives 0 on the
    // left and the full 8000 on the right.
    original->SetVolume(-10000);
    copy->SetPan(10000);
    copy->Play(false);
    std::vector<int16_t> out = MixFrames(*device, 10);
    EXPECT_EQ(out[0], 0);
    EXPECT_EQ(out[1], 8000);
    // The cursor of the original starts at 1 here, so the 0 checked below has to come from the
    // call. The copy has moved 10 frames of 2 bytes.
    uint32_t playOriginal = 1, playCopy = 0;
    original->GetCurrentPosition(&playOriginal, nullptr);
    copy->GetCurrentPosition(&playCopy, nullptr);
    EXPECT_EQ(playOriginal, 0u);
    EXPECT_EQ(playCopy, 20u);
    EXPECT_EQ(original->GetPan(), 0);
    // The copy outlives the original, and both outlive the device.
    original.reset();
    device.reset();
    // The samples are shared, so they stay alive as long as one of the buffers does. The volume is
    // still 0, untouched by the -10000 set on the original.
    EXPECT_EQ(copy->GetVolume(), 0);
}

TEST(AudioMixer, LockSplitsAtTheEndAndRefusesOutsideTheBuffer) {
    auto device = AudioDevice::CreatePullMode();
    auto buffer = device->CreateBuffer(kStereo16, 400);
    void* first = nullptr;
    void* second = nullptr;
    uint32_t firstBytes = 0, secondBytes = 0;
    // From offset 300 only 100 bytes remain before the end of the 400, so the other 100 are handed
    // out from the start as the second part.
    ASSERT_TRUE(buffer->Lock(300, 200, &first, &firstBytes, &second, &secondBytes));
    EXPECT_EQ(firstBytes, 100u);
    EXPECT_EQ(secondBytes, 100u);
    ASSERT_TRUE(buffer->Lock(0, 400, &first, &firstBytes, &second, &secondBytes));
    EXPECT_EQ(firstBytes, 400u);
    // A range that ends exactly at the end of the buffer does not wrap and has no second part.
    EXPECT_EQ(second, nullptr);
    // The offset must lie inside the buffer, so one equal to its size is refused, and so is a
    // length greater than the size.
    EXPECT_FALSE(buffer->Lock(400, 4, &first, &firstBytes, &second, &secondBytes));
    EXPECT_FALSE(buffer->Lock(0, 401, &first, &firstBytes, &second, &secondBytes));
    EXPECT_FALSE(buffer->Lock(300, 200, &first, &firstBytes, nullptr, nullptr));  // wraps with no room for it
    // A refused Lock clears the pointer, so the address from an earlier call is not left in it.
    EXPECT_EQ(first, nullptr);
}

TEST(AudioMixer, CursorsAndPositionStayInTheBuffer) {
    auto device = AudioDevice::CreatePullMode();
    auto buffer = device->CreateBuffer(kStereo16, 44100 * 4);
    buffer->SetCurrentPosition(1003);  // taken to a whole frame
    uint32_t play = 0, write = 0;
    buffer->GetCurrentPosition(&play, &write);
    EXPECT_EQ(play, 1000u);
    EXPECT_EQ(write, 1000u);  // stopped: nothing is ahead
    buffer->SetCurrentPosition(0xFFFFFFFF);
    buffer->GetCurrentPosition(&play, nullptr);
    // A position beyond the end is taken to the start of the last frame, 176400 - 4 = 176396.
    EXPECT_EQ(play, 44100u * 4 - 4);
    buffer->SetCurrentPosition(44100u * 4 - 400);
    buffer->Play(true);
    buffer->GetCurrentPosition(&play, &write);
    // The play cursor is at 176000 of 176400 bytes. 1024 frames of 4 bytes further is 180096,
    // which wraps to 3696.
    EXPECT_EQ(write, (1024u * 4 - 400));  // one period ahead, wrapped
}

TEST(AudioMixer, CreateBufferRefusesWhatItCannotPlay) {
    auto device = AudioDevice::CreatePullMode();
    struct Case {
        AudioFormat format;
        uint32_t bytes;
        bool made;
    };
    // A refusal is a null pointer. Accepted are one or two channels, 8 or 16 bits and rates from
    // 100 to 100000, both ends included. The data must hold at least one frame, so 3 bytes are too
    // few for 16-bit stereo, and a size just above 0x10000000 bytes is too large.
    const Case cases[] = {
        {{2, 44100, 16}, 4, true},     {{1, 100, 8}, 1, true},         {{2, 100000, 16}, 8, true},
        {{2, 44100, 16}, 3, false},    {{2, 44100, 16}, 0, false},     {{3, 44100, 16}, 600, false},
        {{0, 44100, 16}, 600, false},  {{2, 44100, 24}, 600, false},   {{2, 99, 16}, 600, false},
        {{2, 100001, 16}, 600, false}, {{1, 44100, 8}, 0x10000001u, false},
    };
    for (const Case& c : cases) {
        auto buffer = device->CreateBuffer(c.format, c.bytes);
        EXPECT_EQ(buffer != nullptr, c.made) << c.format.channels << " " << c.format.rate << " " << c.format.bits
                                             << " " << c.bytes;
    }
}

TEST(AudioMixer, PlayWithSetsVolumeAndPitchBeforeTheFirstFrame) {
    auto device = AudioDevice::CreatePullMode();
    std::vector<int16_t> ramp(100);
    for (int i = 0; i < 100; ++i) ramp[i] = static_cast<int16_t>(i * 100);
    auto buffer = Filled(*device, kMono16, ramp);
    // The arguments are volume, frequency and looping. Had the volume come after the start, the
    // ramp could be heard in the first frames.
    buffer->PlayWith(-10000, 88200, false);
    EXPECT_TRUE(buffer->IsPlaying());
    EXPECT_EQ(buffer->GetFrequency(), 88200u);
    std::vector<int16_t> out = MixFrames(*device, 10);
    for (int16_t v : out) EXPECT_EQ(v, 0);
    uint32_t play = 0;
    buffer->GetCurrentPosition(&play, nullptr);
    // 88200 is twice the output rate, so 10 output frames use up 20 source frames of 2 bytes.
    EXPECT_EQ(play, 20u * 2);
    buffer->PlayWith(0, 0, true);  // 0 keeps the frequency
    EXPECT_EQ(buffer->GetFrequency(), 88200u);
    out = MixFrames(*device, 1);
    // The second PlayWith goes on from the current position: the next sample is number 20 of the
    // ramp, 20 * 100 = 2000, now at full volume.
    EXPECT_EQ(out[0], 2000);
}

// Stereo sources of both sample sizes, at the output rate and resampled, keep their left on
// the left; pan lowers the other side only.
TEST(AudioMixer, StereoSourcesKeepTheirSidesThroughResamplingAndPan) {
    struct Case {
        int32_t bits, rate, pan;
        double ratio;  // left level over right level heard
    };
    const double base = soundtest::kLeftAmplitude / soundtest::kRightAmplitude;
    const Case cases[] = {
        {16, 44100, 0, base},           {8, 44100, 0, base},        {16, 22050, 0, base},
        {8, 22050, 0, base},            {16, 32000, 0, base},       {16, 44100, -2000, base * 10},
        {16, 44100, 1000, base / 3.162},
    };
    for (const Case& c : cases) {
        const std::vector<int16_t> tones = soundtest::LeftRightTones(static_cast<uint32_t>(c.rate), c.rate);
        auto device = AudioDevice::CreatePullMode();
        std::unique_ptr<AudioBuffer> buffer;
        if (c.bits == 16) {
            buffer = Filled(*device, {2, c.rate, 16}, tones);
        } else {
            buffer = device->CreateBuffer({2, c.rate, 8}, static_cast<uint32_t>(tones.size()));
            void* first = nullptr;
            uint32_t bytes = 0;
            ASSERT_TRUE(buffer->Lock(0, 0, &first, &bytes, nullptr, nullptr, true));
            auto* eight = static_cast<uint8_t*>(first);
            for (uint32_t i = 0; i < bytes; ++i) eight[i] = static_cast<uint8_t>((tones[i] >> 8) + 128);
            buffer->Unlock();
        }
        buffer->SetPan(c.pan);
        buffer->Play(false);
        const std::vector<int16_t> out = MixFrames(*device, 22050);
        EXPECT_TRUE(soundtest::HeardLeftAndRight(out, 0, 22050, 44100, c.ratio))
            << c.bits << "-bit at " << c.rate << " Hz, pan " << c.pan;
    }
}

// The play clock a movie's picture follows: between the device's periods it runs on at the
// buffer's rate instead of standing still and jumping a period at a time.
TEST(AudioMixer, ThePlayClockRunsOnEvenlyBetweenPeriods) {
    auto device = AudioDevice::CreatePullMode();
    auto buffer = device->CreateBuffer(kStereo16, 44100 * 4);
    std::vector<int16_t> out(1024 * 2);
    EXPECT_EQ(buffer->FramesPlayedAt(0), 0u);
    buffer->Play(true);
    // Started, nothing taken yet: the clock waits for the first period.
    EXPECT_EQ(buffer->FramesPlayedAt(50000), 0u);
    device->Mix(out.data(), 1024, 1000000);  // the period [0, 1024) taken at 1 s
    EXPECT_EQ(buffer->FramesTaken(), 1024u);
    struct Case {
        int64_t at;
        uint64_t frames;
    };
    const Case cases[] = {
        {1000000, 0},     // taken now, heard from now on
        {1005000, 220},   // 5 ms at 44,100 Hz
        {1011610, 512},
        {1023220, 1024},  // the period's end
        {1100000, 1024},  // a late period: the clock waits at the end of what was taken
        {999000, 1024},   // a time before the mix gives what was taken
    };
    for (const Case& c : cases) EXPECT_EQ(buffer->FramesPlayedAt(c.at), c.frames) << c.at;
    device->Mix(out.data(), 1024, 1023220);
    EXPECT_EQ(buffer->FramesPlayedAt(1023220), 1024u);
    EXPECT_EQ(buffer->FramesPlayedAt(1034830), 1536u);
    // Twice the frequency: twice the frames in the same time.
    buffer->SetFrequency(88200);
    device->Mix(out.data(), 1024, 2000000);
    EXPECT_EQ(buffer->FramesTaken(), 4096u);
    EXPECT_EQ(buffer->FramesPlayedAt(2005000), 2048u + 441u);
    // Stopped, and a pull-mode mix without a time: what was taken.
    buffer->Stop();
    EXPECT_EQ(buffer->FramesPlayedAt(2005000), 4096u);
    buffer->Play(true);
    device->Mix(out.data(), 1024);
    EXPECT_EQ(buffer->FramesPlayedAt(2005000), 6144u);
    // The cursor wraps and can be moved; the count goes on.
    buffer->SetCurrentPosition(0);
    EXPECT_EQ(buffer->FramesTaken(), 6144u);
}
