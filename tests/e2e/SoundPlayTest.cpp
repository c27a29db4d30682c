// What the player hears, taken from a pull-mode sound device while the real program runs on
// the manual clock: a voiced line starts its voice at the level the settings give, F3/F4 change
// it at once, a click cuts it, and a new track waits for the old one's three-second fade.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "app/Application.h"
#include "app/Globals.h"
#include "app/SaveSlots.h"
#include "app/SystemSettings.h"
#include "engine/PngCodec.h"
#include "engine/Surface.h"
#include "message/MessageWindow.h"
#include "platform/AudioDevice.h"
#include "platform/Keys.h"
#include "platform/MessageBox.h"
#include "platform/TestInput.h"
#include "script/Script.h"
#include "sound/SoundFixtures.h"
#include "app/PassScheduler.h"
#include "sound/MusicStream.h"
#include "sound/SoundManager.h"
#include "support/GameDriver.h"
#include "support/TempFolder.h"
#include "support/TestDisplay.h"
#include "support/TestPictures.h"

namespace {

constexpr int kNewGameX = 100;
constexpr int kNewGameY = 212 + 15;
constexpr int kTextX = 400;
constexpr int kTextY = 540;
constexpr uint32_t kTitleUp = 8500;
constexpr int32_t kVoiceHandle = 0x10000;

void WriteTone(const std::string& path, int rate, int channels, double hz, double seconds, double amplitude) {
    const uint32_t frames = static_cast<uint32_t>(rate * seconds);
    WriteWholeFile(path, soundtest::Wave(channels, rate, 16,
                                         soundtest::Pcm16(soundtest::Sine(frames, channels, rate, hz, amplitude))));
}

// The loudest sample of the next `ms` of the mix.
int Peak(uint32_t ms) {
    platform::AudioDevice* device = g_app.soundManager.Device();
    if (device == nullptr) return -1;
    const int32_t frames = static_cast<int32_t>(44100 * ms / 1000);
    std::vector<int16_t> out(static_cast<size_t>(frames) * 2);
    device->Mix(out.data(), frames);
    int peak = 0;
    for (int16_t s : out) peak = std::max(peak, std::abs(static_cast<int>(s)));
    return peak;
}

double Gain(int32_t attenuation) { return std::pow(10.0, attenuation / 2000.0); }

class SoundPlay : public ::testing::Test {
protected:
    void SetUp() override {
        mkdir((driver.Folder() + "/cg").c_str(), 0755);
        mkdir((driver.Folder() + "/voice").c_str(), 0755);
        mkdir((driver.Folder() + "/bgm").c_str(), 0755);
        WritePicture(driver.Folder(), "plogo", 800, 600, 0x00A030A0);
        WritePicture(driver.Folder(), "pwarn", 800, 600, 0x0020C020);
        WritePicture(driver.Folder(), "p_menu", 800, 870, 0x00506050);
        WritePicture(driver.Folder(), "p_MsgBox20", 500, 530, 0x00FFFFFF);
        platform::SetMessageBoxHook([](const char*, const char*, uint32_t) { return platform::IDYES; });
        SoundManager::pullModeForTests = true;
        SoundManager::trace = &trace;
    }
    void TearDown() override {
        driver.Shutdown();
        SoundManager::pullModeForTests = false;
        SoundManager::trace = nullptr;
        platform::SetMessageBoxHook(nullptr);
    }
    void Start(const std::string& source) {
        g_script.headerMode = 0;
        std::ofstream(driver.Folder() + "/velmo_sce.txt", std::ios::binary) << "$ start\r\n" << source;
        ASSERT_EQ(driver.Start("3"), 1);
        ASSERT_NE(g_app.soundManager.Device(), nullptr);
        SystemData& data = g_systemSettings.data;
        data.textSpeed = 20;
        std::memset(data.readMarks, 0, sizeof data.readMarks);
        VolumeSettings& v = data.volumes;
        v.masterLevel = 50;
        v.masterMute = 0;
        v.voiceLevel = 80;
        v.voiceMute = 0;
        v.musicLevel = 100;
        v.musicMute = 0;
    }
    void ClickAt(uint32_t at, int x, int y) {
        driver.MoveThenClick(at, x, y);
    }
    GameDriver driver;
    std::vector<std::string> trace;
};

}  // namespace

