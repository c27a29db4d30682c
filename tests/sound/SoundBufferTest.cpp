// The sound buffer channel on a pull-mode device: loading with a duplicate count, duplicates
// round-robin, clamped controls, play and stop, and the handle arithmetic.
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "platform/AudioDevice.h"
#include "sound/SoundBuffer.h"
#include "sound/SoundFixtures.h"
#include "support/TempFolder.h"

using namespace soundtest;

namespace {

// A loose WAVE of `frames` mono 16-bit frames of `value` at 44,100 Hz.
std::string WriteConstantWave(const TempFolder& folder, const char* name, uint32_t frames, int16_t value) {
    std::string path = folder.File(name);
    WriteWholeFile(path, Wave(1, 44100, 16, Pcm16(std::vector<int16_t>(frames, value))));
    return path;
}

// The buffer holds two samples a frame, so out[0] is the left sample of the first frame. Each call
// also moves every playing sound on by `frames`, which is how these tests let time pass.
std::vector<int16_t> Mix(platform::AudioDevice& device, int32_t frames) {
    std::vector<int16_t> out(static_cast<size_t>(frames) * 2);
    device.Mix(out.data(), frames);
    return out;
}

}  // namespace

// Both ends of the range are tried from each side: 1 and 10 load, while 0, -1 and 11 are refused.
// A refused channel reports a count of -1, not 0, and has no duplicate table.
TEST(SoundBuffer, LoadTakesACountOfOneToTen) {
    TempFolder folder;
    std::string path = WriteConstantWave(folder, "a.wav", 100, 1000);
    struct Case {
        int32_t count;
        int32_t result;
        int32_t countAfter;
    };
    const Case cases[] = {{11, 0, -1}, {0, 0, -1}, {-1, 0, -1}, {1, 1, 1}, {10, 1, 10}};
    for (const Case& c : cases) {
        SoundBuffer channel;
        EXPECT_EQ(channel.Load(path.c_str(), c.count), c.result) << c.count;
        EXPECT_EQ(channel.GetDuplicateCount(), c.countAfter) << c.count;
        EXPECT_EQ(channel.HasDuplicateTable(), c.result == 1) << c.count;
    }
    // A failed load leaves the channel without duplicates: every call does nothing.
    auto device = platform::AudioDevice::CreatePullMode();
    SoundBuffer missing;
    EXPECT_EQ(missing.Load(folder.File("none.wav").c_str(), 3), 0);
    EXPECT_EQ(missing.GetDuplicateCount(), -1);
    EXPECT_EQ(missing.CreateDuplicate(device.get()), -1);
    missing.PlayOnce(0);
    // The volume asked for differs from 0, so the 0 read back next is the neutral answer of a
    // channel without duplicates and not a stored value.
    missing.SetVolume(0, -100);
    EXPECT_EQ(missing.GetVolume(0), 0);
    EXPECT_EQ(missing.IsPlaying(0), 0);
    EXPECT_EQ(missing.GetPosition(0), 0);
    // An 11 on a loaded channel keeps what it has.
    SoundBuffer loaded;
    ASSERT_EQ(loaded.Load(path.c_str(), 2), 1);
    // The count has to be refused before the old sound is given up. The channel still holds its 2
    // duplicates and the 100 mono frames of 2 bytes, 200 bytes.
    EXPECT_EQ(loaded.Load(path.c_str(), 11), 0);
    EXPECT_EQ(loaded.GetDuplicateCount(), 2);
    EXPECT_EQ(loaded.GetDataLength(), 200u);
}

