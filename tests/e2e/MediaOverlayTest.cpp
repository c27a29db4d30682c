// The real program plays the media, effect and text commands and draws its overlay: a shake,
// a flash and a rule-image change from the script, the window style kept in the settings file,
// the script's text in its rectangle, an event area taking a click, the volume indicator after
// F2, a loop animation on the manual clock, a sepia scene keeping its tint after the log, a
// speaker's mouth moving while she speaks, what a flash or a colour fade leaves under the box,
// a choice over the box after effects, and skip and auto ending at an event area.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "app/Application.h"
#include "app/Globals.h"
#include "app/SaveSlots.h"
#include "app/SystemSettings.h"
#include "effects/EffectPlayer.h"
#include "effects/ScreenOverlay.h"
#include "engine/BinaryBuffer.h"
#include "engine/PngCodec.h"
#include "engine/StreamScrambler.h"
#include "engine/Surface.h"
#include "message/MessageWindow.h"
#include "platform/Keys.h"
#include "platform/TestInput.h"
#include "screens/GameScreen.h"
#include "script/DefineFile.h"
#include "script/Script.h"
#include "script/SelectWindow.h"
#include "support/GameDriver.h"
#include "support/TestDisplay.h"

namespace {

constexpr int kNewGameX = 100;
constexpr int kNewGameY = 212 + 15;
constexpr int kTextX = 400;
constexpr int kTextY = 540;
// Milliseconds on the driver's clock by which the tests expect the title menu to take clicks; the
// scheduled events are offsets from it.
constexpr uint32_t kTitleUp = 8500;
// Surface order; red equals blue where the container's channel order must not matter.
constexpr uint32_t kRed = 0x00C00000;
constexpr uint32_t kGreen = 0x0000C000;

// Windows colour of a surface-order colour.
uint32_t Windows(uint32_t rgb) { return (rgb & 0x00FF00) | (rgb >> 16 & 0xFF) | (rgb & 0xFF) << 16; }

// Fill takes a colour with red and blue exchanged against the surface, so each colour passes
// through Windows() first: kRed, 0x00C00000, is filled as 0x000000C0 and loads as red again. The
// cg folder must exist before the call.
void WritePicture(const std::string& folder, const char* name, int width, int height, uint32_t colour,
                  const std::vector<std::pair<Rect, uint32_t>>& areas = {}) {
    TestDisplay display;
    PixelSurface* picture = display.Surface(width, height);
    picture->Fill(Windows(colour), nullptr);
    for (const auto& area : areas) picture->Fill(Windows(area.second), &area.first);
    PngCodec codec;
    codec.SaveContainer((folder + "/cg/" + name + ".mrp").c_str(), picture);
}

void CopyDemoPicture(const std::string& folder, const char* name) {
    std::ifstream in(std::string(VELMO_SOURCE_DIR "/demo/cg/") + name + ".mrp", std::ios::binary);
    std::ofstream(folder + "/cg/" + name + ".mrp", std::ios::binary) << in.rdbuf();
}

// Pitch counts pixels here, not bytes, because it indexes a uint32_t pointer. The top byte is
// masked off so that callers can compare plain colours.
uint32_t PixelOf(PixelSurface* surface, int x, int y) {
    auto* pixels = static_cast<uint32_t*>(surface->Lock());
    uint32_t value = pixels[static_cast<size_t>(y) * surface->Pitch() + x] & 0x00FFFFFF;
    surface->Unlock();
    return value;
}

// Packs the top left 800x600 pixels into rows of exactly 800, dropping the surface's pitch, so
// that two copies match index for index. The surface must be at least that large. The top byte is
// kept, unlike in PixelOf.
std::vector<uint32_t> Copy(PixelSurface* surface) {
    std::vector<uint32_t> out(800 * 600);
    auto* pixels = static_cast<uint32_t*>(surface->Lock());
    for (int y = 0; y < 600; ++y) {
        for (int x = 0; x < 800; ++x) out[static_cast<size_t>(y) * 800 + x] = pixels[y * surface->Pitch() + x];
    }
    surface->Unlock();
    return out;
}

// Pixels that differ between two copies, inside and outside a rectangle.
void CountChanges(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b, const Rect& area, int* inside,
                  int* outside, int belowY = 600) {
    *inside = *outside = 0;
    for (int y = 0; y < belowY; ++y) {
        for (int x = 0; x < 800; ++x) {
            const size_t i = static_cast<size_t>(y) * 800 + x;
            if (a[i] == b[i]) continue;
            // Right and bottom are exclusive: Rect{100, 120, 300, 160} covers x 100 to 299 and y
            // 120 to 159.
            const bool in = x >= area.left && x < area.right && y >= area.top && y < area.bottom;
            ++(in ? *inside : *outside);
        }
    }
}

GameScreen* Game() { return static_cast<GameScreen*>(g_app.GetScreen(kScreenGame)); }
// Entry 0 is the newest log line. A null entry becomes an empty string, since building a
// std::string from a null pointer is undefined.
std::string Entry(int i) { return g_messageWindow.logText[i] != nullptr ? g_messageWindow.logText[i] : ""; }

// A test calls Start with its script, schedules input and checks at clock times, and then lets the
// driver run through them. Callbacks that capture the test's locals by reference need those locals
// to live until the run has ended.
class MediaOverlay : public ::testing::Test {
protected:
    void SetUp() override {
        const std::string& folder = driver.Folder();
        mkdir((folder + "/cg").c_str(), 0755);
        WritePicture(folder, "plogo", 800, 600, 0x00A030A0);
        WritePicture(folder, "pwarn", 800, 600, 0x0020C020);
        WritePicture(folder, "p_menu", 800, 870, 0x00506050);
        WritePicture(folder, "BGA", 800, 600, kRed);
        WritePicture(folder, "BGB", 800, 600, kGreen);
        for (const char* name : {"p_volume", "pef_cir", "p_message", "anime_cursor", "p_message_log"}) {
            CopyDemoPicture(folder, name);
        }
    }
    // The hook is global and can refer to locals of the test that set it, which are gone once the
    // test body returns; clearing it keeps a later frame from calling into them.
    void TearDown() override { g_effectPlayer.frameHook = nullptr; }
    void Start(const std::string& source, const std::string& define = "") {
        g_script.headerMode = 0;
        std::ofstream(driver.Folder() + "/velmo_sce.txt", std::ios::binary) << "$ start\r\n" << source;
        if (!define.empty()) std::ofstream(driver.Folder() + "/velmo_define.txt", std::ios::binary) << define;
        ASSERT_EQ(driver.Start("3"), 1);
        g_systemSettings.data.textSpeed = 1;
        g_systemSettings.data.effectMode = 0;
        std::memset(g_systemSettings.data.readMarks, 0, sizeof g_systemSettings.data.readMarks);
    }
    void ClickAt(uint32_t at, int x, int y) {
        driver.MoveThenClick(at, x, y);
    }
    void NewGame() { ClickAt(kTitleUp, kNewGameX, kNewGameY); }
    GameDriver driver;
};

}  // namespace

