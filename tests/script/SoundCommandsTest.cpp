// The scenario's music and sound commands, compiled from their short keywords and run: what
// they ask the sound front end (the sound manager's call log), what they record for a save,
// the pending pitch and the "SYSTEM" boxes of bad ambient slots.
#include <gtest/gtest.h>

#include <string>
#include <sys/stat.h>
#include <vector>

#include "app/Application.h"
#include "app/Globals.h"
#include "app/SaveSlots.h"
#include "platform/MessageBox.h"
#include "sound/SoundFixtures.h"
#include "sound/SoundManager.h"
#include "support/ScenarioRunner.h"

namespace {

// Points the sound manager's global call log at a member of the fixture. TearDown must clear that
// pointer and the hook, because both refer to an object that ends with the test.
class SoundCommands : public ::testing::Test {
protected:
    void SetUp() override {
        SoundManager::trace = &trace;
        platform::SetMessageBoxHook([this](const char* text, const char* caption, uint32_t) {
            if (std::string(caption) == "SYSTEM") boxes.push_back(std::string(caption) + ": " + text);
            return platform::IDOK;
        });
        g_app.voicePackMissing = 0;
        // -1 means that no pitch is waiting for the next effect.
        g_app.PendingPitch = -1;
        g_app.musicHandle = 0;
    }
    void TearDown() override {
        SoundManager::trace = nullptr;
        platform::SetMessageBoxHook(nullptr);
        g_app.PendingPitch = -1;
    }
    // Matches a whole log line. The channel stands in the upper 16 bits of the number, so 0x30000
    // is channel 3.
    bool Traced(const std::string& line) const {
        for (const std::string& t : trace)
            if (t == line) return true;
        return false;
    }
    std::vector<std::string> trace;
    std::vector<std::string> boxes;
};

// Three stretches of script, each ended by a narration line that waits for a click. Ambient slot n
// plays on channel 4 + n: slot 7 is 0xB0000 and slot 12 is 0x100000. SEPL uses slot 0 on channel
// 4.
TEST_F(SoundCommands, EffectsAmbientSlotsAndPitch) {
    ScenarioRunner runner(std::string(
        "SEPITCHD 3\nSEP se_bell\nSEPL se_rain\nSEPLAD 7 amb_wind\nSEPLAD 12 amb_sea\n\"one\"\n"
        "SEPLAD 13 amb_bad\nSEPLSAD 0\nSEPITCH 22050\nSEPITCHD 7\n\"two\"\n"
        "SEPLSAD 12\nSEPLS\nSEPLSADALL\nSEPITCHD 0\n\"three\"\n"));
    ASSERT_TRUE(runner.Loaded());
    runner.Start();
    // Without a sound device every load counts as found, so the first candidate plays.
    EXPECT_TRUE(Traced("load 0x30000 se_bell.eog 1"));
    EXPECT_TRUE(Traced("frequency 0x30000 50000"));
    EXPECT_TRUE(Traced("play 0x30000"));
    EXPECT_TRUE(Traced("loop 0x40000 0"));
    EXPECT_TRUE(Traced("load 0xB0000 amb_wind.eog 1"));
    EXPECT_TRUE(Traced("loop 0x100000 0"));
    EXPECT_STREQ(g_scenarioState.loopSounds[0], "se_rain");
    EXPECT_STREQ(g_scenarioState.loopSounds[7], "amb_wind");
    EXPECT_STREQ(g_scenarioState.loopSounds[12], "amb_sea");
    // The bell took the pitch of 50000 with it, so the loops that follow start without one.
    EXPECT_EQ(g_app.PendingPitch, -1);
    // Emptied so that the next stretch is judged on its own calls.
    trace.clear();

    runner.Click();
    // One box for starting slot 13, past the last slot, and one for SEPLSAD with slot 0, which is
    // stopped by SEPLS instead.
    const std::vector<std::string> expectedBoxes = {
        "SYSTEM: 環境音のパラメータが間違っています。\r\nどの場所かは、がんばって探してください。",
        "SYSTEM: 環境音の停止パラメータが間違っています。\r\nどの場所かは、がんばって探してください。",
    };
    EXPECT_EQ(boxes, expectedBoxes);
    // Nothing sounds or stops but the voice that a narration line ends.
    for (const std::string& line : trace) EXPECT_NE(line.find("0x10000"), std::string::npos) << line;
    EXPECT_EQ(g_app.PendingPitch, -1);  // SEPITCH 22050, then SEPITCHD 7: none

    runner.Click();
    EXPECT_EQ(g_scenarioState.loopSounds[12][0], 0);
    EXPECT_EQ(g_scenarioState.loopSounds[0][0], 0);
    EXPECT_EQ(g_scenarioState.loopSounds[7][0], 0);
    // Channels 5 to 16 are slots 1 to 12. SEPLSADALL stops them all, including those that never
    // played.
    for (int32_t channel = 5; channel <= 16; ++channel) {
        char line[40];
        std::snprintf(line, sizeof line, "stop 0x%X", static_cast<unsigned>(channel << 16));
        EXPECT_TRUE(Traced(line)) << line;
    }
    EXPECT_TRUE(Traced("volume 0x40000 -10000"));
    EXPECT_TRUE(Traced("stop 0x40000"));
    // No effect follows SEPITCHD 0, so its pitch is still waiting at the end.
    EXPECT_EQ(g_app.PendingPitch, 30000);
}

TEST_F(SoundCommands, WhileSkippingOneShotEffectsAreSkippedAndLoopsStillStart) {
    ScenarioRunner runner(std::string("\"skip\"\nSEP se_bell\nSEPL se_rain\n\"end\"\n"));
    ASSERT_TRUE(runner.Loaded());
    runner.Start();
    // With screen state 6 the script is skipping. A loop must start even then, as it goes on
    // sounding after the skipped lines.
    runner.SetScreenState(6);
    trace.clear();
    runner.Click();
    EXPECT_FALSE(Traced("play 0x30000"));
    EXPECT_TRUE(Traced("loop 0x40000 0"));
}

TEST_F(SoundCommands, MusicByTrackNumber) {
    ScenarioRunner runner(std::string("MP 4\n\"a\"\nMSF 800\nMS\n\"b\"\n"));
    ASSERT_TRUE(runner.Loaded());
    // The runner's folder exists only once the runner is built, and the track must be there before
    // Start plays it. Track 4 is looked up under the two-digit name 04.
    mkdir(runner.Folder().File("bgm").c_str(), 0755);
    WriteWholeFile(runner.Folder().File("bgm/04.wav"),
                   soundtest::Wave(2, 44100, 16, soundtest::Pcm16(soundtest::Sine(4410, 2, 44100, 440, 8000))));
    runner.Start();
    EXPECT_EQ(g_scenarioState.bgmTrack, 4);
    runner.Click();
    EXPECT_EQ(g_scenarioState.bgmTrack, 0);
    // Music plays on channel 0, so its number in the log is 0x0.
    EXPECT_TRUE(Traced("stop 0x0"));
}

}  // namespace