TEST(SoundBuffer, LoadsAPackedSoundWhenTheNameIsNoWave) {
    TempFolder folder;
    std::string path = folder.File("v.eog");
    // The second argument is the decoded size in bytes: 22,050 stereo 16-bit frames of 4 bytes. At
    // 44,100 Hz they last the 500 ms checked below.
    WriteWholeFile(path, WrapPackedSound(SineOgg(22050, 2, 44100), 22050 * 4));
    SoundBuffer channel;
    ASSERT_EQ(channel.Load(path.c_str(), 1), 1);
    EXPECT_EQ(channel.DataKind(), kWaveDataOgg);
    EXPECT_EQ(channel.GetDuration(), 500);
    auto device = platform::AudioDevice::CreatePullMode();
    ASSERT_EQ(channel.CreateDuplicate(device.get()), 0);
    channel.PlayOnce(0);
    std::vector<int16_t> out = Mix(*device, 4410);
    int loud = 0;
    // A sine of amplitude 16,000 is beyond 8,000 for about two thirds of its samples, so roughly
    // 5,900 of the 8,820 mixed here should count. The limit of 1,000 leaves ample room for lossy
    // coding and still fails on silence.
    for (int16_t v : out) loud += std::abs(v) > 8000;
    EXPECT_GT(loud, 1000);
}

TEST(SoundBuffer, DuplicatesAreMadeRoundRobin) {
    TempFolder folder;
    std::string path = WriteConstantWave(folder, "a.wav", 1000, 1000);
    auto device = platform::AudioDevice::CreatePullMode();
    SoundBuffer channel;
    ASSERT_EQ(channel.Load(path.c_str(), 3), 1);
    EXPECT_EQ(channel.CreateDuplicate(nullptr), -1);  // no device: nothing made, the index stays
    std::vector<int32_t> made;
    // Each call returns the index it filled and steps to the next. Because the call without a
    // device did not step, the first one made here is 0.
    for (int i = 0; i < 3; ++i) made.push_back(channel.CreateDuplicate(device.get()));
    EXPECT_EQ(made, (std::vector<int32_t>{0, 1, 2}));
    // The fourth refills duplicate 0: back at the start, at full volume, still its own.
    channel.SetVolume(0, -3000);
    channel.PlayOnce(0);
    Mix(*device, 100);
    // The position is in whole milliseconds, rounded down: 100 * 1000 / 44,100 is 2.27, which
    // reads as 2.
    EXPECT_EQ(channel.GetPosition(0), 2);  // 100 frames of 44,100 Hz: 2 ms
    EXPECT_EQ(channel.CreateDuplicate(device.get()), 0);
    EXPECT_EQ(channel.GetVolume(0), 0);
    EXPECT_EQ(channel.GetPosition(0), 0);
    EXPECT_EQ(channel.CreateDuplicate(device.get()), 1);
    // Duplicates share the loaded sound but each has a device buffer of its own, so one can be
    // moved or turned down without touching another.
    EXPECT_NE(channel.Duplicate(0), channel.Duplicate(1));
    // With a count of 3 the valid indices are 0 to 2; the first index past the end and a negative
    // one both give null.
    EXPECT_EQ(channel.Duplicate(3), nullptr);
    EXPECT_EQ(channel.Duplicate(-1), nullptr);
}