// frameHook samples the back surface during the effects, and lastOpcode tells which command a
// frame belongs to. The hook goes in at +200, when "before" is already in the log, so the frames
// sampled are those of the commands released by the click at +300.
TEST_F(MediaOverlay, AShakeAFlashAndARuleImageChangePlayFromTheScript) {
    // Between the frames: the shake moves the picture off an edge, the flash brightens it, and
    // the rule image brings the green picture in.
    Start("CF BGA\r\nEF 0\r\n\"before\"\r\nEFS 10 10 20 300\r\nEFF 320\r\nCF BGB\r\nEFP pef_cir\r\n\"after\"\r\n");
    bool shaken = false, ruleFromWhite = false;
    int flashFrames = 0;
    NewGame();
    driver.At(kTitleUp + 200, [&] {
        ASSERT_EQ(Entry(0), "before");
        g_effectPlayer.frameHook = [&] {
            PixelSurface* back = g_app.backSurface;
            // Two opposite spots catch either direction: a shift of three pixels or more to the
            // right uncovers x = 2, and one to the left uncovers x = 797. BGA holds no black, so a
            // black sample means an uncovered edge. Row 440 is still above the text box, which
            // begins at 444.
            const uint32_t corner = PixelOf(back, 2, 2), far = PixelOf(back, 797, 440);
            switch (g_script.lastOpcode) {
                case kOpEffectShake: shaken |= corner == 0 || far == 0; break;
                case kOpEffectFlash: ++flashFrames; break;
                // The rule image leaves the white of the flash for the green picture.
                case kOpEffectPattern:
                    // Samples 48 grid points, x 50 to 750 and y 50 to 550. The mask asks for at
                    // least 0xF0 in each channel, which neither the red nor the green picture
                    // reaches with its 0xC0.
                    for (int y = 50; y < 600; y += 100) {
                        for (int x = 50; x < 800; x += 100) ruleFromWhite |= (PixelOf(back, x, y) & 0x00F0F0F0) == 0x00F0F0F0;
                    }
                    break;
                default: break;
            }
        };
    });
    ClickAt(kTitleUp + 300, kTextX, kTextY);
    driver.RunUntil(kTitleUp + 3000);
    EXPECT_TRUE(shaken);
    EXPECT_GE(flashFrames, 30);  // the ramp of 32 steps, 10 ms each
    EXPECT_TRUE(ruleFromWhite);
    EXPECT_EQ(Entry(0), "after");
    // The shift drops blue and leaves red above green, so the check also needs red to be 0: a red
    // of 1 would give 0x1C0. The tolerance of 1 allows for rounding in the blend.
    EXPECT_NEAR(static_cast<int>(PixelOf(g_app.backSurface, 10, 10) >> 8), 0xC0, 1);
}

