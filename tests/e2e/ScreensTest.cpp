// The program as a player meets it: logo, warning and title menu, a new game read line by line
// with clicks, auto and skip, the waits of the scenario, and the yes/no questions.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstring>
#include <fstream>
#include <string>

#include "app/Application.h"
#include "app/Globals.h"
#include "app/InputManager.h"
#include "app/PassScheduler.h"
#include "app/SaveSlots.h"
#include "app/SystemSettings.h"
#include "effects/ScreenOverlay.h"
#include "engine/PngCodec.h"
#include "message/MessageWindow.h"
#include "platform/Keys.h"
#include "platform/MessageBox.h"
#include "platform/TestInput.h"
#include "screens/GameScreen.h"
#include "screens/TitleScreen.h"
#include "script/Script.h"
#include "support/BackPixel.h"
#include "support/GameDriver.h"
#include "support/TestDisplay.h"

namespace {

// Surface order 0x00RRGGBB; red equals blue, so that the container's channel order does not
// matter to the probes.
constexpr uint32_t kLogoColour = 0x00A030A0;
constexpr uint32_t kWarningColour = 0x0020C020;
constexpr uint32_t kMenuColour = 0x00506050;
constexpr uint32_t kHighlightColour = 0x00E0E0E0;

// Where the title items and the dialog buttons are.
constexpr int kNewGameX = 100;
constexpr int kNewGameY = 212 + 15;
constexpr int kQuitItemY = 212 + 36 * 8 + 15;
constexpr int kYesX = 304 + 45;
constexpr int kButtonY = 307 + 18;
// A click inside the text box, away from the button bar.
constexpr int kTextX = 400;
constexpr int kTextY = 540;

// The title is up once the logo (3000 ms), the warning (3000 ms) and the title's cross-fade
// have played from the start at 1000.
constexpr uint32_t kTitleUp = 8500;

void WritePicture(const std::string& folder, const char* name, int width, int height, uint32_t colour,
                  uint32_t lowerColour = 0) {
    TestDisplay display;
    PixelSurface* picture = display.Surface(width, height);
    picture->Fill(colour, nullptr);
    if (height > 600) {
        Rect lower = {0, 600, width, height};
        picture->Fill(lowerColour, &lower);
    }
    PngCodec codec;
    codec.SaveContainer((folder + "/cg/" + name + ".mrp").c_str(), picture);
}

void WriteText(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary);
    out << text;
}

GameScreen* Game() { return static_cast<GameScreen*>(g_app.GetScreen(kScreenGame)); }
TitleScreen* Title() { return static_cast<TitleScreen*>(g_app.GetScreen(kScreenTitle)); }

std::string NewestText() { return g_messageWindow.logText[0] != nullptr ? g_messageWindow.logText[0] : ""; }

bool Revealing() { return g_messageWindow.revealCursor != nullptr; }

// A game folder with the screens' pictures and a scenario compiled at start (mode 3). Messages
// are swallowed so that a picture the screens do not need here stays quiet.
class Screens : public ::testing::Test {
protected:
    void SetUp() override {
        mkdir((driver.Folder() + "/cg").c_str(), 0755);
        WritePicture(driver.Folder(), "plogo", 800, 600, kLogoColour);
        WritePicture(driver.Folder(), "pwarn", 800, 600, kWarningColour);
        WritePicture(driver.Folder(), "p_menu", 800, 870, kMenuColour, kHighlightColour);
        WritePicture(driver.Folder(), "p_MsgBox20", 500, 530, 0x00FFFFFF);
        platform::SetMessageBoxHook([this](const char* text, const char*, uint32_t) {
            boxes.emplace_back(text);
            return platform::IDYES;
        });
    }
    void TearDown() override { platform::SetMessageBoxHook(nullptr); }

    // Starts with `source` as the scenario; text shown glyph by glyph at 20 ms, auto at 1000 ms.
    void Start(const std::string& source) {
        WriteText(driver.Folder() + "/velmo_sce.txt", "$ start\r\n" + source);
        ASSERT_EQ(driver.Start("3"), 1);
        SystemData& data = g_systemSettings.data;
        data.textSpeed = 20;
        data.autoSpeed = 25;
        data.skipUnread = 0;
        std::memset(data.readMarks, 0, sizeof data.readMarks);
    }
    // The mouse comes to rest on the spot before it clicks, as a player's does: the menus
    // take a step that moved the mouse as a hover and nothing else.
    void ClickAt(uint32_t at, int x, int y) {
        driver.MoveThenClick(at, x, y);
    }
    // New game from the title at `at`.
    void NewGame(uint32_t at) { ClickAt(at, kNewGameX, kNewGameY); }

