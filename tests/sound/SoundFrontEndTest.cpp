// The Application's sound methods: the volume law, the search order of voices and effects,
// the pending pitch, and music by track number with its queue, on a pull-mode device.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "app/Application.h"
#include "app/Globals.h"
#include "app/SaveSlots.h"
#include "app/SystemSettings.h"
#include "platform/AudioDevice.h"
#include "platform/Clock.h"
#include "sound/SoundFixtures.h"
#include "sound/SoundManager.h"
#include "support/TempFolder.h"

namespace {

// The default length is one second of stereo sound.
std::vector<uint8_t> ShortWave(uint32_t frames = 44100) {
    return soundtest::Wave(2, 44100, 16, soundtest::Pcm16(soundtest::Sine(frames, 2, 44100, 440, 8000)));
}

// The settings, the scenario state and the manager's trace and pull-mode flag are globals that
// outlive a test, so SetUp puts them in a known state and TearDown detaches them. No device exists
// until a test calls StartDevice; without one, volumes are still written to the trace.
class FrontEnd : public ::testing::Test {
protected:
    void SetUp() override {
        platform::UseManualClock(1000);
        g_systemSettings.data.volumes = VolumeSettings{};
        VolumeSettings& v = g_systemSettings.data.volumes;
        // With every level at 100 a sound plays at volume 0, so a test has to lower only the level
        // it is about.
        v.masterLevel = 100;
        v.musicLevel = v.voiceLevel = v.voice2Level = v.effectLevel = 100;
        for (uint8_t& level : v.ambientLevel) level = 100;
        g_systemSettings.data.musicOff = 0;
        g_scenarioState.bgmTrack = 0;
        mkdir(folder.File("voice").c_str(), 0755);
        mkdir(folder.File("bgm").c_str(), 0755);
        // Both folder names end in a slash because file names are appended to them directly.
        app.programFolder.Assign((folder.Path() + "/").c_str());
        app.voiceFolder.Assign((folder.Path() + "/voice/").c_str());
        // With this flag set, voices are not looked for in the sound pack; tests that want the
        // pack clear it.
        app.voicePackMissing = 1;
        SoundManager::trace = &trace;
    }
    void TearDown() override {
        // The static pointer refers to a member of this fixture. That member is declared last and
        // so is destroyed before `app`; a pointer left in place would let anything traced after
        // that write into a dead vector.
        SoundManager::trace = nullptr;
        SoundManager::pullModeForTests = false;
        g_scenarioState.bgmTrack = 0;
    }
    void StartDevice() {
        // The flag has to be set before Init, which creates the device.
        SoundManager::pullModeForTests = true;
        ASSERT_EQ(app.soundManager.Init(nullptr, "", 0, 100, 2, 2, 44100, 16), 0);
    }
    // The trace lines that start with `word`.
    std::vector<std::string> Lines(const std::string& word) const {
        std::vector<std::string> found;
        // The space is part of the match, so a word does not pick up lines whose first word merely
        // begins with it.
        for (const std::string& line : trace)
            if (line.compare(0, word.size() + 1, word + " ") == 0) found.push_back(line);
        return found;
    }
    // The number after the last space is the volume, so "volume 0x10000 -1000" gives -1000. With
    // no such line the result is 1, which no real volume can be because they end at 0.
    int32_t LastVolume() const {
        auto lines = Lines("volume");
        return lines.empty() ? 1 : std::stoi(lines.back().substr(lines.back().rfind(' ') + 1));
    }
    // Mixes and ticks for `ms`, then runs the per-pass music service.
    void Pass(uint32_t ms) {
        // Each step is 60 ms: 2,646 frames at 44,100 Hz, with the clock moved by the same amount
        // so that sound and time stay together. A length that is no multiple of 60 is rounded up,
        // so 7,000 runs 117 steps, or 7,020 ms. A device must have been started.
        for (uint32_t t = 0; t < ms; t += 60) {
            std::vector<int16_t> out(2646 * 2);
            app.soundManager.Device()->Mix(out.data(), 2646);
            platform::AdvanceManualClock(60);
            app.PumpMusic();
            app.ServiceMusic();
        }
    }