TEST_F(MediaOverlay, MessageWindowSetThreeIsInTheSettingsFileAfterQuitting) {
    Start("MessageWindowSet 3\r\n\"line\"\r\n");
    NewGame();
    driver.At(kTitleUp + 200, [] { EXPECT_EQ(g_messageWindow.style, 3); });
    driver.Close(kTitleUp + 300);
    driver.Run();
    // The file is read after the shutdown, so the style has to come from what the program wrote,
    // not from its memory.
    driver.Shutdown();
    BinaryBuffer framed, plain;
    ASSERT_EQ(framed.LoadFile((driver.Folder() + "/velmo_system.dat").c_str(), 0), kStatusOk);
    StreamScrambler scrambler;
    ASSERT_EQ(scrambler.UnscrambleStream(&framed, &plain), kStatusOk);
    ASSERT_GT(plain.GetLength(), 0xB0u);
    // The style is a little-endian 32-bit value at 0xAC: 3 is stored as 03 00 00 00, so the other
    // three bytes must be zero.
    EXPECT_EQ(plain.GetData()[0xAC], 3);
    EXPECT_EQ(plain.GetData()[0xAD] | plain.GetData()[0xAE] | plain.GetData()[0xAF], 0);
}

// TextOut gives left, top, width and height, so 100 120 200 40 becomes Rect{100, 120, 300, 160}.
// The copies at +200 and +400 enclose the click that runs the command.
TEST_F(MediaOverlay, TextOutChangesItsRectangleOnly) {
    Start("CF BGA\r\nEF 0\r\n\"before\"\r\nTextInit 200 40\r\nTextOut 100 120 200 40 \"文字を書く\"\r\n\"after\"\r\n");
    NewGame();
    std::vector<uint32_t> before;
    driver.At(kTitleUp + 200, [&] { before = Copy(g_app.backSurface); });
    ClickAt(kTitleUp + 300, kTextX, kTextY);
    // With -1 as the start, both expectations fail if the callback does not run or its ASSERT
    // returns before the count.
    int inside = -1, outside = -1;
    driver.At(kTitleUp + 400, [&] {
        ASSERT_EQ(Entry(0), "after");
        // Above the text box: only the rectangle changed.
        CountChanges(before, Copy(g_app.backSurface), Rect{100, 120, 300, 160}, &inside, &outside, 444);
    });
    driver.RunUntil(kTitleUp + 500);
    EXPECT_GT(inside, 50);
    EXPECT_EQ(outside, 0);
}