    GameDriver driver;
    std::vector<std::string> boxes;
};

const char kThreeLines[] =
    "\"一行目のテキストです。\"\r\n"
    "ミナ「二行目は、話す人の名前つき。」\r\n"
    "\"三行目のテキストです。\"\r\n"
    "\"四行目のテキストです。\"\r\n";

}  // namespace

TEST_F(Screens, LogoThenWarningThenTitleAndAClickChangesNothing) {
    Start(kThreeLines);
    driver.Click(1500, 400, 300);
    driver.At(3900, [] {
        EXPECT_EQ(g_app.currentScreen, kScreenLogo);
        EXPECT_EQ(BackPixel(400, 300), kLogoColour);
    });
    // The warning's cross-fade starts 3000 ms after the logo's and blocks while it plays.
    driver.At(4100, [] {
        EXPECT_EQ(g_app.currentScreen, kScreenLogo);
        EXPECT_EQ(BackPixel(400, 300), kWarningColour);
    });
    driver.At(6900, [] { EXPECT_EQ(BackPixel(400, 300), kWarningColour); });
    driver.At(kTitleUp, [] {
        EXPECT_EQ(g_app.currentScreen, kScreenTitle);
        EXPECT_EQ(Title()->state, TitleScreen::kStateMenu);
        EXPECT_EQ(BackPixel(600, 300), kMenuColour);
    });
    // Hovering an item draws its highlighted picture; moving off it takes it away.
    driver.At(kTitleUp + 100, [] { platform::InjectMouseMove(GameDriver::Window(), kNewGameX, kNewGameY, false); });
    driver.At(kTitleUp + 200, [] { EXPECT_EQ(BackPixel(kNewGameX, kNewGameY), kHighlightColour); });
    driver.At(kTitleUp + 300, [] { platform::InjectMouseMove(GameDriver::Window(), 600, 100, false); });
    driver.At(kTitleUp + 400, [] { EXPECT_EQ(BackPixel(kNewGameX, kNewGameY), kMenuColour); });
    driver.RunUntil(kTitleUp + 500);
    EXPECT_FALSE(driver.Ended());
}

TEST_F(Screens, TitleKeysWrapAndTheQuitQuestionCancelsAndQuits) {
    Start(kThreeLines);
    driver.Key(kTitleUp, platform::VK_UP);
    driver.At(kTitleUp + 100, [] { EXPECT_EQ(Title()->keyCursor, 8); });
    driver.Key(kTitleUp + 200, platform::VK_DOWN);
    driver.At(kTitleUp + 300, [] { EXPECT_EQ(Title()->keyCursor, 0); });
    driver.Key(kTitleUp + 400, platform::VK_UP);
    driver.At(kTitleUp + 500, [] { EXPECT_EQ(Title()->keyCursor, 8); });
    driver.Key(kTitleUp + 600, platform::VK_ESCAPE);
    driver.At(kTitleUp + 700, [] {
        EXPECT_EQ(Title()->state, TitleScreen::kStateDialog);
        // The darkened menu: each channel times 0x88 / 256.
        EXPECT_EQ(BackPixel(600, 100), 0x002A332Au);
    });
    // Esc answers no: the menu comes back through its cross-fade.
    driver.Key(kTitleUp + 800, platform::VK_ESCAPE);
    driver.At(kTitleUp + 1500, [] {
        EXPECT_EQ(Title()->state, TitleScreen::kStateMenu);
        EXPECT_EQ(BackPixel(600, 100), kMenuColour);
    });
    ClickAt(kTitleUp + 1600, kNewGameX, kQuitItemY);
    driver.At(kTitleUp + 1700, [] { EXPECT_EQ(Title()->state, TitleScreen::kStateDialog); });
    ClickAt(kTitleUp + 1800, kYesX, kButtonY);
    driver.Run(500);
    EXPECT_TRUE(driver.Ended());
    EXPECT_EQ(g_app.currentScreen, kScreenQuit);
}