TEST_F(SoundPlay, AVoicedLineIsHeardAtItsLevelUntilAClickCutsIt) {
    WriteTone(driver.Folder() + "/voice/w000001a.wav", 22050, 1, 440.0, 3.0, 10000.0);
    Start("\"始まりの行。\"\r\nw000001aミナ「声の行です。」\r\n\"声のない行。\"\r\n");
    ClickAt(kTitleUp, kNewGameX, kNewGameY);
    driver.At(kTitleUp + 300, [] { EXPECT_EQ(Peak(100), 0); });
    ClickAt(kTitleUp + 400, kTextX, kTextY);
    driver.At(kTitleUp + 460, [] {
        EXPECT_EQ(g_app.soundManager.IsPlaying(kVoiceHandle), 1);
        // Master 50 and voice 80: (40 - 100) × 50 = -3,000 hundredths of a decibel.
        EXPECT_EQ(g_app.soundManager.GetVolume(kVoiceHandle), -3000);
        EXPECT_NEAR(Peak(200), 10000.0 * Gain(-3000), 10000.0 * Gain(-3000) * 0.12);
    });
    // F4 raises the voice level at once: 81 × 50 / 100 = 40 still; twice more gives 41.
    driver.Key(kTitleUp + 500, platform::VK_F4);
    driver.Key(kTitleUp + 520, platform::VK_F4);
    driver.At(kTitleUp + 600, [] {
        EXPECT_EQ(g_systemSettings.data.volumes.voiceLevel, 82);
        EXPECT_EQ(g_app.soundManager.GetVolume(kVoiceHandle), -2950);
        EXPECT_NEAR(Peak(200), 10000.0 * Gain(-2950), 10000.0 * Gain(-2950) * 0.12);
    });
    ClickAt(kTitleUp + 1200, kTextX, kTextY);
    driver.At(kTitleUp + 1260, [] {
        EXPECT_EQ(g_app.soundManager.IsPlaying(kVoiceHandle), 0);
        EXPECT_EQ(Peak(100), 0);
    });
    driver.RunUntil(kTitleUp + 1300);
    bool played = false;
    for (const std::string& line : trace) played = played || line == "play 0x10000";
    EXPECT_TRUE(played);
}

TEST_F(SoundPlay, TheNextTrackStartsAfterTheOldOneHasFadedOverThreeSeconds) {
    WriteTone(driver.Folder() + "/bgm/01.wav", 44100, 2, 441.0, 2.0, 8000.0);
    WriteTone(driver.Folder() + "/bgm/02.wav", 44100, 2, 882.0, 2.0, 8000.0);
    Start("MP 1\r\n\"一曲目。\"\r\nMP 2\r\n\"二曲目。\"\r\n");
    ClickAt(kTitleUp, kNewGameX, kNewGameY);
    uint32_t asked = 0;
    driver.At(kTitleUp + 300, [] {
        EXPECT_EQ(g_scenarioState.bgmTrack, 1);
        EXPECT_NEAR(Peak(60), 8000.0 * Gain(-2500), 8000.0 * Gain(-2500) * 0.12);
    });
    ClickAt(kTitleUp + 400, kTextX, kTextY);
    driver.At(kTitleUp + 460, [&asked] {
        asked = GameDriver::Now();
        EXPECT_EQ(g_app.queuedTrack, 2);
    });
    // Keep the ring's cursor moving, as a device would.
    for (uint32_t t = kTitleUp + 500; t < kTitleUp + 4000; t += 60) driver.At(t, [] { Peak(60); });
    driver.At(kTitleUp + 460 + 1500, [] {
        // Halfway (about 45 degrees) along the cosine from its level to the bottom.
        const int32_t volume = g_app.soundManager.GetVolume(g_app.musicHandle);
        EXPECT_LE(volume, MusicFadeVolume(MusicStream::kFadeOut, 40, -2500));
        EXPECT_GE(volume, MusicFadeVolume(MusicStream::kFadeOut, 48, -2500));
        EXPECT_EQ(g_scenarioState.bgmTrack, 1);
    });
    driver.At(kTitleUp + 460 + 2900, [] { EXPECT_EQ(g_scenarioState.bgmTrack, 1); });
    driver.At(kTitleUp + 460 + 3300, [] {
        EXPECT_EQ(g_scenarioState.bgmTrack, 2);
        EXPECT_EQ(g_app.queuedTrack, -1);
        EXPECT_EQ(g_app.soundManager.GetVolume(g_app.musicHandle), -2500);
    });
    driver.RunUntil(kTitleUp + 4000);
    EXPECT_GT(asked, 0u);
}