// The first area spans x and y 100 to 149. The click at (120, 120) falls in it, and its last
// argument, 7, lands in f0 and picks the "hit" branch; the second area would give 8 and "missed".
TEST_F(MediaOverlay, AnEventAreaTakesAClickAndPutsItsNumberIntoLocalFlagZero) {
    Start("CF BGA\r\nEF 0\r\n\"before\"\r\nEventInit\r\nEventSet 100 100 50 50 40 7\r\n"
          "EventSet 600 100 50 50 41 8\r\nEventStart\r\n"
          "if f0 == 7\r\n  \"hit\"\r\nelse\r\n  \"missed\"\r\nendif\r\n");
    NewGame();
    ClickAt(kTitleUp + 300, kTextX, kTextY);
    ClickAt(kTitleUp + 500, 300, 300);  // beside both areas: still waiting
    driver.At(kTitleUp + 600, [] {
        EXPECT_EQ(Game()->mode, GameScreen::kModeEventWait);
        EXPECT_EQ(Entry(0), "before");
    });
    ClickAt(kTitleUp + 700, 120, 120);
    driver.At(kTitleUp + 800, [] {
        EXPECT_EQ(g_scenarioState.localFlags[0], 7);
        EXPECT_EQ(Entry(0), "hit");
    });
    driver.RunUntil(kTitleUp + 900);
}

// Three moments are compared: the picture at +200, the indicator at +500 after the key at +300,
// and +3800, half a second past the three seconds, when the part above the text box must be back
// pixel for pixel.
TEST_F(MediaOverlay, F2ShowsTheVolumeIndicatorForThreeSecondsAndRaisesTheMusic) {
    Start("CF BGA\r\nEF 0\r\n\"line\"\r\n");
    NewGame();
    uint32_t levelBefore = 0;
    std::vector<uint32_t> before;
    driver.At(kTitleUp + 200, [&] {
        g_systemSettings.data.volumes.musicLevel = 50;
        levelBefore = g_systemSettings.data.volumes.musicLevel;
        before = Copy(g_app.backSurface);
    });
    driver.Key(kTitleUp + 300, platform::VK_F2);
    int inside = -1, outside = -1, insideLater = -1, outsideLater = -1;
    driver.At(kTitleUp + 500, [&] {
        // Above the text box, where the click-wait cursor blinks.
        CountChanges(before, Copy(g_app.backSurface), ScreenOverlay::kVolumeRect, &inside, &outside, 444);
        EXPECT_EQ(g_systemSettings.data.volumes.musicLevel, levelBefore + 1);
    });
    driver.Snapshot(kTitleUp + 520, driver.Folder() + "/volume.png");
    driver.At(kTitleUp + 300 + 3500, [&] {
        CountChanges(before, Copy(g_app.backSurface), ScreenOverlay::kVolumeRect, &insideLater, &outsideLater, 444);
    });
    driver.RunUntil(kTitleUp + 3900);
    EXPECT_GT(inside, 1000);
    EXPECT_EQ(outside, 0);
    EXPECT_EQ(insideLater, 0);
    EXPECT_EQ(outsideLater, 0);
}