TEST_F(Screens, NewGameRevealsTheFirstLineAndClicksCompleteThenAdvance) {
    Start(kThreeLines);
    NewGame(kTitleUp);
    driver.At(kTitleUp + 60, [] {
        EXPECT_EQ(g_app.currentScreen, kScreenGame);
        EXPECT_EQ(NewestText(), "一行目のテキストです。");
        EXPECT_TRUE(Revealing());
    });
    // Eleven glyphs at 20 ms: the first click lands while they are typed and only completes.
    ClickAt(kTitleUp + 150, kTextX, kTextY);
    driver.At(kTitleUp + 220, [] {
        EXPECT_FALSE(Revealing());
        EXPECT_EQ(NewestText(), "一行目のテキストです。");
    });
    driver.At(kTitleUp + 500, [] { EXPECT_EQ(NewestText(), "一行目のテキストです。"); });
    ClickAt(kTitleUp + 600, kTextX, kTextY);
    driver.At(kTitleUp + 660, [] {
        EXPECT_EQ(NewestText(), "「二行目は、話す人の名前つき。」");
        ASSERT_NE(g_messageWindow.logName[0], nullptr);
        EXPECT_STREQ(g_messageWindow.logName[0], "ミナ");
    });
    // Left alone, the line finishes by itself; the next click advances at once.
    driver.At(kTitleUp + 1200, [] { EXPECT_FALSE(Revealing()); });
    ClickAt(kTitleUp + 1300, kTextX, kTextY);
    driver.At(kTitleUp + 1360, [] { EXPECT_EQ(NewestText(), "三行目のテキストです。"); });
    driver.RunUntil(kTitleUp + 1400);
}

TEST_F(Screens, TextSpeedOneShowsEachLineWhole) {
    Start(kThreeLines);
    driver.At(kTitleUp - 100, [] { g_systemSettings.data.textSpeed = 1; });
    NewGame(kTitleUp);
    driver.At(kTitleUp + 60, [] {
        EXPECT_EQ(NewestText(), "一行目のテキストです。");
        EXPECT_FALSE(Revealing());
    });
    driver.RunUntil(kTitleUp + 100);
}

TEST_F(Screens, AutoAdvancesAutoSpeedTimesFortyAfterTheLineIsShown) {
    Start(kThreeLines);
    NewGame(kTitleUp);
    driver.Key(kTitleUp + 500, 'A');
    // The line was complete when A came: the timer runs 25 × 40 ms from then.
    driver.At(kTitleUp + 1400, [] {
        EXPECT_EQ(Game()->gameState, kGameAuto);
        EXPECT_EQ(NewestText(), "一行目のテキストです。");
    });
    driver.At(kTitleUp + 1600, [] { EXPECT_EQ(NewestText(), "「二行目は、話す人の名前つき。」"); });
    // The second line takes about 300 ms to type, then its own 1000 ms.
    driver.At(kTitleUp + 2700, [] { EXPECT_EQ(NewestText(), "「二行目は、話す人の名前つき。」"); });
    driver.At(kTitleUp + 3100, [] { EXPECT_EQ(NewestText(), "三行目のテキストです。"); });
    // Any click ends auto.
    ClickAt(kTitleUp + 3200, kTextX, kTextY);
    driver.At(kTitleUp + 3300, [] { EXPECT_EQ(Game()->gameState, kGameReading); });
    driver.RunUntil(kTitleUp + 3400);
}

TEST_F(Screens, SkipStopsAtTheFirstUnreadLine) {
    Start(kThreeLines);
    // Lines 1 to 3 were read in an earlier game; line 4 is new.
    driver.At(kTitleUp - 100, [] {
        for (int serial = 0; serial < 3; ++serial) g_systemSettings.data.readMarks[serial] = 1;
    });
    NewGame(kTitleUp);
    driver.Key(kTitleUp + 300, 'P');
    driver.At(kTitleUp + 600, [] {
        EXPECT_EQ(NewestText(), "四行目のテキストです。");
        EXPECT_EQ(Game()->gameState, kGameReading);
        EXPECT_EQ(g_script.skipStop, 1);
    });
    driver.RunUntil(kTitleUp + 700);
}

