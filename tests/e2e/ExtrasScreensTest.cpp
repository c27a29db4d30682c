// The title menu's music room and series page and the story's ending, played through the real
// program on the manual clock: the music room's buttons start their tracks, the series page's
// panels, product pages and web button, and the ending's picture at its times and its way back
// to the title.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "app/Application.h"
#include "app/Globals.h"
#include "app/InputManager.h"
#include "app/SaveSlots.h"
#include "app/SystemSettings.h"
#include "engine/PngCodec.h"
#include "engine/Surface.h"
#include "platform/AudioDevice.h"
#include "platform/Clock.h"
#include "effects/EffectPlayer.h"
#include "platform/Keys.h"
#include "platform/MessageBox.h"
#include "platform/TestInput.h"
#include "screens/EndingScreen.h"
#include "screens/MusicRoomScreen.h"
#include "screens/SeriesScreen.h"
#include "screens/TitleScreen.h"
#include "script/Script.h"
#include "sound/SoundFixtures.h"
#include "sound/SoundManager.h"
#include "support/BackPixel.h"
#include "support/GameDriver.h"
#include "support/StandInOpener.h"
#include "support/TempFolder.h"
#include "support/TestDisplay.h"
#include "support/TestPictures.h"

namespace {

constexpr uint32_t kTitleUp = 8500;
constexpr int kMenuX = 100;
int MenuY(int item) { return 212 + 36 * item + 15; }
constexpr int kTextX = 400, kTextY = 540;

// Red equal to blue, so that the colour order of Fill and of the pixels read back is moot.
uint32_t Colour(int k) {
    return 0x00200020u * static_cast<uint32_t>(1 + k % 7) | static_cast<uint32_t>((0x10 + 7 * k) % 256) << 8;
}


void FillRect(PixelSurface* s, int left, int top, int right, int bottom, uint32_t colour) {
    const Rect r = {left, top, right, bottom};
    s->Fill(colour, &r);
}

void WriteFlat(const std::string& folder, const std::string& name, int width, int height, uint32_t colour) {
    WritePicture(folder, name, width, height, [colour](PixelSurface* s) { s->Fill(colour, nullptr); });
}

// A full mask blends at 255/256: within a step of rounding.
bool Near(uint32_t a, uint32_t b) {
    for (int shift = 0; shift < 24; shift += 8) {
        const int d = static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF);
        if (d < -1 || d > 1) return false;
    }
    return true;
}

uint32_t Darkened(uint32_t colour) {
    uint32_t out = 0;
    for (int shift = 0; shift < 24; shift += 8) out |= (((colour >> shift) & 0xFF) * 0xAA >> 8) << shift;
    return out;
}

MusicRoomScreen* MusicRoom() { return static_cast<MusicRoomScreen*>(g_app.GetScreen(kScreenMusicRoom)); }
SeriesScreen* Series() { return static_cast<SeriesScreen*>(g_app.GetScreen(kScreenSeries)); }
EndingScreen* Ending() { return static_cast<EndingScreen*>(g_app.GetScreen(kScreenEnding)); }
TitleScreen* Title() { return static_cast<TitleScreen*>(g_app.GetScreen(kScreenTitle)); }