    TempFolder folder;
    Application app;
    std::vector<std::string> trace;
};

TEST_F(FrontEnd, VolumeLaw) {
    struct Case {
        uint8_t master, masterMute, voice, voiceMute, voice2;
        const char* name;
        int32_t handle;
        int32_t expected;
    };
    // The level is scaled by the master and each point below 100 costs 50: 80 at master 50 is 40,
    // and (40 - 100) * 50 is -3000. A level of 0 does not follow that line, which would end at
    // -5000, but is silent at -9999, as is a mute. In an eight-character name the last letter
    // picks the setting: `a` the voice level, `b` the second voice's.
    const Case cases[] = {
        {50, 0, 80, 0, 100, "w123456a", 0x10000, -3000},
        {100, 0, 0, 0, 100, "w123456a", 0x10000, -9999},
        {100, 0, 80, 1, 100, "w123456a", 0x10000, -9999},
        {100, 1, 80, 0, 100, "w123456a", 0x10000, -9999},
        {100, 0, 1, 0, 100, "w123456a", 0x10000, -4950},
        {100, 0, 80, 0, 60, "w123456b", 0x10000, -2000},
        // Not eight characters: level 100 whatever the last letter.
        {100, 0, 10, 0, 10, "w12345a", 0x10000, 0},
        {100, 0, 10, 0, 10, "w1234567a", 0x10000, 0},
        // The second voice has no mute setting but follows the master.
        {80, 0, 100, 1, 50, "w123456b", 0x500000, -3000},
        {80, 1, 100, 1, 50, "w123456b", 0x500000, -9999},
    };
    for (const Case& c : cases) {
        VolumeSettings& v = g_systemSettings.data.volumes;
        v.masterLevel = c.master;
        v.masterMute = c.masterMute;
        v.voiceLevel = c.voice;
        v.voiceMute = c.voiceMute;
        v.voice2Level = c.voice2;
        // The work is split in two: the name decides the level, then the handle's channel decides
        // which mute applies while the master is worked in.
        app.SetChannelVolume(c.handle, app.VoiceVolume(c.name));
        // The braces widen the uint8_t to an int, since a stream would print it as a character.
        EXPECT_EQ(LastVolume(), c.expected) << c.name << " master " << int{c.master};
    }
}

// Each ambient slot takes its group's level and mute; slot 7 (channel 11) is in group 5, as the
// settings screen has it.
TEST_F(FrontEnd, AmbientChannelsFollowTheirGroups) {
    VolumeSettings& v = g_systemSettings.data.volumes;
    // The five levels all differ, so a channel that took a neighbour's group would give a wrong
    // volume.
    const uint8_t levels[5] = {90, 80, 70, 60, 40};
    std::copy(levels, levels + 5, v.ambientLevel);
    struct Case {
        int32_t channel;
        int32_t group;
    };
    // Groups are indices from 0 here, so the group 5 named above is index 4. Channels 8 and 10
    // share index 3, and 11 is the first of index 4.
    const Case cases[] = {{5, 0}, {6, 1}, {7, 2}, {8, 3}, {10, 3}, {11, 4}, {12, 4}, {16, 4}};
    for (const Case& c : cases) {
        app.PlayAmbientSound("amb_none", c.channel << 16);
        // Nothing was found, so no level was set; the level a found sound gets:
        app.SetChannelVolume(c.channel << 16, v.ambientLevel[c.group]);
        // The master is at 100, so the level counts in full: 90 gives -500 and 40 gives -3000.
        EXPECT_EQ(LastVolume(), (levels[c.group] - 100) * 50) << c.channel;
        v.ambientMute[c.group] = 1;
        // At level 100 the volume would be 0, so the -9999 can come from nothing but the group's
        // mute. The mute is lifted afterwards because the next channel may be in the same group.
        app.SetChannelVolume(c.channel << 16, 100);
        EXPECT_EQ(LastVolume(), -9999) << c.channel;
        v.ambientMute[c.group] = 0;
    }
}

TEST_F(FrontEnd, VoicesAreLookedForInThePackThenTheVoiceFolder) {
    StartDevice();
    const std::string folderName = folder.Path() + "/voice/";
    // Clearing the flag adds the search in the pack, which is the bare name without a folder. This
    // manager was started without a pack, so that load fails and the loose files are tried next.
    // The last figure of each load line is its result.
    app.voicePackMissing = 0;
    app.PlayVoice("w001001a", 0);
    const std::vector<std::string> withPack = {"load 0x10000 w001001a.eog 0", "load 0x10000 " + folderName + "w001001a.eog 0",
                                               "load 0x10000 " + folderName + "w001001a.wav 0"};
    EXPECT_EQ(Lines("load"), withPack);
    EXPECT_TRUE(Lines("play").empty());
    trace.clear();
    app.voicePackMissing = 1;
    WriteWholeFile(folder.File("voice/w001001a.wav"), ShortWave());
    g_systemSettings.data.volumes.voiceLevel = 80;
    app.PlayVoice("w001001a", 0);
    // Found at once as a loose WAVE; its level is set before it starts.
    const std::vector<std::string> expected = {"load 0x10000 " + folderName + "w001001a.wav 1", "volume 0x10000 -1000",
                                               "play 0x10000"};
    // The whole trace is compared, so the order counts: a volume set after the play would let the
    // start be heard at the wrong level. It also shows that with the flag set no .eog is tried
    // before the WAVE.
    EXPECT_EQ(trace, expected);
    EXPECT_EQ(app.soundManager.IsPlaying(0x10000), 1);
    EXPECT_EQ(app.soundManager.GetVolume(0x10000), -1000);
    app.StopVoice();
    EXPECT_EQ(app.soundManager.IsPlaying(0x10000), 0);
}

TEST_F(FrontEnd, APackedVoiceInTheSoundPackIsTakenFirst) {
    // 11,025 mono frames at 22,050 Hz last 500 ms and decode to 22,050 bytes. The loose WAVE of
    // the same name lasts 1,000 ms, so the duration at the end tells which of the two was loaded.
    const std::vector<uint8_t> ogg = soundtest::SineOgg(11025, 1, 22050);
    WriteWholeFile(folder.File("w001001a.eog"), WrapPackedSound(ogg, 22050));
    const std::string pack = folder.File("voice/velmo_wave.pck");
    const std::string command = std::string(VELMO_TOOL_PATH) + " pack-build " + pack + " " + folder.File("w001001a.eog") + " >/dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0);
    // The same name as a loose file, which must not be the one played.
    WriteWholeFile(folder.File("voice/w001001a.wav"), ShortWave());
    SoundManager::pullModeForTests = true;
    // StartDevice is not used here because Init has to be given the path of the pack, which must
    // already be built.
    ASSERT_EQ(app.soundManager.Init(nullptr, pack.c_str(), 0, 100, 2, 2, 44100, 16), 0);
    app.voicePackMissing = 0;
    app.PlayVoice("w001001a", 0);
    const std::vector<std::string> loads = {"load 0x10000 w001001a.eog 1"};
    EXPECT_EQ(Lines("load"), loads);
    EXPECT_EQ(app.soundManager.IsPlaying(0x10000), 1);
    EXPECT_EQ(app.soundManager.GetDuration(0x10000), 500);
}

TEST_F(FrontEnd, EffectsTakeTheirChannelsAndThePendingPitch) {
    StartDevice();
    WriteWholeFile(folder.File("voice/se_bell.wav"), ShortWave());
    // The pending pitch is a frequency for the next sound alone. Playing an effect uses it and
    // sets it back to -1, which stands for none.
    app.PendingPitch = 50000;
    app.PlaySoundEffect("se_bell", 0);
    EXPECT_EQ(app.PendingPitch, -1);
    EXPECT_EQ(app.soundManager.IsPlaying(0x30000), 1);
    const std::vector<std::string> frequencies = {"frequency 0x30000 50000"};
    EXPECT_EQ(Lines("frequency"), frequencies);
    // The second argument picks the channel and the way of playing: 0 plays once on channel 3, 1
    // loops on channel 4. The two can therefore sound together and are stopped by separate calls.
    app.PlaySoundEffect("se_bell", 1);
    EXPECT_EQ(app.soundManager.IsPlaying(0x40000), 1);
    EXPECT_EQ(Lines("loop").back(), "loop 0x40000 0");
    // A missing sound still takes the pitch.
    app.PendingPitch = 30000;
    app.PlaySoundEffect("se_none", 0);
    EXPECT_EQ(app.PendingPitch, -1);
    app.StopSoundEffect();
    app.StopLoopEffect();
    EXPECT_EQ(app.soundManager.IsPlaying(0x30000), 0);
    EXPECT_EQ(app.soundManager.IsPlaying(0x40000), 0);
}

class Music : public FrontEnd {
protected:
    void SetUp() override {
        FrontEnd::SetUp();
        StartDevice();
        WriteWholeFile(folder.File("bgm/01.wav"), ShortWave(44100 * 2));
        WriteWholeFile(folder.File("bgm/02.wav"), ShortWave(44100 * 2));
        // The file exists, so the track is found, but its bytes are no sound that can be decoded.
        WriteWholeFile(folder.File("bgm/03.eog"), std::vector<uint8_t>(100, 0x21));
    }
};

TEST_F(Music, ANewTrackQueuesWhileTheOldOneFadesOverThreeSeconds) {
    app.PlayMusic(1, 1);
    EXPECT_EQ(g_scenarioState.bgmTrack, 1);
    const int32_t first = app.musicHandle;
    EXPECT_EQ(app.soundManager.IsPlaying(first), 1);
    // Asking for the track already playing must not start it over; the same handle shows that no
    // new channel was made.
    app.PlayMusic(1, 1);
    EXPECT_EQ(app.musicHandle, first);
    Pass(600);
    app.PlayMusic(2, 1);
    EXPECT_EQ(app.queuedTrack, 2);
    EXPECT_EQ(app.soundManager.GetFadeState(first), 2);
    // 2,940 ms are 49 steps, one short of the three seconds, so the old track must still hold the
    // handle. The 120 ms after that pass the end of the fade and start the queued track.
    Pass(2940);
    EXPECT_EQ(app.musicHandle, first);
    EXPECT_EQ(g_scenarioState.bgmTrack, 1);
    Pass(120);
    EXPECT_EQ(g_scenarioState.bgmTrack, 2);
    EXPECT_EQ(app.queuedTrack, -1);
    EXPECT_EQ(app.soundManager.IsPlaying(app.musicHandle), 1);
    // The old channel went first, and the new track took it.
    const std::vector<std::string> channels = {"music 27 " + folder.Path() + "/bgm\\01.wav", "release 27",
                                               "music 27 " + folder.Path() + "/bgm\\02.wav"};
    // The release is put between the two music lines here, so the list alone does not prove the
    // order. The second track getting channel 27 does: the lowest free channel is taken, and 27 is
    // free again once the old track has let go of it.
    std::vector<std::string> made = Lines("music");
    const std::vector<std::string> released = Lines("release");
    made.insert(made.begin() + 1, released.begin(), released.end());
    EXPECT_EQ(made, channels);
    // Track 0 means no music: it stops the current track at once, without a fade, and clears the
    // recorded number.
    app.PlayMusic(0, 1);
    EXPECT_EQ(app.soundManager.IsPlaying(app.musicHandle), 0);
    EXPECT_EQ(g_scenarioState.bgmTrack, 0);
}

TEST_F(Music, AskingAgainForTheFadingTrackKeepsIt) {
    g_systemSettings.data.volumes.musicLevel = 80;
    app.PlayMusic(1, 1);
    const int32_t first = app.musicHandle;
    app.PlayMusic(2, 1);
    Pass(1200);
    // Level 80 gives -1000. After 1.2 of the 3 seconds the volume has to be below that, or the
    // check after the second request would prove nothing.
    EXPECT_LT(app.soundManager.GetVolume(first), -1000);
    app.PlayMusic(1, 1);
    EXPECT_EQ(app.queuedTrack, -1);
    EXPECT_EQ(app.soundManager.GetVolume(first), -1000);
    // Six seconds outlast both the cancelled fade and the two-second track, so still playing means
    // that the fade is really gone and that the track loops.
    Pass(6000);
    EXPECT_EQ(app.musicHandle, first);
    EXPECT_EQ(app.soundManager.IsPlaying(first), 1);
    EXPECT_EQ(g_scenarioState.bgmTrack, 1);
}

TEST_F(Music, MissingTracksAndMusicOffChangeNothing) {
    app.PlayMusic(1, 1);
    const int32_t first = app.musicHandle;
    // There is no file for track 7. The search has to come before the fade, or a missing track
    // would silence the one that is playing.
    app.PlayMusic(7, 1);
    EXPECT_EQ(app.queuedTrack, -1);
    EXPECT_EQ(app.soundManager.GetFadeState(first), 0);
    app.PendingPitch = 22050;
    g_systemSettings.data.musicOff = 1;
    app.PlayMusic(2, 1);
    EXPECT_EQ(app.queuedTrack, -1);
    // Even a request refused because music is off takes the pending pitch; otherwise the pitch
    // would pass to the next sound played.
    EXPECT_EQ(app.PendingPitch, -1);
    EXPECT_EQ(g_scenarioState.bgmTrack, 1);
}

// Tracks that never play (an unreadable file) still give their channel back: a long run of
// them never uses the channels up.
TEST_F(Music, EveryTrackReleasesTheChannelBeforeIt) {
    // 120 rounds are more than the 72 channels a manager can hand out at run time, so a single
    // lost channel per round would use them up.
    for (int i = 0; i < 120; ++i) {
        app.PlayMusic(3, 1);
        // Clearing the recorded track makes each request count as a new one rather than a repeat
        // of the current track.
        g_scenarioState.bgmTrack = 0;
    }
    // The latest track holds 27, so the next free channel is 28; more than one channel held would
    // give a higher number.
    EXPECT_EQ(app.soundManager.FindFreeChannel(), 28);
    app.PlayMusic(1, 1);
    EXPECT_EQ(app.soundManager.IsPlaying(app.musicHandle), 1);
}

TEST_F(Music, ATrackPlayedOnceIsNotRecorded) {
    app.PlayMusic(2, 0);
    EXPECT_EQ(app.soundManager.IsPlaying(app.musicHandle), 1);
    EXPECT_EQ(g_scenarioState.bgmTrack, 0);
    // Seven seconds are well past the two-second track, so it has ended by itself and did not
    // loop.
    Pass(7000);
    EXPECT_EQ(app.soundManager.IsPlaying(app.musicHandle), 0);
}

}  // namespace