TEST_F(MediaOverlay, ALoopAnimationAdvancesOnTheClock) {
    // BGL: 800x600 grey with four 16x16 frames stacked below row 600, drawn at (200, 100).
    const uint32_t frames[4] = {0x00101010, 0x00303030, 0x00505050, 0x00707070};
    std::vector<std::pair<Rect, uint32_t>> areas;
    // Frame k lies in rows 600 + 16k to 615 + 16k; the last one ends at row 663, hence the picture
    // height of 664.
    for (int k = 0; k < 4; ++k) areas.push_back({Rect{0, 600 + 16 * k, 16, 616 + 16 * k}, frames[k]});
    WritePicture(driver.Folder(), "BGL", 800, 664, 0x00808080, areas);
    Start("AnimeFullOn\r\n\"first\"\r\nCF BGL\r\nEF 0\r\n\"line\"\r\n",
          "SetFullGroup 0 BGL\r\nSetFullAnime 0 600 16 16 200 100 100 5000 0 4\r\n");
    NewGame();
    // The click composes the stage: frame 0, then one frame each 100 ms, then frame 0 held.
    ClickAt(kTitleUp + 300, kTextX, kTextY);
    std::vector<uint32_t> seen;
    // Samples fall at +360, +460 and so on to +860, 60 ms into each step, so a small delay in
    // composing the stage does not reach a neighbouring frame. The point (205, 105) is five pixels
    // inside the 16x16 frame.
    for (uint32_t k = 0; k < 6; ++k) {
        driver.At(kTitleUp + 300 + 60 + 100 * k, [&] { seen.push_back(PixelOf(g_app.backSurface, 205, 105)); });
    }
    driver.RunUntil(kTitleUp + 1000);
    // The sixth sample proves the hold: without it the loop would have gone on to frames[1] there.
    EXPECT_EQ(seen, (std::vector<uint32_t>{frames[0], frames[1], frames[2], frames[3], frames[0], frames[0]}));
}

// The log is opened at +400 and closed at +700, and the copy at +1600 must match the one at +300.
// CountChanges runs with its default belowY of 600, so rows 444 to 599 count as inside and the
// picture above them as outside.
TEST_F(MediaOverlay, ASepiaSceneKeepsItsTintOnTheBoxAfterTheBacklog) {
    Start("CF BGA\r\nCModeSepia\r\nEF 0\r\n\"sepia\"\r\n");
    NewGame();
    std::vector<uint32_t> before;
    driver.At(kTitleUp + 300, [&] { before = Copy(g_app.backSurface); });
    driver.Key(kTitleUp + 400, platform::VK_UP);
    driver.Key(kTitleUp + 700, platform::VK_ESCAPE);
    int inside = -1, outside = -1;
    driver.At(kTitleUp + 1600, [&] {
        ASSERT_EQ(Game()->mode, GameScreen::kModeReading);
        // The box's own body, away from its frame and text: the same sepia as before.
        CountChanges(before, Copy(g_app.backSurface), Rect{0, 444, 800, 600}, &inside, &outside);
    });
    driver.RunUntil(kTitleUp + 1700);
    EXPECT_EQ(inside, 0);
    EXPECT_EQ(outside, 0);
}