TEST(SoundBuffer, TenCopiesPlayAtOnceAndAnEleventhReusesTheFirst) {
    TempFolder folder;
    std::string path = WriteConstantWave(folder, "a.wav", 4410, 1000);
    auto device = platform::AudioDevice::CreatePullMode();
    SoundBuffer channel;
    ASSERT_EQ(channel.Load(path.c_str(), 10), 1);
    // Creating and starting in turn staggers the copies: after the loop copy 0 has played 100
    // frames, copy 1 has played 90 and copy 9 has played 10. All are far from the end at 4,410, so
    // none has stopped when the sum is taken.
    for (int i = 0; i < 10; ++i) {
        ASSERT_EQ(channel.CreateDuplicate(device.get()), i);
        channel.PlayOnce(i);
        Mix(*device, 10);  // each copy starts 10 frames after the one before
    }
    std::vector<int16_t> out = Mix(*device, 1);
    // Ten copies of a constant 1,000 at full volume add up to 10,000, which still fits a 16-bit
    // sample. A copy that was missing or turned down would show at once in the sum.
    EXPECT_EQ(out[0], 10000);
    for (int i = 0; i < 10; ++i) EXPECT_EQ(channel.IsPlaying(i), 1) << i;
    // The eleventh takes duplicate 0 and starts it over; the other nine go on.
    ASSERT_EQ(channel.CreateDuplicate(device.get()), 0);
    EXPECT_EQ(channel.GetPosition(0), 0);
    uint32_t play1 = 0;
    channel.Duplicate(1)->GetCurrentPosition(&play1, nullptr);
    // The device position is in bytes. Copy 1 played 90 frames in the loop and one more in the
    // single-frame mix, so 91 frames of 2 bytes give 182; refilling copy 0 must not have moved it.
    EXPECT_EQ(play1, (90u + 1u) * 2);
    out = Mix(*device, 1);
    // The sum is still ten copies although PlayOnce was not called again for duplicate 0:
    // refilling a playing duplicate rewinds it and leaves it sounding.
    EXPECT_EQ(out[0], 10000);
}

// Each row sets a control to a start value, calls one setter or adder and reads the result through
// the matching getter. The adders clamp the sum, not the step: 8,000 + 5,000 is 13,000 and becomes
// 10,000, and 22,050 - 100,000 is negative and becomes 100.
TEST(SoundBuffer, ControlsClampIntoTheirRanges) {
    TempFolder folder;
    std::string path = WriteConstantWave(folder, "a.wav", 100, 1000);
    auto device = platform::AudioDevice::CreatePullMode();
    SoundBuffer channel;
    ASSERT_EQ(channel.Load(path.c_str(), 1), 1);
    ASSERT_EQ(channel.CreateDuplicate(device.get()), 0);
    struct Case {
        const char* what;
        // Member function pointers let one loop drive all six calls; each of them takes the
        // duplicate index first and the value second.
        void (SoundBuffer::*set)(int32_t, int32_t);
        int32_t start;
        int32_t value;
        int32_t (SoundBuffer::*get)(int32_t);
        int32_t expected;
    };
    const Case cases[] = {
        {"frequency 50", &SoundBuffer::SetFrequency, 44100, 50, &SoundBuffer::GetFrequency, 100},
        {"frequency 200,000", &SoundBuffer::SetFrequency, 44100, 200000, &SoundBuffer::GetFrequency, 100000},
        {"frequency +1,000", &SoundBuffer::AddFrequency, 22050, 1000, &SoundBuffer::GetFrequency, 23050},
        {"frequency -100,000", &SoundBuffer::AddFrequency, 22050, -100000, &SoundBuffer::GetFrequency, 100},
        {"pan 20,000", &SoundBuffer::SetPan, 0, 20000, &SoundBuffer::GetPan, 10000},
        {"pan -20,000", &SoundBuffer::SetPan, 0, -20000, &SoundBuffer::GetPan, -10000},
        {"pan +5,000", &SoundBuffer::AddPan, 8000, 5000, &SoundBuffer::GetPan, 10000},
        {"volume 100", &SoundBuffer::SetVolume, 0, 100, &SoundBuffer::GetVolume, 0},
        {"volume -20,000", &SoundBuffer::SetVolume, 0, -20000, &SoundBuffer::GetVolume, -10000},
        {"volume -500 at -9,800", &SoundBuffer::AddVolume, -9800, -500, &SoundBuffer::GetVolume, -10000},
        {"volume +300 at -200", &SoundBuffer::AddVolume, -200, 300, &SoundBuffer::GetVolume, 0},
        {"volume -500 at -1,000", &SoundBuffer::AddVolume, -1000, -500, &SoundBuffer::GetVolume, -1500},
    };
    for (const Case& c : cases) {
        // All three controls go back to known values before each row, so a row does not depend on
        // the one before it.
        channel.SetFrequency(0, 44100);
        channel.SetPan(0, 0);
        channel.SetVolume(0, 0);
        // The getter tells which control the row is about, so the start value goes to that control
        // alone and the other two keep their defaults.
        if (c.get == &SoundBuffer::GetFrequency) channel.SetFrequency(0, c.start);
        if (c.get == &SoundBuffer::GetPan) channel.SetPan(0, c.start);
        if (c.get == &SoundBuffer::GetVolume) channel.SetVolume(0, c.start);
        (channel.*c.set)(0, c.value);
        EXPECT_EQ((channel.*c.get)(0), c.expected) << c.what;
    }
    channel.PanLeft(0);
    EXPECT_EQ(channel.GetPan(0), -10000);
    channel.PanRight(0);
    EXPECT_EQ(channel.GetPan(0), 10000);
    // Indices outside the count do nothing.
    channel.SetVolume(1, -100);
    // The sound was loaded with a count of 1, so 0 is the sole valid index. Index 1 is just past
    // the end and 70,000 does not even fit in 16 bits; neither may reach a duplicate or write
    // outside the table.
    channel.SetVolume(70000, -100);
    EXPECT_EQ(channel.GetVolume(1), 0);
}