// Every way a sound reaches the speakers keeps its left channel on the left: a voice from the
// sound pack, loose packed, bare Ogg and WAVE voices, effects of both sample sizes, a looping
// ambient sound, and music as packed Ogg and as WAVE.
TEST_F(FrontEnd, EverySoundKeepsItsLeftAndRightOnTheWayOut) {
    const std::vector<uint8_t> ogg = soundtest::LeftRightOgg(44100, 44100);
    const std::vector<uint8_t> slowOgg = soundtest::LeftRightOgg(22050, 22050);
    const std::vector<uint8_t> packed = WrapPackedSound(ogg, 44100 * 4);
    WriteWholeFile(folder.File("w009009a.eog"), packed);
    const std::string pack = folder.File("voice/velmo_wave.pck");
    const std::string command =
        std::string(VELMO_TOOL_PATH) + " pack-build " + pack + " " + folder.File("w009009a.eog") + " >/dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0);
    WriteWholeFile(folder.File("voice/w001001a.eog"), WrapPackedSound(slowOgg, 22050 * 4));
    WriteWholeFile(folder.File("voice/w002002a.wav"), soundtest::LeftRightWave(44100, 44100));
    WriteWholeFile(folder.File("voice/se_left.wav"), soundtest::LeftRightWave(44100, 44100, 8));
    WriteWholeFile(folder.File("voice/se_slow.wav"), soundtest::LeftRightWave(22050, 22050));
    WriteWholeFile(folder.File("voice/amb_left.eog"), packed);
    WriteWholeFile(folder.File("bgm/01.eog"), packed);
    WriteWholeFile(folder.File("bgm/02.wav"), soundtest::LeftRightWave(44100 * 2, 44100));
    SoundManager::pullModeForTests = true;
    ASSERT_EQ(app.soundManager.Init(nullptr, pack.c_str(), 0, 100, 2, 2, 44100, 16), 0);
    app.voicePackMissing = 0;

    struct Case {
        const char* what;
        std::function<void(Application&)> play;
        std::function<void(Application&)> stop;
    };
    const Case cases[] = {
        {"voice from the pack", [](Application& a) { a.PlayVoice("w009009a", 0); },
         [](Application& a) { a.StopVoice(); }},
        {"loose packed voice", [](Application& a) { a.PlayVoice("w001001a", 0); },
         [](Application& a) { a.StopVoice(); }},
        {"loose WAVE voice", [](Application& a) { a.PlayVoice2("w002002a", 0); },
         [](Application& a) { a.StopVoice2(); }},
        {"8-bit effect", [](Application& a) { a.PlaySoundEffect("se_left", 0); },
         [](Application& a) { a.StopSoundEffect(); }},
        {"22 kHz looping effect", [](Application& a) { a.PlaySoundEffect("se_slow", 1); },
         [](Application& a) { a.StopLoopEffect(); }},
        {"ambient sound", [](Application& a) { a.PlayAmbientSound("amb_left", 5 << 16); },
         [](Application& a) { a.StopAmbientSound(5 << 16); }},
        {"packed music", [](Application& a) { a.PlayMusic(1, 0); }, [](Application& a) { a.StopMusic(); }},
        {"WAVE music", [](Application& a) { a.PlayMusic(2, 0); }, [](Application& a) { a.StopMusic(); }},
    };
    for (const Case& c : cases) {
        c.play(app);
        std::vector<int16_t> heard(static_cast<size_t>(2646) * 2 * 8);
        for (int tick = 0; tick < 8; ++tick) {
            app.soundManager.Device()->Mix(heard.data() + static_cast<size_t>(tick) * 2646 * 2, 2646);
            platform::AdvanceManualClock(60);
            app.PumpMusic();
        }
        EXPECT_TRUE(soundtest::HeardLeftAndRight(heard, 2205, 13230, 44100)) << c.what;
        c.stop(app);
        Pass(3600);  // music fades out
        std::vector<int16_t> after(2646 * 2);
        app.soundManager.Device()->Mix(after.data(), 2646);
        EXPECT_EQ(*std::max_element(after.begin(), after.end()), 0) << c.what << " still sounds";
    }
}
