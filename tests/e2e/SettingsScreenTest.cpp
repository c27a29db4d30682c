// The settings page as a player uses it: opened from the title, options clicked, sliders
// dragged, the font list scrolled, the questions answered; what lands in the settings file.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/Application.h"
#include "app/Globals.h"
#include "app/SaveSlots.h"
#include "app/SystemSettings.h"
#include "message/FontFamilyTable.h"
#include "platform/Keys.h"
#include "platform/MessageBox.h"
#include "platform/TestInput.h"
#include "screens/ConfigScreen.h"
#include "support/GameDriver.h"
#include "support/SettingsRecord.h"
#include "support/TempFolder.h"

namespace {

constexpr uint32_t kTitleUp = 8500;
// Title items start at y 212 and stand 36 apart, so item 5 begins at 392 and the added 15 puts the
// click inside its row, at 407.
constexpr int kSettingsItemY = 212 + 36 * 5 + 15;
// The page is up once its cross-fade has played.
constexpr uint32_t kPageSettle = 1500;

// The cast is unchecked and relies on this slot holding the configuration page. The object can be
// read while another screen is current, as the game test below does.
ConfigScreen* Settings() { return static_cast<ConfigScreen*>(g_app.GetScreen(kScreenConfig)); }

// The demo's pictures in a fresh game folder; boxes are counted, not shown.
class SettingsScreen : public ::testing::Test {
protected:
    void SetUp() override {
        // The settings are a global shared by the tests in this process, so values set by an
        // earlier test would otherwise carry into this one.
        g_systemSettings.data = SystemSettings().data;
        std::filesystem::copy(VELMO_SOURCE_DIR "/demo/cg", driver.Folder() + "/cg",
                              std::filesystem::copy_options::recursive);
        platform::SetMessageBoxHook([this](const char*, const char*, uint32_t type) {
            ++boxes;
            // As in Win32, the low four bits of the type carry the button set and higher bits the
            // icon, so a yes/no question with an icon, 0x24, still matches as 4 and gets a yes.
            return (type & 0xF) == platform::MB_YESNO ? platform::IDYES : platform::IDOK;
        });
        ASSERT_EQ(driver.Start(""), 1);
        driver.Click(kTitleUp, 100, kSettingsItemY);
    }
    void TearDown() override {
        // Shutdown comes first, so a box raised while the program closes still goes to the hook.
        // The hook captures this fixture and has to be removed before the fixture is destroyed.
        driver.Shutdown();
        platform::SetMessageBoxHook(nullptr);
    }
    GameDriver driver;
    int boxes = 0;
};

}  // namespace

TEST(SettingsSliders, SpeedLawAndListWrap) {
    struct Case {
        int32_t v, text, autoSpeed;
    };
    // The numbers fit 200 × (256 − v) / 256 for text and 50 × (256 − v) / 256 for auto, rounded
    // down but at least 1: v = 1 gives 199.2 and 49.8, so 199 and 49, while v = 255 would give 0
    // and becomes 1.
    for (const Case& c : {Case{0, 200, 50}, Case{128, 100, 25}, Case{255, 1, 1}, Case{256, 1, 1}, Case{1, 199, 49}}) {
        EXPECT_EQ(ConfigScreen::TextSpeedAt(c.v), c.text) << c.v;
        EXPECT_EQ(ConfigScreen::AutoSpeedAt(c.v), c.autoSpeed) << c.v;
    }
    struct Wrap {
        int32_t offset, count, wrapped;
    };
    // Negative offsets must come back into 0..count − 1, which a bare % does not do in C++: −3 %
    // 30 is −3, not 27. −65 needs three counts added to reach 25, and a count of 0 gives 0 instead
    // of a division by zero.
    for (const Wrap& w : {Wrap{2 - 5, 30, 27}, Wrap{31, 30, 1}, Wrap{-65, 30, 25}, Wrap{7, 0, 0}, Wrap{-3, 1, 0}}) {
        EXPECT_EQ(ConfigScreen::WrapListOffset(w.offset, w.count), w.wrapped) << w.offset << " " << w.count;
    }
}