class ExtrasScreens : public ::testing::Test {
protected:
    void SetUp() override {
        const std::string& folder = driver.Folder();
        for (const char* sub : {"/cg", "/bgm", "/voice"}) mkdir((folder + sub).c_str(), 0755);
        WriteFlat(folder, "plogo", 800, 600, 0x00400040);
        WriteFlat(folder, "pwarn", 800, 600, 0x00200020);
        WriteFlat(folder, "p_menu", 800, 870, 0x00506050);
        WriteFlat(folder, "p_MsgBox20", 500, 530, 0x00FFFFFF);
        platform::SetMessageBoxHook([](const char*, const char*, uint32_t) { return platform::IDOK; });
        SoundManager::pullModeForTests = true;
        SoundManager::trace = &trace;
    }
    void TearDown() override {
        driver.Shutdown();
        SoundManager::pullModeForTests = false;
        SoundManager::trace = nullptr;
        platform::SetMessageBoxHook(nullptr);
    }
    void Start(const std::string& scenario, const std::string& define = std::string()) {
        g_systemSettings.data = SystemSettings().data;
        std::ofstream(driver.Folder() + "/velmo_sce.txt", std::ios::binary) << "$ start\r\n" << scenario;
        if (!define.empty()) std::ofstream(driver.Folder() + "/velmo_define.txt", std::ios::binary) << define;
        ASSERT_EQ(driver.Start("3"), 1);
        SystemData& data = g_systemSettings.data;
        data.textSpeed = 1;
        data.volumes.masterLevel = 100;
        data.volumes.musicLevel = 100;
        data.volumes.masterMute = data.volumes.musicMute = 0;
    }
    void MoveTo(uint32_t at, int x, int y) {
        driver.At(at, [x, y] { platform::InjectMouseMove(GameDriver::Window(), x, y, false); });
    }
    void ClickAt(uint32_t at, int x, int y) {
        driver.MoveThenClick(at, x, y);
    }
    // The trace lines that start with `prefix`, in order.
    std::vector<std::string> Lines(const std::string& prefix) const {
        std::vector<std::string> out;
        for (const std::string& line : trace) {
            if (line.compare(0, prefix.size(), prefix) == 0) out.push_back(line);
        }
        return out;
    }
    static std::string Hex(int32_t handle) {
        char text[16];
        std::snprintf(text, sizeof text, "0x%X", static_cast<unsigned>(handle));
        return text;
    }
    // The music track the sound manager last made a channel for ("01" … "06"), or "".
    std::string LastTrackOpened() const {
        const std::vector<std::string> made = Lines("music ");
        if (made.empty()) return "";
        const std::string& line = made.back();
        const size_t dot = line.rfind('.');
        return dot != std::string::npos && dot >= 2 ? line.substr(dot - 2, 2) : "";
    }
    bool Has(const std::string& line) const { return std::find(trace.begin(), trace.end(), line) != trace.end(); }

    GameDriver driver;
    std::vector<std::string> trace;
};

void WriteTrack(const std::string& folder, int track, double hz) {
    char name[16];
    std::snprintf(name, sizeof name, "/bgm/%02d.wav", track);
    WriteWholeFile(folder + name, soundtest::Wave(2, 22050, 16, soundtest::Pcm16(soundtest::Sine(22050 * 3, 2, 22050, hz, 6000.0))));
}

// Mixes `ms` of the output, as a device would, so that the music's ring keeps moving.
void Mix(uint32_t ms) {
    platform::AudioDevice* device = g_app.soundManager.Device();
    if (device == nullptr) return;
    std::vector<int16_t> out(static_cast<size_t>(44100 * ms / 1000) * 2);
    device->Mix(out.data(), static_cast<int32_t>(out.size() / 2));
}

// The music room's picture: the background with the tracks drawn on it, and below it the
// buttons' images, each region in a colour of its own.
uint32_t TrackHovered(int i) { return Colour(10 + i); }
uint32_t TrackPlaying(int i) { return Colour(20 + i); }
constexpr uint32_t kRoomBackground = 0x00302030;
void PaintMusicRoom(PixelSurface* s) {
    FillRect(s, 0, 0, 800, 600, kRoomBackground);
    FillRect(s, 0, 600, 120, 630, Colour(1));    // back, normal
    FillRect(s, 120, 600, 240, 630, Colour(2));  // back, hovered
    FillRect(s, 240, 600, 432, 636, Colour(3));  // stop, normal
    FillRect(s, 432, 600, 624, 636, Colour(4));  // stop, hovered
    for (int i = 0; i < 6; ++i) {
        FillRect(s, 368, 636 + 60 * i, 736, 696 + 60 * i, TrackHovered(i));
        FillRect(s, 736, 636 + 60 * i, 1104, 696 + 60 * i, TrackPlaying(i));
    }
}
int TrackX() { return 43 + 100; }
int TrackY(int i) { return 114 + 66 * i + 30; }

}  // namespace