TEST_F(Screens, SkipEndsOnAnyInput) {
    Start("$ loop\r\n\"繰り返しの行。\"\r\nGoto loop\r\n");
    driver.At(kTitleUp - 100, [] { g_systemSettings.data.skipUnread = 1; });
    NewGame(kTitleUp);
    ClickAt(kTitleUp + 300, 198 + 66 * 4 + 10, 460);  // the bar's skip button
    driver.At(kTitleUp + 400, [] { EXPECT_EQ(Game()->gameState, kGameSkip); });
    driver.Key(kTitleUp + 500, platform::VK_RETURN);
    driver.At(kTitleUp + 600, [] { EXPECT_EQ(Game()->gameState, kGameReading); });
    driver.RunUntil(kTitleUp + 700);
}

TEST_F(Screens, TimedSleepSuspendsAndKeyWaitWaitsForAKey) {
    Start(
        "\"眠る前の行。\"\r\nSleep 500\r\n\"目覚めた行。\"\r\nKeyWait\r\n\"キーの後の行。\"\r\n");
    NewGame(kTitleUp);
    ClickAt(kTitleUp + 400, kTextX, kTextY);  // the line is whole: runs into the sleep
    driver.At(kTitleUp + 500, [] {
        EXPECT_EQ(Game()->mode, GameScreen::kModeTimedWait);
        EXPECT_FALSE(Game()->ShouldDrawBar());
        EXPECT_EQ(NewestText(), "眠る前の行。");
    });
    driver.At(kTitleUp + 1100, [] {
        EXPECT_EQ(Game()->mode, GameScreen::kModeReading);
        EXPECT_EQ(NewestText(), "目覚めた行。");
    });
    ClickAt(kTitleUp + 1400, kTextX, kTextY);
    driver.At(kTitleUp + 1500, [] {
        EXPECT_EQ(Game()->gameState, kGameKeyWait);
        EXPECT_EQ(NewestText(), "目覚めた行。");
    });
    driver.Key(kTitleUp + 1600, 'K');
    driver.At(kTitleUp + 1700, [] { EXPECT_EQ(NewestText(), "キーの後の行。"); });
    driver.RunUntil(kTitleUp + 1800);
}

TEST_F(Screens, AKeyWaitAtTheVeryStartOfANewGameWaitsForAKey) {
    // The new game runs the scenario into the key wait before the game screen's first step.
    Start("KeyWait\r\n\"鍵のあと。\"\r\n");
    NewGame(kTitleUp);
    driver.At(kTitleUp + 300, [] {
        EXPECT_EQ(Game()->gameState, kGameKeyWait);
        EXPECT_FALSE(Game()->ShouldDrawBar());
        EXPECT_EQ(NewestText(), "");
    });
    driver.Key(kTitleUp + 400, platform::VK_SPACE);
    driver.At(kTitleUp + 500, [] {
        EXPECT_EQ(Game()->gameState, kGameReading);
        EXPECT_EQ(NewestText(), "鍵のあと。");
    });
    driver.RunUntil(kTitleUp + 600);
}

TEST_F(Screens, ClickWaitPointPausesUntilAClick) {
    Start("\"前半です。@kw後半は、もう少し長い文です。\"\r\n\"次の行。\"\r\n");
    NewGame(kTitleUp);
    driver.At(kTitleUp + 400, [] {
        EXPECT_EQ(Game()->gameState, kGamePaused);
        EXPECT_TRUE(Revealing());
    });
    ClickAt(kTitleUp + 500, kTextX, kTextY);
    // The click only lifts the pause; the rest is typed glyph by glyph.
    driver.At(kTitleUp + 560, [] {
        EXPECT_EQ(Game()->gameState, kGameReading);
        EXPECT_TRUE(Revealing());
    });
    driver.At(kTitleUp + 900, [] {
        EXPECT_FALSE(Revealing());
        EXPECT_EQ(NewestText(), "前半です。@kw後半は、もう少し長い文です。");
    });
    driver.RunUntil(kTitleUp + 1000);
}

TEST_F(Screens, TheSaveButtonAtAClickWaitPointLiftsThePauseAndOpensTheSaveScreenOnceTheLineIsWhole) {
    // In the pause only C, F, W and P act; a click, on the bar or not, lifts it and the line is
    // typed on. A whole line takes the bar's click.
    Start("\"前半です。@kw後半は、もう少し長い文です。\"\r\n\"次の行。\"\r\n");
    NewGame(kTitleUp);
    const int saveX = 198 + 32, saveY = 457 + 9;
    driver.At(kTitleUp + 400, [] { ASSERT_EQ(Game()->gameState, kGamePaused); });
    ClickAt(kTitleUp + 500, saveX, saveY);
    driver.At(kTitleUp + 560, [] {
        EXPECT_EQ(g_app.currentScreen, kScreenGame);
        EXPECT_EQ(Game()->gameState, kGameReading);
        EXPECT_TRUE(Revealing());
    });
    driver.At(kTitleUp + 900, [] { ASSERT_FALSE(Revealing()); });
    ClickAt(kTitleUp + 1000, saveX, saveY);
    driver.At(kTitleUp + 1100, [] { EXPECT_EQ(g_app.currentScreen, kScreenSaveLoad); });
    driver.RunUntil(kTitleUp + 1200);
}