TEST_F(SettingsScreen, ClicksAndDragsLandInTheSettingsFileWhenThePageIsLeft) {
    const uint32_t up = kTitleUp + kPageSettle;
    driver.Click(up, 278, 227);                    // transitions off
    driver.Click(up + 200, 278, 336);              // skipping stops at unread text
    driver.Drag(up + 400, 500, 160, 760, 160);     // text speed to the right end
    driver.Click(up + 700, 459 + 200, 398);        // opacity: x − 459
    std::string path = driver.Folder() + "/velmo_system.dat";
    driver.RunUntil(up + 900);
    ASSERT_EQ(g_app.currentScreen, kScreenConfig);
    EXPECT_EQ(g_systemSettings.data.effectMode, 2);
    EXPECT_EQ(g_systemSettings.data.textSpeed, 1);
    EXPECT_EQ(g_systemSettings.data.windowOpacity, 200);
    driver.Click(up + 1000, 700, 30);  // return: the page is written as it is left
    driver.RunUntil(up + 1300);
    EXPECT_EQ(g_app.currentScreen, kScreenTitle);
    std::vector<unsigned char> record = Unwrap(path);
    // Fatal, because the indexing below would read past the end of a shorter record.
    ASSERT_EQ(record.size(), 59300u);
    // The offsets belong to the saved layout: effect mode and the unread switch take a byte each,
    // text speed four bytes at 0x8C. Moving a saved field shows up here even when the values in
    // memory are right.
    EXPECT_EQ(record[0x21], 2);
    EXPECT_EQ(record[0x22], 0);
    EXPECT_EQ(Int32At(record, 0x8C), 1);
    EXPECT_EQ(record[0xA8], 200);
    EXPECT_EQ(boxes, 0);
}

namespace {

// The three sliders of page 1: their rows and their values as plain numbers.
struct Page1Slider {
    const char* name;
    int y;  // the middle of the bar
    int32_t SystemData::*speed;  // null for the opacity
};
const Page1Slider kTextSpeed = {"text speed", 151 + 9, &SystemData::textSpeed};
const Page1Slider kAutoSpeed = {"auto speed", 196 + 9, &SystemData::autoSpeed};
const Page1Slider kOpacity = {"opacity", 389 + 9, nullptr};

int SliderValue(const Page1Slider& s) {
    SystemData& d = g_systemSettings.data;
    return s.speed != nullptr ? d.*s.speed : d.windowOpacity;
}
void SetSliderValue(const Page1Slider& s, int value) {
    SystemData& d = g_systemSettings.data;
    if (s.speed != nullptr) {
        d.*s.speed = value;
    } else {
        d.windowOpacity = static_cast<uint8_t>(value);
    }
}

}  // namespace

// Left slows the text (a larger speed value) and clears the box; each stops at its end.
TEST_F(SettingsScreen, ArrowKeysStepTheSliderUnderThePointerAndStopAtItsEnds) {
    struct Case {
        const Page1Slider& slider;
        int from;
        uint32_t key;
        int expected;
    };
    const Case cases[] = {
        {kTextSpeed, 200, platform::VK_LEFT, 200}, {kTextSpeed, 200, platform::VK_RIGHT, 199},
        {kTextSpeed, 1, platform::VK_RIGHT, 1},    {kTextSpeed, 1, platform::VK_LEFT, 2},
        {kAutoSpeed, 50, platform::VK_LEFT, 50},   {kAutoSpeed, 50, platform::VK_RIGHT, 49},
        {kAutoSpeed, 1, platform::VK_RIGHT, 1},    {kAutoSpeed, 1, platform::VK_LEFT, 2},
        {kOpacity, 0, platform::VK_LEFT, 0},       {kOpacity, 0, platform::VK_RIGHT, 1},
        {kOpacity, 255, platform::VK_RIGHT, 255},  {kOpacity, 255, platform::VK_LEFT, 254},
    };
    uint32_t t = kTitleUp + kPageSettle;
    driver.RunUntil(t);
    ASSERT_EQ(Settings()->state, ConfigScreen::kStatePage1);
    int i = 0;
    for (const Case& c : cases) {
        const int x = 480 + 10 * (i++ % 2);  // a move each time, so that the pointer hovers anew
        driver.At(t, [&c, x] {
            SetSliderValue(c.slider, c.from);
            platform::InjectMouseMove(GameDriver::Window(), x, c.slider.y, false);
        });
        driver.Key(t + 50, c.key);
        driver.Key(t + 150, c.key);  // a second step at the end changes nothing either
        driver.RunUntil(t + 250);
        const int again = c.expected == c.from ? c.expected : c.expected + (c.expected - c.from);
        EXPECT_EQ(SliderValue(c.slider), again)
            << c.slider.name << " from " << c.from << (c.key == platform::VK_LEFT ? " left" : " right");
        t += 300;
    }
    EXPECT_EQ(Settings()->state, ConfigScreen::kStatePage1);
}