TEST_F(ExtrasScreens, TheMusicRoomsButtonsPlayTheirTracksAfterAOneSecondFade) {
    WritePicture(driver.Folder(), "p_music", 1104, 996, PaintMusicRoom);
    for (int track = 1; track <= 6; ++track) WriteTrack(driver.Folder(), track, 220.0 * track);
    Start("\"始まり。\"\r\n");
    ClickAt(kTitleUp, kMenuX, MenuY(4));
    driver.At(kTitleUp + 600, [] {
        EXPECT_EQ(g_app.currentScreen, kScreenMusicRoom);
        EXPECT_EQ(MusicRoom()->state, MusicRoomScreen::kStateInput);
        // The stop and back buttons show before anything is hovered.
        EXPECT_EQ(BackPixel(700, 20), Colour(1));
        EXPECT_EQ(BackPixel(100, 550), Colour(3));
    });
    for (uint32_t t = kTitleUp + 700; t < kTitleUp + 5000; t += 60) driver.At(t, [] { Mix(60); });
    ClickAt(kTitleUp + 800, TrackX(), TrackY(0));
    driver.At(kTitleUp + 1000, [this] {
        EXPECT_EQ(LastTrackOpened(), "01");
        EXPECT_TRUE(Has("loop " + Hex(g_app.musicHandle) + " 0"));
        EXPECT_EQ(g_scenarioState.bgmTrack, 1);
        EXPECT_EQ(MusicRoom()->playingItem, 0);
        // Hovered over its playing image.
        EXPECT_EQ(BackPixel(50, TrackY(0)), TrackHovered(0));
    });
    // The same button again does nothing; the second fades the first out over one second.
    ClickAt(kTitleUp + 1300, TrackX(), TrackY(0));
    ClickAt(kTitleUp + 1600, TrackX(), TrackY(1));
    driver.At(kTitleUp + 1700, [this] {
        EXPECT_EQ(LastTrackOpened(), "01");
        EXPECT_TRUE(Has("fade " + Hex(g_app.musicHandle) + " 1"));
        EXPECT_EQ(g_app.queuedTrack, 2);
        EXPECT_EQ(g_scenarioState.bgmTrack, 1);
        EXPECT_EQ(BackPixel(50, TrackY(0)), kRoomBackground);
        EXPECT_EQ(BackPixel(50, TrackY(1)), TrackHovered(1));
    });
    // The one-second fade, not the three seconds of a track change elsewhere.
    driver.At(kTitleUp + 2400, [] { EXPECT_EQ(g_scenarioState.bgmTrack, 1); });
    driver.At(kTitleUp + 3000, [this] {
        EXPECT_EQ(LastTrackOpened(), "02");
        EXPECT_EQ(g_scenarioState.bgmTrack, 2);
        EXPECT_TRUE(Has("loop " + Hex(g_app.musicHandle) + " 0"));
    });
    // Stop: a fade, and no track left playing in the picture.
    ClickAt(kTitleUp + 3300, 100, 550);
    MoveTo(kTitleUp + 3500, 600, 300);
    driver.At(kTitleUp + 3600, [this] {
        EXPECT_TRUE(Has("fade " + Hex(g_app.musicHandle) + " 1"));
        EXPECT_EQ(MusicRoom()->playingItem, -1);
        EXPECT_EQ(BackPixel(50, TrackY(1)), kRoomBackground);
    });
    driver.At(kTitleUp + 4800, [] { EXPECT_EQ(g_app.soundManager.IsPlaying(g_app.musicHandle), 0); });
    // A right click leaves at once for the title.
    driver.RightClick(kTitleUp + 5000, 600, 300);
    driver.At(kTitleUp + 5100, [] { EXPECT_EQ(g_app.currentScreen, kScreenTitle); });
    driver.RunUntil(kTitleUp + 5200);
}

