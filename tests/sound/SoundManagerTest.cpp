// The sound manager's set-up, its channel table and what it does with handles, on a pull-mode
// device.
#include "sound/SoundManager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/AudioDevice.h"
#include "platform/Clock.h"
#include "platform/MessageBox.h"
#include "sound/SoundBuffer.h"
#include "sound/SoundFixtures.h"
#include "support/TempFolder.h"

namespace {

// Records message boxes as "caption: text" and answers OK in place of a user, so the code under
// test goes on at once. The hook captures `this` and must not outlive the object, which is why the
// destructor removes it; only one such object can be hooked at a time.
struct Boxes {
    Boxes() {
        platform::SetMessageBoxHook([this](const char* text, const char* caption, uint32_t) {
            shown.push_back(std::string(caption) + ": " + text);
            return platform::IDOK;
        });
    }
    ~Boxes() { platform::SetMessageBoxHook(nullptr); }
    std::vector<std::string> shown;
};

class PullModeManager : public ::testing::Test {
protected:
    void SetUp() override {
        platform::UseManualClock(1000);
        // The flag is static and must be set before a test calls Init; TearDown resets it so that
        // later tests do not inherit it.
        SoundManager::pullModeForTests = true;
        wave = folder.File("beep.wav");
        WriteWholeFile(wave, soundtest::Wave(2, 44100, 16, soundtest::Pcm16(soundtest::Sine(4410, 2, 44100, 440, 8000))));
    }
    void TearDown() override { SoundManager::pullModeForTests = false; }
    TempFolder folder;
    std::string wave;
};

// Before Init a load reports 1 even for a name that does not exist, so callers without sound carry
// on. Creating a channel gives -1, making a duplicate gives handle 0, and the volume reads as the
// lowest, -10000.
TEST_F(PullModeManager, WithoutADeviceEveryPlayIsRefusedAndLoadsReportSuccess) {
    SoundManager manager;
    EXPECT_EQ(manager.LoadFixed(1, "missing"), 1);
    EXPECT_EQ(manager.CreateMusic(wave.c_str()), -1);
    EXPECT_EQ(manager.CreateEffect(wave.c_str(), 1), -1);
    EXPECT_EQ(manager.CreateDuplicate(27), 0);
    manager.PlayOnce(0x10000);
    EXPECT_EQ(manager.IsPlaying(0x10000), 0);
    EXPECT_EQ(manager.GetVolume(0x10000), -10000);
    EXPECT_EQ(manager.GetDuration(0x10000), 0);
}

TEST_F(PullModeManager, SetUpFailuresAfterTheDeviceExistsShowMessageBoxes) {
    struct Case {
        int32_t use3D, level, channels, rate, bits;
        const char* box;
    };
    // Each row lets Init get one stage further before it fails: the cooperative level, the primary
    // buffer's format, then the 3D listener. The texts are compared exactly, spelling included.
    const Case cases[] = {
        {0, 9, 2, 44100, 16, "MESSAGE: DS CooperativeLevl Set FALSE"},
        {0, 2, 2, 44100, 24, "MESSAGE: PRIMARY BUFFER CREATE FAILED!"},
        {1, 2, 2, 44100, 16, "MESSAGE: DS 3D LISTENER FALSE"},
    };
    for (const Case& c : cases) {
        // A new recorder for each row keeps the count of boxes at one per failure.
        Boxes boxes;
        SoundManager manager;
        EXPECT_NE(manager.Init(nullptr, "", c.use3D, 100, c.level, c.channels, c.rate, c.bits), 0);
        EXPECT_EQ(manager.IsInitialised(), 0);
        ASSERT_EQ(boxes.shown.size(), 1u);
        EXPECT_EQ(boxes.shown[0], c.box);
    }
    Boxes boxes;
    SoundManager manager;
    EXPECT_EQ(manager.Init(nullptr, "", 0, 100, 2, 2, 44100, 16), 0);
    EXPECT_EQ(manager.IsInitialised(), 1);
    // A second Init on a running manager reports success and shows nothing.
    EXPECT_EQ(manager.Init(nullptr, "", 0, 100, 2, 2, 44100, 16), 0);
    EXPECT_TRUE(boxes.shown.empty());
}

// Run-time channels come from 27 up, never 80 (the second voice's); when all are taken, none.
TEST_F(PullModeManager, RunTimeChannelsFromTwentySevenSkippingTheSecondVoice) {
    SoundManager manager;
    ASSERT_EQ(manager.Init(nullptr, "", 0, 100, 2, 2, 44100, 16), 0);
    std::vector<int32_t> taken;
    // A track that cannot be loaded still takes a channel, so a missing name is enough to fill the
    // table; -1 ends the loop when no channel is left.
    for (int32_t channel; (channel = manager.CreateMusic("no-such-track.eog")) != -1;) taken.push_back(channel);
    // Channels 27 to 99 are 73, and leaving out 80 makes 72.
    ASSERT_EQ(taken.size(), 72u);
    EXPECT_EQ(taken.front(), 27);
    EXPECT_EQ(taken.back(), 99);
    for (int32_t channel : taken) EXPECT_NE(channel, 80);
    EXPECT_EQ(manager.FindFreeChannel(), -1);
    EXPECT_EQ(manager.CreateEffect(wave.c_str(), 1), -1);
    // ReleaseChannel takes a handle, so the channel number has to be shifted into the upper 16
    // bits.
    manager.ReleaseChannel(40 << 16);
    EXPECT_EQ(manager.FindFreeChannel(), 40);
    // The second voice's channel is still a fixed channel.
    EXPECT_EQ(manager.LoadFixed(80, wave.c_str()), 1);
}

TEST_F(PullModeManager, FixedChannelsLoadPlayAndClampTheirSettings) {
    SoundManager manager;
    ASSERT_EQ(manager.Init(nullptr, "", 0, 100, 2, 2, 44100, 16), 0);
    // A free fixed channel is filled, not left silent.
    EXPECT_EQ(manager.LoadFixedByHandle(0x10000, wave.c_str()), 1);
    EXPECT_EQ(manager.GetDuration(0x10000), 100);
    manager.SetVolume(0x10000, 500);
    EXPECT_EQ(manager.GetVolume(0x10000), 0);
    manager.SetVolume(0x10000, -12000);
    EXPECT_EQ(manager.GetVolume(0x10000), -10000);
    manager.SetVolume(0x10000, -3000);
    manager.PlayOnce(0x10000);
    EXPECT_EQ(manager.IsPlaying(0x10000), 1);
    manager.Stop(0x10000);
    EXPECT_EQ(manager.IsPlaying(0x10000), 0);
    // A missing name leaves the channel without a sound.
    EXPECT_EQ(manager.LoadFixedByHandle(0x10000, folder.File("missing.wav").c_str()), 0);
    manager.PlayOnce(0x10000);
    EXPECT_EQ(manager.IsPlaying(0x10000), 0);
    // Handles of free or impossible channels are neutral.
    EXPECT_EQ(manager.GetVolume(0x20000), -10000);
    EXPECT_EQ(manager.IsPlaying(0x7FFF0000), 0);
    // A count of 11 is over the limit of 10. The refusal must not keep a channel, so 27 is still
    // the first one free.
    EXPECT_EQ(manager.CreateEffect(wave.c_str(), 11), -1);
    EXPECT_EQ(manager.FindFreeChannel(), 27);
    const int32_t effect = manager.CreateEffect(wave.c_str(), 3);
    EXPECT_EQ(effect, 27);
    // CreateDuplicate takes the channel number and returns a handle, whose low 16 bits count up
    // with each duplicate: 0, then 1.
    EXPECT_EQ(manager.CreateDuplicate(effect), 27 << 16);
    EXPECT_EQ(manager.CreateDuplicate(effect), (27 << 16) + 1);
}

// What the manager is asked is heard in the mix: a fixed channel at -2,000 plays at a tenth of
// its samples' level, and the disabled flag silences everything.
TEST_F(PullModeManager, TheMixHearsTheChannelsAtTheirVolumes) {
    SoundManager manager;
    ASSERT_EQ(manager.Init(nullptr, "", 0, 100, 2, 2, 44100, 16), 0);
    ASSERT_EQ(manager.LoadFixed(3, wave.c_str()), 1);
    manager.SetVolume(0x30000, -2000);
    manager.PlayLoop(0x30000, 0);
    std::vector<int16_t> out(4410 * 2);
    manager.Device()->Mix(out.data(), 4410);
    int peak = 0;
    for (int16_t s : out) peak = std::max(peak, std::abs(static_cast<int>(s)));
    // Volumes are in hundredths of a decibel, so -2,000 is -20 dB, a factor of 0.1: the sine's
    // peak of 8,000 becomes 800. The margin of 2 covers rounding.
    EXPECT_NEAR(peak, 800, 2);
    // Disabling stops what is already playing and refuses later plays, so both are checked.
    manager.SetDisabled(1);
    EXPECT_EQ(manager.IsPlaying(0x30000), 0);
    manager.PlayLoop(0x30000, 0);
    EXPECT_EQ(manager.IsPlaying(0x30000), 0);
}

TEST_F(PullModeManager, ShutdownReleasesEveryChannel) {
    SoundManager manager;
    ASSERT_EQ(manager.Init(nullptr, "", 0, 100, 2, 2, 44100, 16), 0);
    manager.LoadFixed(1, wave.c_str());
    // CreateMusic returns a channel number, which cannot be played itself; the duplicate made from
    // it gives the handle.
    const int32_t music = manager.CreateDuplicate(manager.CreateMusic(wave.c_str()));
    manager.PlayLoop(music, 0);
    EXPECT_EQ(manager.IsPlaying(music), 1);
    manager.Shutdown();
    EXPECT_EQ(manager.IsInitialised(), 0);
    EXPECT_EQ(manager.Channel(1), nullptr);
    EXPECT_EQ(manager.IsPlaying(music), 0);
    // After Shutdown the manager answers as it did before Init: this 1 is the reply given without
    // a device.
    EXPECT_EQ(manager.LoadFixed(1, wave.c_str()), 1);
}

}  // namespace