TEST_F(SettingsScreen, DraggingPastEitherEndOfASliderGivesTheEndsValue) {
    struct Case {
        const Page1Slider& slider;
        int toX;
        int expected;
    };
    const Case cases[] = {
        {kTextSpeed, 10, 200}, {kTextSpeed, 790, 1}, {kAutoSpeed, 10, 50},
        {kAutoSpeed, 790, 1},  {kOpacity, 10, 0},    {kOpacity, 790, 255},
    };
    uint32_t t = kTitleUp + kPageSettle;
    driver.RunUntil(t);
    for (const Case& c : cases) {
        driver.At(t, [&c] { SetSliderValue(c.slider, c.slider.speed != nullptr ? 10 : 100); });
        // Pressed near the far end: the drag's first move, still on the bar, starts the drag, and
        // its later ones go past the end.
        driver.Drag(t + 50, c.toX < 400 ? 705 : 470, c.slider.y, c.toX, c.slider.y);
        driver.RunUntil(t + 300);
        EXPECT_EQ(SliderValue(c.slider), c.expected) << c.slider.name << " to " << c.toX;
        t += 350;
    }
}

TEST_F(SettingsScreen, ClicksOnTheLastPixelsOfABarGiveItsEndsAndBesideItNothing) {
    struct Case {
        const Page1Slider& slider;
        int x;
        int expected;
    };
    const Case cases[] = {
        {kTextSpeed, 459, 200}, {kTextSpeed, 714, 1}, {kTextSpeed, 715, 10},
        {kAutoSpeed, 459, 50},  {kAutoSpeed, 714, 1}, {kAutoSpeed, 458, 10},
        {kOpacity, 459, 0},     {kOpacity, 714, 255}, {kOpacity, 715, 100},
    };
    uint32_t t = kTitleUp + kPageSettle;
    driver.RunUntil(t);
    for (const Case& c : cases) {
        driver.At(t, [&c] { SetSliderValue(c.slider, c.slider.speed != nullptr ? 10 : 100); });
        driver.Click(t + 50, c.x, c.slider.y);
        driver.RunUntil(t + 200);
        EXPECT_EQ(SliderValue(c.slider), c.expected) << c.slider.name << " at " << c.x;
        t += 250;
    }
}

TEST_F(SettingsScreen, FontListScrollsAndAChosenFamilyBecomesTheFace) {
    const uint32_t up = kTitleUp + kPageSettle;
    driver.RunUntil(up);
    ASSERT_EQ(g_app.currentScreen, kScreenConfig);
    // The expected positions are remainders by this count, so an empty table has to stop the test
    // here.
    ASSERT_GT(g_fontFamilies.count, 0);
    const int32_t first = Settings()->listOffset;
    driver.Key(up + 50, platform::VK_NEXT);
    driver.RunUntil(up + 200);
    EXPECT_EQ(Settings()->listOffset, ConfigScreen::WrapListOffset(first + 5, g_fontFamilies.count));
    driver.Wheel(up + 250, 1);  // forward: one family up
    driver.RunUntil(up + 400);
    // Five down and one up leave four from the start. Wrapping the total once gives the same place
    // as wrapping after each move.
    const int32_t offset = ConfigScreen::WrapListOffset(first + 4, g_fontFamilies.count);
    EXPECT_EQ(Settings()->listOffset, offset);
    driver.Click(up + 500, 600, 274 + 16 * 2 + 8);  // the third row
    driver.RunUntil(up + 700);
    // The row is added to the scroll position and the sum can pass the end: offset 29 of 30 plus 2
    // is family 1.
    const String& family = g_fontFamilies.names[(offset + 2) % g_fontFamilies.count];
    EXPECT_STREQ(g_systemSettings.data.fontFace, family.CStr());
}