TEST_F(MediaOverlay, TheSpeakersMouthMovesWhileHerLineIsTypedAndIsClosedOnTheNarrationAfter) {
    // CHL: 100 pixels wide to see, an opaque mask on its right half; the open mouth (red) lies
    // at (0, 280), 8x4, and goes over the mouth at (40, 60) of the picture. Standing at
    // position 2, the picture's left edge is at 350 and its top at 300.
    WritePicture(driver.Folder(), "CHL", 200, 300, 0x00FFFFFF, {{Rect{0, 280, 8, 284}, kRed}});
    Start("CF BGA\r\nCMA 2 CHL\r\nEF 0\r\nAnimeKutiOn\r\n"
          "ミナ「口が動くはずの、長めの台詞です。まだ続きます。」\r\n\"地の文です。\"\r\n",
          "SetKutiGroup 0 ミナ\r\nSetKutiAnime CHL 0 280 8 4 40 40\r\n");
    g_systemSettings.data.textSpeed = 60;
    NewGame();
    auto mouth = [] { return PixelOf(g_app.backSurface, 392, 361); };
    std::vector<uint32_t> speaking, afterLine, narration;
    const uint32_t lineUp = kTitleUp + 150;
    for (uint32_t t = 0; t < 1500; t += 50) driver.At(lineUp + t, [&] { speaking.push_back(mouth()); });
    // The line is whole after about 25 glyphs of 60 ms.
    driver.At(lineUp + 2200, [&] {
        ASSERT_EQ(g_messageWindow.revealCursor, nullptr);
        afterLine.push_back(mouth());
    });
    ClickAt(lineUp + 2300, kTextX, kTextY);
    for (uint32_t t = 2400; t < 3400; t += 100) driver.At(lineUp + t, [&] { narration.push_back(mouth()); });
    driver.RunUntil(lineUp + 3500);
    ASSERT_EQ(Entry(0), "地の文です。");
    // The stage's own mouth is the layer's white (blended, 0xFEFEFE); the frame is red.
    auto isClosed = [](uint32_t v) { return (v & 0x00F0F0F0) == 0x00F0F0F0; };
    auto isOpen = [](uint32_t v) { return (v >> 16 & 0xFF) >= 0xB0 && (v >> 8 & 0xFF) < 0x20; };
    const auto opened = std::count_if(speaking.begin(), speaking.end(), isOpen);
    const auto closed = std::count_if(speaking.begin(), speaking.end(), isClosed);
    EXPECT_GE(opened, 5);
    EXPECT_GE(closed, 5);
    EXPECT_EQ(opened + closed, static_cast<long>(speaking.size()));
    ASSERT_EQ(afterLine.size(), 1u);
    EXPECT_TRUE(isClosed(afterLine[0])) << std::hex << afterLine[0];
    EXPECT_EQ(narration.size(), 10u);
    EXPECT_EQ(std::count_if(narration.begin(), narration.end(), isClosed), static_cast<long>(narration.size()));
}

TEST_F(MediaOverlay, AfterAFlashOrAColourFadeTheBoxAndTheBarPatchComeFromThePictureTheEffectLeft) {
    // The picture the effect leaves is one colour: the patch under the bar's indicator and the
    // box's see-through background must be that colour too, not the red from before nor the
    // old box with its line.
    for (const char* effect : {"EFF 100", "CModeFlash 0 0 0 40 40 120 200"}) {
        SCOPED_TRACE(effect);
        GameDriver game;
        mkdir((game.Folder() + "/cg").c_str(), 0755);
        for (const char* name : {"plogo", "pwarn", "p_menu", "BGA"}) {
            std::ifstream in(driver.Folder() + "/cg/" + name + ".mrp", std::ios::binary);
            std::ofstream(game.Folder() + "/cg/" + name + ".mrp", std::ios::binary) << in.rdbuf();
        }
        for (const char* name : {"p_volume", "p_message", "anime_cursor", "p_message_log"}) CopyDemoPicture(game.Folder(), name);
        g_script.headerMode = 0;
        std::ofstream(game.Folder() + "/velmo_sce.txt", std::ios::binary)
            << "$ start\r\nCF BGA\r\nEF 0\r\n\"before the effect, a line in the box\"\r\n" << effect << "\r\n\"after\"\r\n";
        ASSERT_EQ(game.Start("3"), 1);
        g_systemSettings.data.textSpeed = 1;
        g_systemSettings.data.effectMode = 0;
        game.MoveThenClick(kTitleUp, kNewGameX, kNewGameY);
        game.MoveThenClick(kTitleUp + 300, kTextX, kTextY);
        int patchOff = -1, boxOff = -1;
        uint32_t picture = 0;
        game.At(kTitleUp + 1200, [&] {
            ASSERT_EQ(Entry(0), "after");
            picture = PixelOf(g_app.backSurface, 10, 300);
            patchOff = boxOff = 0;
            for (int y = 22; y < 84; y += 8) patchOff += PixelOf(g_app.backSurface, 792, y) != picture;
            PixelSurface* clean = g_messageWindow.surfaces[MessageWindow::kClean];
            for (int y = 0; y < 156; y += 6) {
                for (int x = 0; x < 800; x += 10) boxOff += PixelOf(clean, x, y) != picture;
            }
        });
        game.RunUntil(kTitleUp + 1300);
        EXPECT_NE(picture, PixelOf(g_script.backCanvas, 10, 300));  // the effect changed the picture
        EXPECT_EQ(patchOff, 0);
        EXPECT_EQ(boxOff, 0);
        game.Shutdown();
    }
}