// Ambient slots 1 and 2 drop to ambient level 2 while a voice plays and come back after it.
TEST_F(SoundPlay, AmbientSoundsDuckUnderAVoice) {
    WriteTone(driver.Folder() + "/voice/w000001a.wav", 22050, 1, 440.0, 1.0, 10000.0);
    WriteTone(driver.Folder() + "/voice/amb_a.wav", 22050, 1, 300.0, 2.0, 5000.0);
    Start("SEPLAD 1 amb_a\r\n\"風の音。\"\r\nw000001aミナ「声の行です。」\r\n\"静か。\"\r\n");
    VolumeSettings& v = g_systemSettings.data.volumes;
    v.masterLevel = 100;
    v.ambientLevel[0] = 90;
    v.ambientLevel[2] = 60;
    v.ambientMute[2] = 0;
    ClickAt(kTitleUp, kNewGameX, kNewGameY);
    driver.At(kTitleUp + 300, [] { EXPECT_EQ(g_app.soundManager.GetVolume(0x50000), -500); });
    ClickAt(kTitleUp + 400, kTextX, kTextY);
    driver.At(kTitleUp + 500, [] {
        EXPECT_EQ(g_app.soundManager.IsPlaying(kVoiceHandle), 1);
        EXPECT_EQ(g_app.soundManager.GetVolume(0x50000), -2000);
    });
    // Let the voice play out.
    driver.At(kTitleUp + 600, [] { Peak(1200); });
    driver.At(kTitleUp + 700, [] {
        EXPECT_EQ(g_app.soundManager.IsPlaying(kVoiceHandle), 0);
        EXPECT_EQ(g_app.soundManager.GetVolume(0x50000), -500);
        EXPECT_STREQ(g_scenarioState.loopSounds[1], "amb_a");
    });
    driver.RunUntil(kTitleUp + 800);
}

// In auto mode the next line waits for the voice to end, however long the voice is.
TEST_F(SoundPlay, AutoModeWaitsForTheVoice) {
    WriteTone(driver.Folder() + "/voice/w000001a.wav", 22050, 1, 440.0, 3.0, 10000.0);
    Start("w000001aミナ「声。」\r\n\"次の行。\"\r\n");
    g_systemSettings.data.autoSpeed = 10;  // 400 ms
    ClickAt(kTitleUp, kNewGameX, kNewGameY);
    driver.Key(kTitleUp + 300, 'A');
    driver.At(kTitleUp + 1500, [] {
        EXPECT_EQ(g_app.soundManager.IsPlaying(kVoiceHandle), 1);
        EXPECT_STREQ(g_messageWindow.logText[0], "「声。」");
        Peak(3100);  // the voice plays out
    });
    driver.At(kTitleUp + 2100, [] { EXPECT_STREQ(g_messageWindow.logText[0], "次の行。"); });
    driver.RunUntil(kTitleUp + 2200);
}

// The bar's replay key and the backlog's voice button play the line's voice again on the voice
// channel.
TEST_F(SoundPlay, TheVoiceIsPlayedAgainFromTheBarAndTheBacklog) {
    WriteTone(driver.Folder() + "/voice/w000001a.wav", 22050, 1, 440.0, 0.5, 10000.0);
    Start("w000001aミナ「声の行です。」\r\n\"次の行。\"\r\n");
    ClickAt(kTitleUp, kNewGameX, kNewGameY);
    driver.At(kTitleUp + 300, [] { Peak(700); });
    driver.At(kTitleUp + 400, [] { EXPECT_EQ(g_app.soundManager.IsPlaying(kVoiceHandle), 0); });
    driver.Key(kTitleUp + 500, 'R');
    driver.At(kTitleUp + 600, [] {
        EXPECT_EQ(g_app.soundManager.IsPlaying(kVoiceHandle), 1);
        Peak(700);
    });
    driver.Key(kTitleUp + 700, platform::VK_UP);
    // The newest entry's voice button, bottom row of the log page.
    ClickAt(kTitleUp + 1500, 168, 408);
    driver.At(kTitleUp + 1600, [] { EXPECT_EQ(g_app.soundManager.IsPlaying(kVoiceHandle), 1); });
    driver.RunUntil(kTitleUp + 1700);
    int plays = 0;
    for (const std::string& line : trace) plays += line == "play 0x10000" ? 1 : 0;
    EXPECT_EQ(plays, 3);
}

// Back to the title from the script: the story's music is faded out on the way.
TEST_F(SoundPlay, TheScriptsWayBackToTheTitleFadesTheMusic) {
    WriteTone(driver.Folder() + "/bgm/01.wav", 22050, 2, 330.0, 5.0, 8000.0);
    Start("MP 1\r\n\"曲の行。\"\r\nProgram 0 0\r\n");
    ClickAt(kTitleUp, kNewGameX, kNewGameY);
    driver.At(kTitleUp + 300, [this] {
        EXPECT_EQ(g_scenarioState.bgmTrack, 1);
        trace.clear();
    });
    ClickAt(kTitleUp + 400, kTextX, kTextY);
    driver.At(kTitleUp + 600, [this] {
        EXPECT_EQ(g_app.currentScreen, kScreenTitle);
        bool faded = false;
        for (const std::string& line : trace) faded = faded || (line.rfind("fade ", 0) == 0 && line.find(" 3") != std::string::npos);
        EXPECT_TRUE(faded);
    });
    driver.RunUntil(kTitleUp + 700);
}