TEST_F(SettingsScreen, DeleteAllClearsFlagsMarksAndSlotsButKeepsTheOptions) {
    const uint32_t up = kTitleUp + kPageSettle;
    driver.RunUntil(up);
    g_systemSettings.data.globalFlags[5] = 7;
    g_systemSettings.data.cgSeen[3] = 1;
    g_systemSettings.data.readMarks[10] = 1;
    // Flags, marks and options share one data block, so the deletion has to clear parts of it;
    // this value stands for the part it must keep.
    g_systemSettings.data.textSpeed = 33;
    g_saveSlots.slots[4].used = 1;
    driver.Click(up + 50, 600, 30);              // delete all data
    driver.Click(up + 300, 304 + 45, 307 + 18);  // yes
    driver.RunUntil(up + 1800);
    EXPECT_EQ(g_systemSettings.data.globalFlags[5], 0);
    EXPECT_EQ(g_systemSettings.data.cgSeen[3], 0);
    EXPECT_EQ(g_systemSettings.data.readMarks[10], 0);
    EXPECT_EQ(g_saveSlots.slots[4].used, 0);
    EXPECT_EQ(g_systemSettings.data.textSpeed, 33);
    EXPECT_EQ(Settings()->state, ConfigScreen::kStatePage1);
    std::vector<unsigned char> record = Unwrap(driver.Folder() + "/velmo_system.dat");
    // Flags take four bytes each from 0xA74, so flag 5 lies 20 bytes in. The page is still open,
    // so the write made on leaving it plays no part here.
    EXPECT_EQ(Int32At(record, 0xA74 + 20), 0);
}

// The script has to be in the folder before the program starts, and the fixture starts it in
// SetUp, so this test does its own setup and cleanup.
TEST(SettingsFromTheGame, TheCAndVKeysOpenThePagesAndEscapeReturnsToTheLineWithItsSounds) {
    g_systemSettings.data = SystemSettings().data;
    GameDriver driver;
    for (const char* folder : {"cg", "voice"}) {
        std::filesystem::copy(std::string(VELMO_SOURCE_DIR "/demo/") + folder, driver.Folder() + "/" + folder,
                              std::filesystem::copy_options::recursive);
    }
    // Ambient slot 5 plays on the channel of the mixer's fifth sample: leaving must bring back
    // the game's sound there.
    std::ofstream(driver.Folder() + "/velmo_sce.txt", std::ios::binary)
        << "$ start\r\nCF BG001\r\nSEPLAD 5 amb_wind\r\n\"one line\"\r\nGoto start\r\n";
    platform::SetMessageBoxHook([](const char*, const char*, uint32_t) { return platform::IDOK; });
    ASSERT_EQ(driver.Start("3"), 1);
    driver.Click(kTitleUp, 100, 212 + 15);  // new game
    driver.Key(kTitleUp + 1500, 'C');
    driver.RunUntil(kTitleUp + 3000);
    EXPECT_EQ(g_app.currentScreen, kScreenConfig);
    driver.Key(kTitleUp + 3100, platform::VK_ESCAPE);
    driver.RunUntil(kTitleUp + 4500);
    EXPECT_EQ(g_app.currentScreen, kScreenGame);
    EXPECT_EQ(Settings()->returnScreen, kScreenGame);
    driver.Key(kTitleUp + 4600, 'V');
    driver.RunUntil(kTitleUp + 6000);
    EXPECT_EQ(Settings()->state, ConfigScreen::kStatePage2);
    driver.Key(kTitleUp + 6100, platform::VK_ESCAPE);
    driver.RunUntil(kTitleUp + 7500);
    EXPECT_EQ(g_app.currentScreen, kScreenGame);
    // The channel sits in the upper 16 bits of a handle: 9 << 16 is 0x90000, the channel that
    // ambient slot 5 shares with mixer row 9.
    EXPECT_EQ(g_app.soundManager.IsPlaying(9 << 16), 1);
    driver.Shutdown();
    platform::SetMessageBoxHook(nullptr);
}