// On a whole sound FadeOut does what Stop does: the duplicate falls silent and returns to 0 within
// the call, whatever time is passed. Code that needs a gradual fade cannot get it from this
// class's FadeOut.
TEST(SoundBuffer, StopAndFadeOutRewindAtOnce) {
    TempFolder folder;
    std::string path = WriteConstantWave(folder, "a.wav", 44100, 1000);
    auto device = platform::AudioDevice::CreatePullMode();
    SoundBuffer channel;
    ASSERT_EQ(channel.Load(path.c_str(), 1), 1);
    ASSERT_EQ(channel.CreateDuplicate(device.get()), 0);
    using Stopper = void (*)(SoundBuffer&);
    // The lambdas capture nothing, so they convert to plain function pointers and both ways of
    // stopping go through the same checks.
    const Stopper stoppers[] = {[](SoundBuffer& c) { c.Stop(0); }, [](SoundBuffer& c) { c.FadeOut(0, 3); }};
    for (Stopper stop : stoppers) {
        channel.PlayLoop(0, 0);
        Mix(*device, 4410);
        // 4,410 frames at 44,100 Hz are 100 ms, so the position is known to have left 0 before the
        // stop brings it back.
        EXPECT_EQ(channel.GetPosition(0), 100);
        stop(channel);
        EXPECT_EQ(channel.IsPlaying(0), 0);
        EXPECT_EQ(channel.GetPosition(0), 0);
        EXPECT_EQ(Mix(*device, 1)[0], 0);
    }
    // A once-play ends by itself and reports it.
    channel.PlayOnce(0);
    // Exactly the length of the sound is mixed. The play has to count as ended when its last frame
    // is consumed, not one mix later.
    Mix(*device, 44100);
    EXPECT_EQ(channel.IsPlaying(0), 0);
    // QuickStop and Seek mean nothing to a whole sound.
    channel.PlayLoop(0, 0);
    channel.QuickStop(0, 3);
    channel.Seek(0, 500);
    EXPECT_EQ(channel.IsPlaying(0), 1);
}