TEST_F(Screens, AClickWhileTypingRunsThroughTwoClickWaitPointsAndReadingGoesOn) {
    // Revealed at once, the line passes both pauses and ends whole: the screen reads on, with
    // no pause left behind that would swallow the next click.
    Start("\"ここまでが前半の長い文です、@kw中ほど、@kw後半。\"\r\n\"次の行。\"\r\n");
    NewGame(kTitleUp);
    ClickAt(kTitleUp + 150, kTextX, kTextY);
    driver.At(kTitleUp + 250, [] {
        EXPECT_FALSE(Revealing());
        EXPECT_EQ(Game()->gameState, kGameReading);
        EXPECT_TRUE(Game()->ShouldDrawBar());
    });
    ClickAt(kTitleUp + 400, kTextX, kTextY);
    driver.At(kTitleUp + 500, [] { EXPECT_EQ(NewestText(), "次の行。"); });
    driver.RunUntil(kTitleUp + 600);
}

TEST_F(Screens, BackFromTheSaveScreenOrAQuestionAfterALineWithClickWaitPointsReadingGoesOn) {
    // The way back redraws the line whole, through its pauses: reading must go on as before,
    // the bar and the end-of-line mark shown and the first click acting (on the text, or on
    // the bar's save button).
    const char kPausedLine[] = "\"前半、@kw中ほど、@kw後半。\"\r\n";
    Start(std::string(kPausedLine) + kPausedLine + kPausedLine + "\"終わり。\"\r\n");
    NewGame(kTitleUp);
    const int noX = 406 + 45, saveX = 198 + 32, saveY = 457 + 9;
    struct WayOut {
        const char* name;
        uint32_t virtualKey;  // 0: the bar's save button
        int32_t mode;
        bool thenSave;  // the first click after coming back is on the save button, else the text
    };
    const WayOut ways[] = {{"save screen", 0, GameScreen::kModeZones, false},
                           {"quit question", platform::VK_ESCAPE, GameScreen::kModeQuitDialog, false},
                           {"title question", 'Q', GameScreen::kModeTitleDialog, true}};
    uint32_t t = kTitleUp;
    for (const WayOut& way : ways) {
        SCOPED_TRACE(way.name);
        // Both pauses lifted by clicks, then the line is whole.
        ClickAt(t + 500, kTextX, kTextY);
        ClickAt(t + 800, kTextX, kTextY);
        driver.At(t + 1000, [] {
            ASSERT_FALSE(Revealing());
            ASSERT_EQ(Game()->gameState, kGameReading);
        });
        if (way.virtualKey == 0) {
            ClickAt(t + 1100, saveX, saveY);
            driver.At(t + 1200, [] { EXPECT_EQ(g_app.currentScreen, kScreenSaveLoad); });
            driver.Key(t + 1300, platform::VK_ESCAPE);
        } else {
            driver.Key(t + 1100, way.virtualKey);
            driver.At(t + 1200, [way] { EXPECT_EQ(Game()->mode, way.mode); });
            ClickAt(t + 1300, noX, kButtonY);
        }
        driver.At(t + 2000, [way] {
            SCOPED_TRACE(way.name);
            EXPECT_EQ(g_app.currentScreen, kScreenGame);
            EXPECT_EQ(Game()->mode, GameScreen::kModeReading);
            EXPECT_EQ(Game()->gameState, kGameReading);
            EXPECT_TRUE(Game()->ShouldDrawBar());
            EXPECT_FALSE(Revealing());
            EXPECT_EQ(g_screenOverlay.cursorOn, 1);
        });
        t += 2000;
        if (way.thenSave) {
            ClickAt(t + 100, saveX, saveY);
            driver.At(t + 200, [] { EXPECT_EQ(g_app.currentScreen, kScreenSaveLoad); });
        } else {
            ClickAt(t + 100, kTextX, kTextY);
            driver.At(t + 200, [] { EXPECT_TRUE(Revealing()); });
        }
        t += 200;
    }
    driver.RunUntil(t + 100);
}