namespace {

constexpr int kSoundItemY = 212 + 36 * 6 + 15;
// Row r's slider, mute and sample switches on the mixer page.
int SliderY(int r) { return 225 + 70 * (r % 5) + 9; }
int BarLeft(int r) { return r < 5 ? 99 : 481; }
// The remainder starts the right column at the top again: row 7 stands at 198 + 140 + 8 = 346,
// level with row 2.
int SwitchY(int r) { return 198 + 70 * (r % 5) + 8; }
int MuteX(int r) { return 243 + 382 * (r / 5) + 8; }
int SampleX(int r) { return 332 + 382 * (r / 5) + 8; }

// The mixer page opened from the title, with the demo's pictures and sounds.
class MixerPage : public ::testing::Test {
protected:
    void SetUp() override {
        g_systemSettings.data = SystemSettings().data;
        for (const char* folder : {"cg", "voice", "bgm"}) {
            std::filesystem::copy(std::string(VELMO_SOURCE_DIR "/demo/") + folder, driver.Folder() + "/" + folder,
                                  std::filesystem::copy_options::recursive);
        }
        platform::SetMessageBoxHook([](const char*, const char*, uint32_t) { return platform::IDOK; });
        ASSERT_EQ(driver.Start(""), 1);
        driver.Click(kTitleUp, 100, kSoundItemY);
        driver.RunUntil(kTitleUp + kPageSettle);
        // A fatal failure in SetUp skips the test body, so mixer positions are not clicked on some
        // other page.
        ASSERT_EQ(g_app.currentScreen, kScreenConfig);
        ASSERT_EQ(Settings()->state, ConfigScreen::kStatePage2);
    }
    void TearDown() override {
        driver.Shutdown();
        platform::SetMessageBoxHook(nullptr);
    }
    GameDriver driver;
    const uint32_t up = kTitleUp + kPageSettle;
};

}  // namespace

TEST_F(MixerPage, SlidersReachBothEndsAndAStoredPresetIsWrittenAndRecalled) {
    VolumeSettings& v = g_systemSettings.data.volumes;
    // The drag ends at x 20, well left of the bar's start at 99, so the level has to stop at 0
    // instead of going negative.
    driver.Drag(up, BarLeft(1) + 100, SliderY(1), 20, SliderY(1));         // music to the left end
    driver.Drag(up + 300, BarLeft(4) + 10, SliderY(4), 790, SliderY(4));   // effects to the right end
    driver.Drag(up + 600, BarLeft(7) + 10, SliderY(7), 790, SliderY(7));   // ambient group 3
    driver.RunUntil(up + 900);
    EXPECT_EQ(v.musicLevel, 0);
    EXPECT_EQ(v.effectLevel, 100);
    // Rows 5 to 9 map to ambient entries 0 to 4, so row 7 is index 2.
    EXPECT_EQ(v.ambientLevel[2], 100);
    driver.Click(up + 1000, 500, 556);  // store as the user preset: written at once
    driver.RunUntil(up + 1200);
    std::vector<unsigned char> stored = Unwrap(driver.Folder() + "/velmo_system.dat");
    ASSERT_EQ(stored.size(), 59300u);
    // The stored preset lies 0x32 bytes after the live levels checked at the end: music at 0x27
    // and 0x59, effects at 0x2D and 0x5F.
    EXPECT_EQ(stored[0x59], 0);    // the preset's music level
    EXPECT_EQ(stored[0x5F], 100);  // the preset's effect level
    driver.Click(up + 1300, 150, 556);  // preset 1
    driver.RunUntil(up + 1500);
    // Preset 1 has to move the music level, or the 0 found at the end could be left from the drag
    // and not recalled.
    EXPECT_NE(v.musicLevel, 0);
    driver.Click(up + 1600, 130 + 66 * 4 + 20, 556);  // preset 5: the stored one
    driver.Click(up + 1800, 700, 30);                 // return: the page is written as it is left
    driver.RunUntil(up + 3500);
    std::vector<unsigned char> left = Unwrap(driver.Folder() + "/velmo_system.dat");
    EXPECT_EQ(left[0x27], 0);
    EXPECT_EQ(left[0x2D], 100);
    EXPECT_EQ(left[0x59], 0);
    EXPECT_EQ(left[0x5F], 100);
}