TEST_F(MediaOverlay, AChoiceAfterAFlashAndAShakeStandsOverTheTextBoxAsItDoesWhenItComesBack) {
    Start("CF BGA\r\nEF 0\r\n\"question\"\r\nEFF 100\r\nEFS 0 10 20 100\r\nSelect\r\n"
          "case \"again\"\r\n  \"again line\"\r\n  continue\r\ncase \"done\"\r\n  \"done line\"\r\n  break\r\n"
          "endselect\r\n");
    NewGame();
    ClickAt(kTitleUp + 300, kTextX, kTextY);
    // The box without its line: away from the text, the screen must show the composed box.
    struct Showing {
        int boxOff = -1;
        int textOn = -1;
    };
    Showing first, second;
    auto look = [](Showing* s) {
        ASSERT_EQ(g_selectWindow.open, 1);
        PixelSurface* box = g_messageWindow.surfaces[MessageWindow::kComposed];
        PixelSurface* back = g_app.backSurface;
        s->boxOff = s->textOn = 0;
        for (int y = 490; y < 600; y += 5) {
            for (int x = 600; x < 800; x += 5) s->boxOff += PixelOf(back, x, y) != PixelOf(box, x, y - 444);
        }
        for (int y = 456; y < 520; ++y) {
            for (int x = 20; x < 200; ++x) s->textOn += PixelOf(back, x, y) != PixelOf(box, x, y - 444);
        }
    };
    driver.At(kTitleUp + 900, [&] { look(&first); });
    ClickAt(kTitleUp + 1000, 400, 145);
    driver.At(kTitleUp + 1200, [] { ASSERT_EQ(Entry(0), "again line"); });
    ClickAt(kTitleUp + 1400, kTextX, kTextY);
    driver.At(kTitleUp + 1900, [&] { look(&second); });
    driver.RunUntil(kTitleUp + 2000);
    EXPECT_EQ(first.boxOff, 0);
    EXPECT_EQ(second.boxOff, 0);
    // The line shown last stays on the box under the choices.
    EXPECT_GT(first.textOn, 20);
    EXPECT_GT(second.textOn, 20);
}