TEST_F(ExtrasScreens, StopRightAfterChoosingATrackKeepsTheRoomSilent) {
    WritePicture(driver.Folder(), "p_music", 1104, 996, PaintMusicRoom);
    for (int track = 1; track <= 2; ++track) WriteTrack(driver.Folder(), track, 300.0 * track);
    Start("\"始まり。\"\r\n");
    ClickAt(kTitleUp, kMenuX, MenuY(4));
    for (uint32_t t = kTitleUp + 700; t < kTitleUp + 3500; t += 60) driver.At(t, [] { Mix(60); });
    ClickAt(kTitleUp + 800, TrackX(), TrackY(0));
    ClickAt(kTitleUp + 1100, TrackX(), TrackY(1));  // queued behind the fade
    ClickAt(kTitleUp + 1300, 100, 550);             // stop before the fade ends
    driver.At(kTitleUp + 3400, [this] {
        EXPECT_EQ(LastTrackOpened(), "01");
        EXPECT_EQ(g_app.queuedTrack, -1);
        EXPECT_EQ(g_app.soundManager.IsPlaying(g_app.musicHandle), 0);
    });
    driver.RunUntil(kTitleUp + 3500);
}

TEST_F(ExtrasScreens, TheMusicRoomsKeysReachEveryButtonAndEnterPlaysTheSelection) {
    WritePicture(driver.Folder(), "p_music", 1104, 996, PaintMusicRoom);
    WriteTrack(driver.Folder(), 6, 500.0);
    Start("\"始まり。\"\r\n");
    ClickAt(kTitleUp, kMenuX, MenuY(4));
    MoveTo(kTitleUp + 500, 600, 300);  // over no button
    // Up from nothing: back, stop, track 6.
    uint32_t at = kTitleUp + 700;
    const int expected[] = {MusicRoomScreen::kBackButton, MusicRoomScreen::kStopButton, 5};
    for (int want : expected) {
        driver.Key(at, platform::VK_UP);
        driver.At(at + 60, [want] { EXPECT_EQ(MusicRoom()->hoverId, want); });
        at += 600;  // past the key-repeat clock
    }
    driver.At(at - 500, [] { EXPECT_EQ(BackPixel(50, TrackY(5)), TrackHovered(5)); });
    driver.Key(at, platform::VK_RETURN);
    driver.At(at + 300, [this] {
        EXPECT_EQ(LastTrackOpened(), "06");
        EXPECT_EQ(MusicRoom()->playingItem, 5);
    });
    driver.Key(at + 600, platform::VK_ESCAPE);
    driver.At(at + 700, [] {
        EXPECT_EQ(g_app.currentScreen, kScreenTitle);
        EXPECT_EQ(g_scenarioState.bgmTrack, 0);
    });
    driver.RunUntil(at + 800);
}

namespace {

const char kWebAddress[] = "https://velmoria.example/series?from=game&x=$(id);y";

uint32_t PanelColour(int n) { return Colour(30 + n); }
uint32_t CaptionColour(int n) { return Colour(40 + n); }
uint32_t PageColour(int panel, int sub) { return Colour(50 + 3 * panel + sub); }
constexpr uint32_t kListColour = 0x00102010;
constexpr uint32_t kPressedColour = 0x00E000E0;
constexpr uint32_t kButtonHoverColour = 0x00A0F0A0;

void PaintSeriesList(PixelSurface* s) {
    FillRect(s, 0, 0, 800, 600, kListColour);
    for (int n = 1; n <= 4; ++n) FillRect(s, 160 * (n - 1), 630, 160 * n, 855, PanelColour(n));
    FillRect(s, 120, 600, 240, 630, Colour(5));
}

void PaintProductPage(PixelSurface* s, int panel) {
    FillRect(s, 0, 0, 800, 600, PageColour(panel, 0));
    FillRect(s, 0, 672, 800, 1272, PageColour(panel, 1));
    FillRect(s, 0, 1272, 800, 1872, PageColour(panel, 2));
    FillRect(s, 344, 600, 448, 672, kButtonHoverColour);
    FillRect(s, 656, 600, 760, 672, kButtonHoverColour);
    FillRect(s, 760, 600, 864, 648, kPressedColour);
}

}  // namespace