// Music that plays on keeps an idle click wait asleep: its ticks refill the stream without a
// pass. Only the music ending wakes the loop, so that the screens learn of it at once.
TEST_F(SoundPlay, MusicTicksKeepAnIdleClickWaitAsleepUntilTheMusicEnds) {
    WriteTone(driver.Folder() + "/bgm/01.wav", 44100, 2, 441.0, 10.0, 8000.0);
    Start("MP 1\r\n\"一行目。\"\r\nMSF 1\r\n\"二行目。\"\r\n");
    ClickAt(kTitleUp, kNewGameX, kNewGameY);
    uint64_t passes = 0;
    uint64_t skipped = 0;
    driver.At(kTitleUp + 1000, [&] {
        EXPECT_TRUE(g_passScheduler.Sleeping());
        passes = g_passScheduler.Passes();
        skipped = g_passScheduler.SkippedPasses();
    });
    driver.At(kTitleUp + 3000, [&] {
        EXPECT_EQ(g_app.soundManager.IsPlaying(g_app.musicHandle), 1);
        EXPECT_GE(g_passScheduler.SkippedPasses() - skipped, 25u);  // a tick every 60 ms
        EXPECT_LE(g_passScheduler.Passes() - passes, 12u);         // the wake-ups of this check and the 1 s sleeps
    });
    ClickAt(kTitleUp + 3100, kTextX, kTextY);  // the music fades over a second
    driver.At(kTitleUp + 3300, [] { EXPECT_EQ(g_scenarioState.bgmTrack, 1); });
    driver.At(kTitleUp + 4300, [] {
        EXPECT_EQ(g_app.soundManager.IsPlaying(g_app.musicHandle), 0);
        EXPECT_EQ(g_scenarioState.bgmTrack, 0);
    });
    driver.RunUntil(kTitleUp + 4700);
}

// A line shown whole at once: its speaker's mouth moves while her voice plays and is closed once
// the voice has ended.
TEST_F(SoundPlay, TheSpeakersMouthMovesWhileHerVoicePlaysAndClosesWhenItEnds) {
    WriteTone(driver.Folder() + "/voice/w000001a.wav", 22050, 1, 440.0, 1.0, 10000.0);
    // CHL: white (an opaque mask on its right half), the open mouth red at (0, 280), 8x4, over
    // the picture's (40, 60); at position 2 the picture stands at (350, 300).
    WritePicture(driver.Folder(), "CHL", 200, 300, [](PixelSurface* picture) {
        picture->Fill(0x00FFFFFF, nullptr);
        const Rect mouth = {0, 280, 8, 284};
        picture->Fill(0x000000FF, &mouth);
    });
    std::ofstream(driver.Folder() + "/velmo_define.txt", std::ios::binary)
        << "SetKutiGroup 0 ミナ\r\nSetKutiAnime CHL 0 280 8 4 40 40\r\n";
    Start("CMA 2 CHL\r\nEF 0\r\nAnimeKutiOn\r\nw000001aミナ「声。」\r\n\"次の行。\"\r\n");
    g_systemSettings.data.textSpeed = 1;
    ClickAt(kTitleUp, kNewGameX, kNewGameY);
    auto mouthOpen = [] {
        auto* pixels = static_cast<const uint32_t*>(g_app.backSurface->Lock());
        const uint32_t v = pixels[361 * g_app.backSurface->Pitch() + 392] & 0x00FFFFFF;
        g_app.backSurface->Unlock();
        return (v >> 16 & 0xFF) >= 0xB0 && (v >> 8 & 0xFF) < 0x20;
    };
    int opened = 0, closed = 0, openAfter = 0;
    // The voice plays as the mix is pulled: 100 ms of it between two looks.
    for (uint32_t t = 300; t < 1300; t += 100) {
        driver.At(kTitleUp + t, [&] {
            ASSERT_EQ(g_messageWindow.revealCursor, nullptr);
            (mouthOpen() ? opened : closed) += 1;
            Peak(100);
        });
    }
    for (uint32_t t = 1400; t < 1800; t += 100) {
        driver.At(kTitleUp + t, [&] {
            EXPECT_EQ(g_app.soundManager.IsPlaying(kVoiceHandle), 0);
            openAfter += mouthOpen() ? 1 : 0;
        });
    }
    driver.RunUntil(kTitleUp + 1900);
    EXPECT_GE(opened, 3);
    EXPECT_GE(closed, 3);
    EXPECT_EQ(openAfter, 0);
}