TEST_F(MediaOverlay, SkipAndAutoEndAtAnEventAreaAndTheBarWithItsBadgeLeavesThePicture) {
    // P starts skipping, A auto; both reach the event wait, which ends them. The picture then
    // shows the box's own bar strip (no buttons) and no badge; after the area's click the bar
    // comes back.
    struct Case {
        uint32_t key;
        const char* name;
    };
    for (const Case& c : {Case{'P', "skip"}, Case{'A', "auto"}}) {
        SCOPED_TRACE(c.name);
        GameDriver game;
        mkdir((game.Folder() + "/cg").c_str(), 0755);
        for (const char* name : {"plogo", "pwarn", "p_menu", "BGA"}) {
            std::ifstream in(driver.Folder() + "/cg/" + name + ".mrp", std::ios::binary);
            std::ofstream(game.Folder() + "/cg/" + name + ".mrp", std::ios::binary) << in.rdbuf();
        }
        for (const char* name : {"p_volume", "p_message", "anime_cursor", "p_message_log", "p_as_icon"}) {
            CopyDemoPicture(game.Folder(), name);
        }
        g_script.headerMode = 0;
        std::ofstream(game.Folder() + "/velmo_sce.txt", std::ios::binary)
            << "$ start\r\nCF BGA\r\nEF 0\r\n\"one\"\r\n\"two\"\r\n\"three\"\r\nEventInit\r\n"
               "EventSet 100 100 50 50 40 7\r\n\"click the area\"\r\nEventStart\r\n\"after\"\r\n";
        ASSERT_EQ(game.Start("3"), 1);
        SystemData& data = g_systemSettings.data;
        data.textSpeed = 1;
        data.autoSpeed = 5;
        data.skipUnread = 1;
        data.effectMode = 0;
        game.MoveThenClick(kTitleUp, kNewGameX, kNewGameY);
        game.At(kTitleUp + 250, [] { platform::InjectMouseMove(GameDriver::Window(), 400, 300, false); });
        game.Key(kTitleUp + 300, c.key);
        int barOff = -1, badgeOff = -1, barBack = -1;
        game.At(kTitleUp + 2500, [&] {
            ASSERT_EQ(Game()->mode, GameScreen::kModeEventWait);
            EXPECT_EQ(Entry(0), "click the area");
            EXPECT_NE(Game()->gameState, kGameSkip);
            EXPECT_NE(Game()->gameState, kGameAuto);
            PixelSurface* box = g_messageWindow.surfaces[MessageWindow::kComposed];
            PixelSurface* patch = g_messageWindow.surfaces[MessageWindow::kIndicatorBack];
            barOff = badgeOff = 0;
            for (int y = 457; y < 475; ++y) {
                for (int x = 198; x < 800; x += 2) barOff += PixelOf(g_app.backSurface, x, y) != PixelOf(box, x, y - 444);
            }
            for (int y = 20; y < 84; ++y) {
                for (int x = 700; x < 796; ++x) badgeOff += PixelOf(g_app.backSurface, x, y) != PixelOf(patch, x - 700, y - 20);
            }
        });
        game.MoveThenClick(kTitleUp + 2700, 120, 120);
        game.At(kTitleUp + 3000, [&] {
            EXPECT_EQ(Entry(0), "after");
            PixelSurface* box = g_messageWindow.surfaces[MessageWindow::kComposed];
            barBack = 0;
            for (int x = 198; x < 800; x += 2) barBack += PixelOf(g_app.backSurface, x, 466) != PixelOf(box, x, 22);
        });
        game.RunUntil(kTitleUp + 3100);
        EXPECT_EQ(barOff, 0);
        EXPECT_EQ(badgeOff, 0);
        EXPECT_GT(barBack, 50);
        game.Shutdown();
    }
}

TEST_F(MediaOverlay, SkipStartedOnAnUnreadLineBeforeAnEventAreaStillWaitsThere) {
    // Skipping unread text is off, so skip stops at once; the event wait it ran into stays.
    Start("CF BGA\r\nEF 0\r\nEventInit\r\nEventSet 100 100 50 50 40 7\r\n\"click the area\"\r\nEventStart\r\n"
          "if f0 == 7\r\n  \"hit\"\r\nelse\r\n  \"missed\"\r\nendif\r\n");
    g_systemSettings.data.skipUnread = 0;
    NewGame();
    driver.At(kTitleUp + 250, [] { platform::InjectMouseMove(GameDriver::Window(), 400, 300, false); });
    driver.Key(kTitleUp + 300, 'P');
    driver.At(kTitleUp + 500, [] {
        EXPECT_EQ(Game()->mode, GameScreen::kModeEventWait);
        EXPECT_EQ(Entry(0), "click the area");
    });
    ClickAt(kTitleUp + 600, 120, 120);
    driver.At(kTitleUp + 800, [] { EXPECT_EQ(Entry(0), "hit"); });
    driver.RunUntil(kTitleUp + 900);
}