TEST_F(ExtrasScreens, TheSeriesPageShowsPanelsProductPagesAndOpensTheWebAddress) {
    const std::string& folder = driver.Folder();
    WritePicture(folder, "p_series", 800, 855, PaintSeriesList);
    WritePicture(folder, "p_seriesB", 720, 700, [](PixelSurface* s) {
        for (int n = 1; n <= 4; ++n) FillRect(s, 0, 140 * n, 720, 140 * n + 140, CaptionColour(n));
    });
    for (int n = 1; n <= 4; ++n) {
        WritePicture(folder, "p_series_page" + std::to_string(n), 864, 1872, [n](PixelSurface* s) { PaintProductPage(s, n); });
    }
    StandInOpener opener(folder + "/bin");
    // The desktop appears after start-up, which would otherwise reach for a session bus.
    unsetenv("DISPLAY");
    Start("\"始まり。\"\r\n", std::string("SystemMessage 9 \"") + kWebAddress + "\"\r\n");
    setenv("DISPLAY", ":99", 1);
    ClickAt(kTitleUp, kMenuX, MenuY(7));
    // Panel 3 hovered: its highlight at (410, 140) and its caption strip at (40, 427).
    MoveTo(kTitleUp + 600, 410 + 80, 250);
    driver.At(kTitleUp + 700, [] {
        EXPECT_EQ(g_app.currentScreen, kScreenSeries);
        EXPECT_EQ(Series()->state, SeriesScreen::kStateList);
        EXPECT_EQ(Series()->hoverId, 3);
        EXPECT_EQ(BackPixel(410, 140), PanelColour(3));
        EXPECT_EQ(BackPixel(569, 364), PanelColour(3));
        EXPECT_EQ(BackPixel(409, 140), kListColour);
        EXPECT_EQ(BackPixel(40, 427), CaptionColour(3));
        EXPECT_EQ(BackPixel(759, 566), CaptionColour(3));
    });
    driver.Click(kTitleUp + 800, 410 + 80, 250);
    driver.At(kTitleUp + 1300, [] {
        EXPECT_EQ(Series()->state, 5);
        EXPECT_EQ(BackPixel(400, 300), PageColour(3, 0));
        // The mouse stands over no zone of the product page: a click there must not act on
        // the panel it came from.
        EXPECT_EQ(Series()->hoverId, -1);
    });
    driver.Click(kTitleUp + 1400, 410 + 80, 250);
    driver.At(kTitleUp + 1500, [] {
        EXPECT_EQ(Series()->state, 5);
        EXPECT_EQ(Series()->subPage, 0);
    });
    // Sub-page 2, twice; away from the button its pressed image stays.
    ClickAt(kTitleUp + 1800, 557 + 50, 556);
    driver.Click(kTitleUp + 2300, 557 + 50, 556);
    MoveTo(kTitleUp + 2800, 300, 300);
    driver.At(kTitleUp + 2900, [] {
        EXPECT_EQ(Series()->subPage, 2);
        EXPECT_EQ(BackPixel(400, 300), PageColour(3, 2));
        EXPECT_EQ(BackPixel(557, 544), kPressedColour);
        EXPECT_EQ(BackPixel(660, 567), kPressedColour);
        EXPECT_EQ(BackPixel(443, 544), PageColour(3, 2));
    });
    // The web button: the opener gets the address as its only argument; the page stays.
    ClickAt(kTitleUp + 3200, 671 + 50, 556);
    driver.At(kTitleUp + 3300, [&opener] {
        EXPECT_EQ(opener.Recorded(), "1\n" + std::string(kWebAddress) + "\n");
        EXPECT_EQ(g_app.currentScreen, kScreenSeries);
        EXPECT_EQ(Series()->state, 5);
        EXPECT_EQ(Series()->subPage, 2);
    });
    // Escape: back to the list with a cross-fade; again: the title, the music stopped.
    driver.Key(kTitleUp + 3500, platform::VK_ESCAPE);
    driver.At(kTitleUp + 4000, [] {
        EXPECT_EQ(Series()->state, SeriesScreen::kStateList);
        EXPECT_EQ(BackPixel(400, 50), kListColour);
    });
    driver.Key(kTitleUp + 4200, platform::VK_ESCAPE);
    driver.At(kTitleUp + 4300, [] { EXPECT_EQ(g_app.currentScreen, kScreenTitle); });
    driver.RunUntil(kTitleUp + 4400);
}