TEST_F(Screens, HeldCtrlReadsLineAfterLineWithoutKeyRepeats) {
    // One press and no repeat events, as under a window system that sends none: held, Ctrl
    // runs through every line and every click-wait point; let go, reading stops where it is.
    Start("\"一行目。@kw続き。\"\r\n\"二行目。\"\r\n\"三行目@kwです。\"\r\n\"四行目。\"\r\n\"五行目。\"\r\n"
          "Sleep 3000\r\n\"六行目。\"\r\n\"七行目。\"\r\n");
    NewGame(kTitleUp);
    const uint32_t press = kTitleUp + 300;
    driver.At(press, [] { GameDriver::PressKey(platform::VK_CONTROL, true); });
    driver.At(press + 600, [] { EXPECT_EQ(NewestText(), "五行目。"); });
    // A mouse move on the way clears the pending code; the held key brings it back.
    driver.At(press + 700, [] { platform::InjectMouseMove(GameDriver::Window(), 300, 300, false); });
    driver.At(press + 3700, [] { EXPECT_EQ(NewestText(), "七行目。"); });
    driver.At(press + 3800, [] { GameDriver::PressKey(platform::VK_CONTROL, false); });
    driver.RunUntil(press + 4000);
    EXPECT_EQ(g_input.pending, 0);
}

TEST_F(Screens, EventWaitTakesTheValueOfTheClickedArea) {
    Start("\"場所を選んでください。\"\r\nEventStart\r\n\"選ばれた。\"\r\n");
    driver.At(kTitleUp - 100, [] {
        g_script.eventAreas[0] = {100, 100, 200, 100, 30, 7};
        g_script.eventCount = 1;
    });
    NewGame(kTitleUp);
    ClickAt(kTitleUp + 400, kTextX, kTextY);
    driver.At(kTitleUp + 600, [] {
        EXPECT_EQ(Game()->mode, GameScreen::kModeEventWait);
        EXPECT_EQ(g_scenarioState.localFlags[0], -1);
    });
    // Outside every area nothing happens.
    ClickAt(kTitleUp + 700, 700, 300);
    driver.At(kTitleUp + 800, [] { EXPECT_EQ(Game()->mode, GameScreen::kModeEventWait); });
    ClickAt(kTitleUp + 900, 150, 150);
    driver.At(kTitleUp + 1000, [] {
        EXPECT_EQ(g_scenarioState.localFlags[0], 7);
        EXPECT_EQ(NewestText(), "選ばれた。");
    });
    driver.RunUntil(kTitleUp + 1100);
}

TEST_F(Screens, TrainerPointIsSkippedAndReadingGoesOn) {
    Start("\"訓練の前。\"\r\nTrainer\r\n\"訓練の後。\"\r\n");
    NewGame(kTitleUp);
    ClickAt(kTitleUp + 400, kTextX, kTextY);
    driver.At(kTitleUp + 600, [] {
        EXPECT_EQ(g_app.currentScreen, kScreenGame);
        EXPECT_EQ(NewestText(), "訓練の後。");
        EXPECT_EQ(Game()->gameState, kGameReading);
    });
    driver.RunUntil(kTitleUp + 700);
}