TEST(SoundBuffer, BlankSoundAndDuration) {
    struct Case {
        int32_t channels, rate, bits;
        int32_t duration;
        uint8_t silence;
    };
    // Each format gets the same 88,200 bytes, so the duration follows from its bytes a second:
    // 176,400 gives 500 ms, 22,050 gives 4,000 ms and 88,200 gives 1,000 ms. Silence is 0x80 for
    // 8-bit samples, which are unsigned with their midpoint there, and 0 for signed 16-bit ones.
    const Case cases[] = {{2, 44100, 16, 500, 0}, {1, 22050, 8, 4000, 0x80}, {1, 44100, 16, 1000, 0}};
    for (const Case& c : cases) {
        SoundBuffer channel;
        EXPECT_EQ(channel.CreateBlank(c.channels, c.rate, c.bits), c.duration) << c.rate;
        EXPECT_EQ(channel.GetDataLength(), 88200u);
        // CreateBlank takes no count; a blank sound has one duplicate.
        EXPECT_EQ(channel.GetDuplicateCount(), 1);
        EXPECT_EQ(channel.PcmData()[0], c.silence);
        // The last byte is checked as well as the first, since a fill that stopped short would
        // leave noise at the end of the loop.
        EXPECT_EQ(channel.PcmData()[88199], c.silence);
        auto device = platform::AudioDevice::CreatePullMode();
        ASSERT_EQ(channel.CreateDuplicate(device.get()), 0);
        channel.PlayLoop(0, 0);
        // For the 8-bit row this also shows that the mixer takes 0x80 as zero; read as a signed
        // value it would give a loud constant.
        EXPECT_EQ(Mix(*device, 1)[0], 0);
    }
    // A format with no bytes a second has no duration (and no division by zero).
    SoundBuffer odd;
    EXPECT_EQ(odd.CreateBlank(0, 44100, 16), 0);
}

TEST(SoundBuffer, DurationOfAForgedRateStaysInRange) {
    TempFolder folder;
    std::vector<uint8_t> fmt = FmtBody(1, 1, 44100, 16);
    // Bytes 8 to 11 of the format body hold the bytes a second, low byte first, after the tag, the
    // channels and the rate. They are 88,200 before this and 1 after it, while the other fields
    // stay consistent.
    fmt[8] = 1;  // one byte a second
    fmt[9] = fmt[10] = fmt[11] = 0;
    std::vector<uint8_t> chunks;
    PutChunk(chunks, "fmt ", fmt);
    // At one byte a second these 4,000,000 bytes last 4,000,000,000 ms, more than the
    // 2,147,483,647 an int32_t can hold. The duration must stop at that maximum and not wrap to a
    // negative number.
    PutChunk(chunks, "data", std::vector<uint8_t>(4000000, 0));
    std::string path = folder.File("slow.wav");
    WriteWholeFile(path, Riff(chunks));
    SoundBuffer channel;
    ASSERT_EQ(channel.Load(path.c_str(), 1), 1);
    EXPECT_EQ(channel.GetDuration(), INT32_MAX);
    auto device = platform::AudioDevice::CreatePullMode();
    ASSERT_EQ(channel.CreateDuplicate(device.get()), 0);
    // This is the start of the last 2-byte frame. Its time of 3,999,998,000 ms is also too large,
    // so the position needs the same limit as the duration.
    channel.Duplicate(0)->SetCurrentPosition(3999998);
    EXPECT_EQ(channel.GetPosition(0), INT32_MAX);
}

TEST(SoundHandle, IsTheChannelAboveTheDuplicate) {
    struct Case {
        int32_t channel, duplicate;
        SoundHandle handle;
    };
    // The channel fills the upper 16 bits and the duplicate the lower 16: channel 27 is 0x1B, so
    // duplicate 9 of it is 0x1B0009. The last row holds the largest channel that keeps the handle
    // positive, and a duplicate of 0xFFFF that must come back as 65,535, not as -1.
    const Case cases[] = {{1, 0, 0x10000}, {80, 0, 0x500000}, {27, 9, 0x1B0009}, {0, 0, 0}, {0x7FFF, 0xFFFF, 0x7FFFFFFF}};
    for (const Case& c : cases) {
        EXPECT_EQ(MakeSoundHandle(c.channel, c.duplicate), c.handle);
        EXPECT_EQ(HandleChannel(c.handle), c.channel);
        EXPECT_EQ(HandleDuplicate(c.handle), c.duplicate);
    }
}