namespace {

const char* const kEndingBackgrounds[] = {"BG001", "BG002", "BG010", "BG007", "BG011", "BG003",
                                          "BG012", "BG013E", "BG013N", "bgb"};
uint32_t EndingBackgroundColour(int n) { return Colour(60 + n); }
constexpr uint32_t kLogoColour = 0x00F0C0F0;

}  // namespace

TEST_F(ExtrasScreens, TheEndingRunsItsRollAndLogoAndAClickReturnsToTheTitle) {
    const std::string& folder = driver.Folder();
    for (int n = 0; n < 10; ++n) WriteFlat(folder, kEndingBackgrounds[n], 800, 600, EndingBackgroundColour(n));
    WritePicture(folder, "p_endstaff", 1413, 2450, [](PixelSurface* s) {
        FillRect(s, 189, 0, 613, 2450, 0x00FFFFFF);
        FillRect(s, 989, 0, 1413, 2450, 0x00FFFFFF);
    });
    WritePicture(folder, "p_endlogo", 1600, 400, [](PixelSurface* s) {
        FillRect(s, 0, 0, 800, 400, kLogoColour);
        FillRect(s, 800, 0, 1600, 400, 0x00FFFFFF);
    });
    WriteTrack(folder, 6, 660.0);
    Start("\"最後の行。\"\r\nProgram 3 0\r\n\"届かない行。\"\r\n");
    ClickAt(kTitleUp, kMenuX, MenuY(0));
    ClickAt(kTitleUp + 500, kTextX, kTextY);
    driver.RunUntil(kTitleUp + 600);
    ASSERT_EQ(g_app.currentScreen, kScreenEnding);
    EndingScreen* ending = Ending();
    const uint32_t start = ending->startTime;
    EXPECT_EQ(ending->step, EndingScreen::kStepRolling);
    // Track 6 once: played, not looped; the last ambient channel stopped.
    EXPECT_EQ(LastTrackOpened(), "06");
    EXPECT_TRUE(Has("play " + Hex(g_app.musicHandle)));
    EXPECT_FALSE(Has("loop " + Hex(g_app.musicHandle) + " 0"));
    EXPECT_TRUE(Has("stop 0x100000"));
    EXPECT_EQ(BackPixel(50, 300), 0u);  // black for the first two seconds

    // Four seconds in: the first background, darkened.
    driver.RunUntil(start + 4000);
    EXPECT_EQ(BackPixel(50, 300), Darkened(EndingBackgroundColour(0)));
    EXPECT_EQ(BackPixel(700, 580), Darkened(EndingBackgroundColour(0)));

    // Twelve seconds in, scroll 670: the first heading (position 21) stands at y = 380 and
    // its name (22) below it to y = 479; the loop kept drawing frames on time to get there.
    driver.RunUntil(start + 12000);
    // A frame older than a pixel or two of scrolling would leave them lower.
    EXPECT_FALSE(Near(BackPixel(400, 378), 0x00FFFFFF));
    EXPECT_TRUE(Near(BackPixel(400, 382), 0x00FFFFFF));
    EXPECT_TRUE(Near(BackPixel(400, 478), 0x00FFFFFF));
    EXPECT_FALSE(Near(BackPixel(400, 482), 0x00FFFFFF));

    // The clock jumps to 168 s: the logo's top edge stands at y = 280.
    platform::AdvanceManualClock(start + 168000 - GameDriver::Now());
    driver.RunUntil(GameDriver::Now() + 20);
    EXPECT_TRUE(Near(BackPixel(50, 280), kLogoColour));
    EXPECT_TRUE(Near(BackPixel(400, 280), kLogoColour));
    EXPECT_FALSE(Near(BackPixel(50, 279), kLogoColour));
    EXPECT_EQ(g_app.currentScreen, kScreenEnding);

    // A click: the fade to black (sixteen dissolve frames, each turning a sixteenth of the
    // picture black), then the title menu.
    std::vector<int> blackAtFrame;
    g_effectPlayer.frameHook = [&blackAtFrame] {
        if (g_effectPlayer.effectNumber != 12) return;  // the title's own cross-fade follows
        int black = 0;
        for (int y = 100; y < 104; ++y) {  // a band of whole 4×4 dissolve cells
            for (int x = 0; x < 800; ++x) black += BackPixel(x, y) == 0 ? 1 : 0;
        }
        blackAtFrame.push_back(black);
    };
    const uint32_t clicked = GameDriver::Now() + 10;
    driver.Click(clicked, 400, 300);
    driver.RunUntil(clicked + 30);
    g_effectPlayer.frameHook = nullptr;
    ASSERT_EQ(blackAtFrame.size(), 16u);
    for (size_t i = 0; i < blackAtFrame.size(); ++i) {
        // The logo holds no black of its own: a sixteenth more of the band each frame.
        EXPECT_EQ(blackAtFrame[i], static_cast<int>(200 * (i + 1))) << "frame " << i;
    }
    EXPECT_EQ(g_app.currentScreen, kScreenTitle);
    EXPECT_EQ(ending->step, EndingScreen::kStepStart);
    driver.RunUntil(clicked + 1500);
    EXPECT_EQ(Title()->state, TitleScreen::kStateMenu);
    EXPECT_EQ(BackPixel(600, 100), 0x00506050u);
}