TEST_F(Screens, GameDialogsReturnToTheTitleOrQuitAndReadMarksAreSaved) {
    Start(kThreeLines);
    NewGame(kTitleUp);
    ClickAt(kTitleUp + 400, kTextX, kTextY);
    ClickAt(kTitleUp + 500, kTextX, kTextY);
    // Esc asks to quit; Esc again returns to the game with the line whole.
    driver.Key(kTitleUp + 1000, platform::VK_ESCAPE);
    driver.At(kTitleUp + 1100, [] { EXPECT_EQ(Game()->mode, GameScreen::kModeQuitDialog); });
    driver.Key(kTitleUp + 1200, platform::VK_ESCAPE);
    driver.At(kTitleUp + 1900, [] {
        EXPECT_EQ(Game()->mode, GameScreen::kModeReading);
        EXPECT_FALSE(Revealing());
    });
    // Arrow keys start on yes, then alternate.
    driver.Key(kTitleUp + 2000, 'Q');
    driver.Key(kTitleUp + 2100, platform::VK_RIGHT);
    driver.At(kTitleUp + 2200, [] {
        EXPECT_EQ(Game()->mode, GameScreen::kModeTitleDialog);
        EXPECT_EQ(Game()->hoverId, GameScreen::kYesZone);
    });
    driver.Key(kTitleUp + 2300, platform::VK_LEFT);
    driver.At(kTitleUp + 2400, [] { EXPECT_EQ(Game()->hoverId, GameScreen::kNoZone); });
    driver.Key(kTitleUp + 2500, platform::VK_LEFT);
    driver.Key(kTitleUp + 2600, platform::VK_RETURN);
    driver.At(kTitleUp + 3500, [] {
        EXPECT_EQ(g_app.currentScreen, kScreenTitle);
        EXPECT_EQ(Title()->state, TitleScreen::kStateMenu);
    });
    // A second game, then quit from the game with the mouse.
    NewGame(kTitleUp + 3600);
    driver.Key(kTitleUp + 4000, platform::VK_ESCAPE);
    ClickAt(kTitleUp + 4200, kYesX, kButtonY);
    driver.Run(500);
    ASSERT_TRUE(driver.Ended());
    driver.Shutdown();
    SystemSettings reread;
    ASSERT_EQ(reread.LoadFrom((driver.Folder() + "/velmo_system.dat").c_str()), 1);
    EXPECT_EQ(reread.data.readMarks[0] & 1, 1);
    EXPECT_EQ(reread.data.readMarks[1] & 1, 1);
    EXPECT_EQ(reread.data.readMarks[2] & 1, 0);
}

// With nothing to do the loop sleeps: no pass and no present on the title or at a click wait,
// while the glyphs still come on their 20 ms and a click is answered at once.
TEST_F(Screens, TheTitleAndAClickWaitSleepUntilInputAndPresentNothingNew) {
    Start(kThreeLines);
    auto presents = [] { return platform::GetPresentCounts(GameDriver::Window()).presents; };
    uint64_t before = 0;
    driver.At(kTitleUp + 100, [&] {
        EXPECT_TRUE(g_passScheduler.Sleeping());
        before = presents();
    });
    driver.At(kTitleUp + 900, [&] { EXPECT_EQ(presents(), before); });
    NewGame(kTitleUp + 1000);
    // Eleven glyphs at 20 ms: half of them at 110 ms, all at 220 ms.
    driver.At(kTitleUp + 1000 + 130, [] { EXPECT_TRUE(Revealing()); });
    driver.At(kTitleUp + 1000 + 260, [] { EXPECT_FALSE(Revealing()); });
    driver.At(kTitleUp + 1500, [&] {
        EXPECT_TRUE(g_passScheduler.Sleeping());
        before = presents();
    });
    driver.At(kTitleUp + 3500, [&] {
        EXPECT_EQ(presents(), before);
        EXPECT_EQ(NewestText(), "一行目のテキストです。");
    });
    ClickAt(kTitleUp + 3600, kTextX, kTextY);
    driver.At(kTitleUp + 3620, [&] {
        EXPECT_EQ(NewestText(), "「二行目は、話す人の名前つき。」");
        EXPECT_GT(presents(), before);
    });
    driver.RunUntil(kTitleUp + 3700);
}

// Back on the title, a click where no item is does nothing, whatever was hovered before the
// game: the item under the mouse is read again when the title comes back.
TEST_F(Screens, ATitleReachedAgainActsOnlyOnTheItemUnderTheMouse) {
    Start("\"一行目のテキストです。\"\r\nProgram 0 0\r\n");
    NewGame(kTitleUp);  // hovers and clicks the new-game item
    ClickAt(kTitleUp + 300, kTextX, kTextY);  // the mouse rests in the text box, then the title comes back
    driver.At(kTitleUp + 1500, [] {
        EXPECT_EQ(g_app.currentScreen, kScreenTitle);
        // A press and release with no move, in empty space.
        platform::InjectMouseButton(GameDriver::Window(), kTextX, kTextY, platform::MOUSE_LEFT, true);
    });
    driver.At(kTitleUp + 1550, [] {
        platform::InjectMouseButton(GameDriver::Window(), kTextX, kTextY, platform::MOUSE_LEFT, false);
    });
    driver.At(kTitleUp + 1800, [] { EXPECT_EQ(g_app.currentScreen, kScreenTitle); });
    driver.RunUntil(kTitleUp + 1900);
}