TEST_F(MixerPage, EverySliderDraggedPastEitherEndGivesZeroOrAHundred) {
    VolumeSettings& v = g_systemSettings.data.volumes;
    const uint8_t* levels[ConfigScreen::kMixerRows] = {&v.masterLevel, &v.musicLevel,     &v.voiceLevel,
                                                       &v.voice2Level, &v.effectLevel,    &v.ambientLevel[0],
                                                       &v.ambientLevel[1], &v.ambientLevel[2], &v.ambientLevel[3],
                                                       &v.ambientLevel[4]};
    uint32_t t = up;
    for (int r = 0; r < ConfigScreen::kMixerRows; ++r) {
        for (int toX : {5, 795}) {
            // Pressed near the far end: the drag's first move, still on the bar, starts the drag,
            // and its later ones go past the end.
            const int fromX = toX < 400 ? BarLeft(r) + 246 : BarLeft(r) + 10;
            driver.Drag(t, fromX, SliderY(r), toX, SliderY(r));
            driver.RunUntil(t + 250);
            EXPECT_EQ(*levels[r], toX < 400 ? 0 : 100) << "row " << r << " to " << toX;
            t += 300;
        }
    }
}

TEST_F(MixerPage, MasterMuteSilencesTheSamplesAndUnmutingBringsBackThoseMarkedPlaying) {
    ConfigScreen* page = Settings();
    driver.Click(up, SampleX(2), SwitchY(2));   // the voice sample audible
    driver.Click(up + 200, SampleX(9), SwitchY(9));  // and the ninth
    driver.RunUntil(up + 400);
    EXPECT_EQ(page->playing[2], 1);
    EXPECT_EQ(page->playing[9], 1);
    EXPECT_GT(g_app.soundManager.GetVolume(0x90000), -9999);
    driver.Click(up + 500, 243 + 8, 198 + 8);  // master mute
    driver.RunUntil(up + 700);
    EXPECT_EQ(g_systemSettings.data.volumes.masterMute, 1);
    // Muting lowers the volume but must leave the playing marks alone, since unmuting goes by them
    // to bring samples back.
    EXPECT_EQ(g_app.soundManager.GetVolume(0x90000), -9999);
    driver.Click(up + 800, 332 + 8, 198 + 8);  // play-all does nothing while muted
    driver.RunUntil(up + 1000);
    EXPECT_EQ(page->playAll, 0);
    EXPECT_EQ(page->playing[5], 0);
    driver.Click(up + 1100, 243 + 8, 198 + 8);  // unmute
    driver.RunUntil(up + 1300);
    EXPECT_EQ(g_systemSettings.data.volumes.masterMute, 0);
    EXPECT_GT(g_app.soundManager.GetVolume(0x90000), -9999);
    EXPECT_EQ(g_app.soundManager.GetVolume(0x50000), -9999);  // not marked playing: still silent
    driver.Click(up + 1400, MuteX(9), SwitchY(9));  // the ninth row's own mute
    driver.RunUntil(up + 1600);
    EXPECT_EQ(g_systemSettings.data.volumes.ambientMute[4], 1);
    EXPECT_EQ(g_app.soundManager.GetVolume(0x90000), -9999);
    driver.Click(up + 1700, 600, 556);  // reset: every sample silent, no playing mark
    driver.RunUntil(up + 1900);
    for (int r = 1; r < ConfigScreen::kMixerRows; ++r) EXPECT_EQ(page->playing[r], 0) << r;
    // The page keeps its own copy of the mutes, which must agree with the settings whatever value
    // the reset gives them.
    EXPECT_EQ(page->rowMute[9], g_systemSettings.data.volumes.ambientMute[4]);
}