// The demo's own pictures, from the black start to the held last picture a second at a time.
TEST_F(ExtrasScreens, TheDemosEndingRunsToItsLastPictureAndBack) {
    std::filesystem::copy(VELMO_SOURCE_DIR "/demo/cg", driver.Folder() + "/cg",
                          std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing);
    Start("\"最後の行。\"\r\nProgram 3 0\r\n");
    ClickAt(kTitleUp, kMenuX, MenuY(0));
    ClickAt(kTitleUp + 500, kTextX, kTextY);
    driver.RunUntil(kTitleUp + 600);
    ASSERT_EQ(g_app.currentScreen, kScreenEnding);
    const uint32_t start = Ending()->startTime;
    for (uint32_t second = 1; second <= 190; ++second) {
        platform::AdvanceManualClock(start + 1000 * second - GameDriver::Now());
        driver.RunUntil(GameDriver::Now() + 40);
        ASSERT_EQ(g_app.currentScreen, kScreenEnding) << second;
    }
    EXPECT_EQ(Ending()->step, EndingScreen::kStepFinished);
    const uint32_t clicked = GameDriver::Now() + 10;
    driver.Click(clicked, 400, 300);
    driver.RunUntil(clicked + 2000);
    EXPECT_EQ(g_app.currentScreen, kScreenTitle);
}
