// The player at a choice and in the backlog: a choice taken by click or by keys leads to its
// case in either keyword set, the keyboard cursor wraps, skip and auto end at a choice unless
// kept, the backlog scrolls within its entries and fades back, and the keys of the screens
// that are not there yet change nothing.
#include <gtest/gtest.h>

#include <filesystem>

#include <sys/stat.h>

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "app/Application.h"
#include "app/Globals.h"
#include "app/InputManager.h"
#include "app/SystemSettings.h"
#include "engine/PngCodec.h"
#include "engine/Surface.h"
#include "message/MessageWindow.h"
#include "platform/Keys.h"
#include "platform/MessageBox.h"
#include "platform/TestInput.h"
#include "screens/GameScreen.h"
#include "script/Script.h"
#include "script/SelectWindow.h"
#include "support/GameDriver.h"
#include "support/TestDisplay.h"
#include "support/TestPictures.h"

namespace {

constexpr int kNewGameX = 100;
constexpr int kNewGameY = 212 + 15;
constexpr int kTextX = 400;
constexpr int kTextY = 540;
// Three choices stand at y 120, 220 and 320 from x 130.
constexpr int kChoiceX = 400;
constexpr int kChoiceY[3] = {125, 225, 325};
constexpr uint32_t kTitleUp = 8500;
// The first line is whole by then; the click runs on into the choice.
constexpr uint32_t kAtChoice = kTitleUp + 400;

GameScreen* Game() { return static_cast<GameScreen*>(g_app.GetScreen(kScreenGame)); }

std::string Entry(int i) { return g_messageWindow.logText[i] != nullptr ? g_messageWindow.logText[i] : ""; }
std::string Name(int i) { return g_messageWindow.logName[i] != nullptr ? g_messageWindow.logName[i] : ""; }

int CountDifferences(PixelSurface* a, PixelSurface* b, const Rect& area) {
    if (a == nullptr || b == nullptr) return -1;
    auto* pa = static_cast<const uint32_t*>(a->Lock());
    auto* pb = static_cast<const uint32_t*>(b->Lock());
    int differences = 0;
    for (int y = area.top; y < area.bottom; ++y) {
        for (int x = area.left; x < area.right; ++x) {
            const size_t ia = static_cast<size_t>(y) * a->Pitch() + x;
            const size_t ib = static_cast<size_t>(y) * b->Pitch() + x;
            if (pa[ia] != pb[ib]) ++differences;
        }
    }
    a->Unlock();
    b->Unlock();
    return differences;
}

std::string ChoiceScene(bool headerSet) {
    return std::string(headerSet ? "QuorinScript\r\n" : "") + "\"選ぶ前の行。\"\r\n" +
           (headerSet ? "Select (3)\r\n" : "Select\r\n") +
           "case \"一つ目\"\r\n  \"一つ目の行。\"\r\n  break\r\n"
           "case \"二つ目\"\r\n  \"二つ目の行。\"\r\n  break\r\n"
           "case \"三つ目\"\r\n  \"三つ目の行。\"\r\n  break\r\n"
           "endselect\r\n\"後の行。\"\r\n";
}

class Choices : public ::testing::Test {
protected:
    void SetUp() override {
        mkdir((driver.Folder() + "/cg").c_str(), 0755);
        WritePicture(driver.Folder(), "plogo", 800, 600, 0x00A030A0);
        WritePicture(driver.Folder(), "pwarn", 800, 600, 0x0020C020);
        WritePicture(driver.Folder(), "p_menu", 800, 870, 0x00506050);
        WritePicture(driver.Folder(), "p_MsgBox20", 500, 530, 0x00FFFFFF);
        platform::SetMessageBoxHook([](const char*, const char*, uint32_t) { return platform::IDYES; });
    }
    void TearDown() override { platform::SetMessageBoxHook(nullptr); }

    void Start(const std::string& source) {
        // The keyword set a compile ends in stays with the script object of this process.
        g_script.headerMode = 0;
        std::ofstream(driver.Folder() + "/velmo_sce.txt", std::ios::binary) << "$ start\r\n" << source;
        ASSERT_EQ(driver.Start("3"), 1);
        SystemData& data = g_systemSettings.data;
        data.textSpeed = 20;
        data.autoSpeed = 25;
        data.skipUnread = 1;
        data.keepSkipAfterChoice = 0;
        data.keepAutoAfterChoice = 0;
        std::memset(data.readMarks, 0, sizeof data.readMarks);
    }
    void MoveTo(uint32_t at, int x, int y) {
        driver.At(at, [x, y] { platform::InjectMouseMove(GameDriver::Window(), x, y, false); });
    }
    void ClickAt(uint32_t at, int x, int y) {
        driver.MoveThenClick(at, x, y);
    }
    // A new game whose first line is clicked through into the choice.
    void ToChoice() {
        ClickAt(kTitleUp, kNewGameX, kNewGameY);
        ClickAt(kAtChoice, kTextX, kTextY);
        driver.At(kAtChoice + 60, [] { ASSERT_EQ(g_selectWindow.open, 1); });
    }
    // After the pick: the case's line is shown and the choice list entry became the choice.
    void ExpectTaken(uint32_t at, const char* caseLine, const char* choice) {
        driver.At(at, [caseLine, choice] {
            EXPECT_EQ(g_selectWindow.open, 0);
            EXPECT_EQ(Entry(0), caseLine);
            EXPECT_EQ(Name(1), "選択");
            EXPECT_EQ(Entry(1), choice);
            EXPECT_EQ(Entry(2), "選ぶ前の行。");
        });
    }

    GameDriver driver;
};

}  // namespace

TEST_F(Choices, AClickOnAChoiceRunsItsCase) {
    Start(ChoiceScene(false));
    ToChoice();
    driver.At(kAtChoice + 80, [] {
        // The choice list is one log entry until a choice is taken.
        EXPECT_EQ(Name(0), "");
        EXPECT_EQ(Entry(0), "選択肢@n1. 一つ目@n2. 二つ目@n3. 三つ目@n");
    });
    ClickAt(kAtChoice + 200, kChoiceX, kChoiceY[1]);
    ExpectTaken(kAtChoice + 260, "二つ目の行。", "二つ目");
    driver.At(kAtChoice + 270, [] {
        // The choices' texts are gone with the window: the stage shows where they stood.
        EXPECT_EQ(CountDifferences(g_app.backSurface, g_script.TintedCanvas(), Rect{60, 100, 800, 440}), 0);
    });
    // The click that chose does not also run past the case's line.
    driver.At(kAtChoice + 600, [] { EXPECT_EQ(Entry(0), "二つ目の行。"); });
    ClickAt(kAtChoice + 700, kTextX, kTextY);
    driver.At(kAtChoice + 760, [] { EXPECT_EQ(Entry(0), "後の行。"); });
    driver.RunUntil(kAtChoice + 800);
}

TEST_F(Choices, ClicksBesideTheChoicesTakeNothing) {
    Start(ChoiceScene(false));
    ToChoice();
    ClickAt(kAtChoice + 200, 50, 225);      // left of every plate
    ClickAt(kAtChoice + 300, kTextX, kTextY);  // in the text box, away from the bar
    driver.At(kAtChoice + 380, [] {
        EXPECT_EQ(g_selectWindow.open, 1);
        EXPECT_EQ(g_app.currentScreen, kScreenGame);
        EXPECT_EQ(Game()->keyCursor, -1);
    });
    // Down after those clicks starts at the first choice, not on a bar button.
    driver.Key(kAtChoice + 400, platform::VK_DOWN);
    driver.At(kAtChoice + 480, [] { EXPECT_EQ(Game()->hoverId, 12); });
    driver.RunUntil(kAtChoice + 500);
}

TEST_F(Choices, KeysWrapAroundAndEnterTakesTheChoiceInTheHeaderSet) {
    Start(ChoiceScene(true));
    ToChoice();
    // Each key, then the cursor it leaves: Down from none is the first, Up from the first the
    // last, Down from the last the first again.
    struct Step {
        uint32_t key;
        int32_t cursor;
    };
    const Step steps[] = {{platform::VK_DOWN, 0}, {platform::VK_UP, 2}, {platform::VK_DOWN, 0},
                          {platform::VK_DOWN, 1}, {platform::VK_UP, 0}, {platform::VK_UP, 2}};
    uint32_t at = kAtChoice + 200;
    for (const Step& step : steps) {
        driver.Key(at, step.key);
        driver.At(at + 80, [step] {
            EXPECT_EQ(Game()->keyCursor, step.cursor);
            EXPECT_EQ(Game()->hoverId, 12 + step.cursor);
        });
        at += 100;
    }
    driver.Key(at, platform::VK_RETURN);
    ExpectTaken(at + 60, "三つ目の行。", "三つ目");
    driver.RunUntil(at + 100);
}

TEST_F(Choices, DownAfterHoveringTheSecondTakesTheThird) {
    Start(ChoiceScene(false));
    ToChoice();
    MoveTo(kAtChoice + 200, kChoiceX, kChoiceY[1]);
    driver.At(kAtChoice + 260, [] { EXPECT_EQ(Game()->hoverId, 13); });
    driver.Key(kAtChoice + 300, platform::VK_DOWN);
    driver.Key(kAtChoice + 400, platform::VK_RETURN);
    ExpectTaken(kAtChoice + 460, "三つ目の行。", "三つ目");
    driver.RunUntil(kAtChoice + 500);
}

TEST_F(Choices, SkipAndAutoEndAtAChoiceUnlessKept) {
    struct Case {
        uint32_t key;
        int32_t state;
        int keep;
    };
    const Case cases[] = {{'P', kGameSkip, 0}, {'P', kGameSkip, 1}, {'A', kGameAuto, 0}, {'A', kGameAuto, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(1, static_cast<char>(c.key)) + " keep " + std::to_string(c.keep));
        GameDriver run;
        // Every run has its own folder with the pictures of the menus.
        mkdir((run.Folder() + "/cg").c_str(), 0755);
        for (const char* name : {"plogo", "pwarn", "p_MsgBox20"}) {
            WritePicture(run.Folder(), name, 800, 600, 0x00404040);
        }
        WritePicture(run.Folder(), "p_menu", 800, 870, 0x00506050);
        std::ofstream(run.Folder() + "/velmo_sce.txt", std::ios::binary) << "$ start\r\n" << ChoiceScene(false);
        g_script.headerMode = 0;
        ASSERT_EQ(run.Start("3"), 1);
        SystemData& data = g_systemSettings.data;
        data.textSpeed = 1;
        data.autoSpeed = 5;
        data.skipUnread = 1;
        data.keepSkipAfterChoice = static_cast<uint8_t>(c.key == 'P' ? c.keep : 0);
        data.keepAutoAfterChoice = static_cast<uint8_t>(c.key == 'A' ? c.keep : 0);
        run.At(kTitleUp - 40, [] { platform::InjectMouseMove(GameDriver::Window(), kNewGameX, kNewGameY, false); });
        run.Click(kTitleUp, kNewGameX, kNewGameY);
        run.Key(kTitleUp + 300, c.key);
        // Skip or auto runs into the choice and waits there in its mode.
        run.At(kTitleUp + 700, [c] {
            EXPECT_EQ(g_selectWindow.open, 1);
            EXPECT_EQ(Game()->gameState, c.state);
        });
        run.At(kTitleUp + 760,
               [] { platform::InjectMouseMove(GameDriver::Window(), kChoiceX, kChoiceY[0], false); });
        run.Click(kTitleUp + 800, kChoiceX, kChoiceY[0]);
        run.At(kTitleUp + 840, [c] {
            EXPECT_EQ(g_selectWindow.open, 0);
            // Kept skip runs on through the case; everything else stops at its line.
            const bool skipping = c.keep != 0 && c.state == kGameSkip;
            EXPECT_EQ(Entry(skipping ? 1 : 0), "一つ目の行。");
            EXPECT_EQ(Game()->gameState, c.keep != 0 ? c.state : kGameReading);
        });
        run.RunUntil(kTitleUp + 900);
        run.Shutdown();
    }
}

namespace {

const char kFiveLines[] =
    "\"一行目。\"\r\n\"二行目。\"\r\n\"三行目。\"\r\n\"四行目。\"\r\n\"五行目。\"\r\n\"六行目。\"\r\n";

// Zones of the log screen.
constexpr int kOlderPageX = 760, kOlderPageY = 150;
constexpr int kReturnX = 700, kReturnY = 25;

int32_t LogTop() { return g_messageWindow.logTop; }

}  // namespace

TEST_F(Choices, TheBacklogScrollsWithinItsEntriesAndFadesBackToTheWholeMessage) {
    Start(kFiveLines);
    driver.At(kTitleUp - 100, [] { g_systemSettings.data.textSpeed = 1; });
    ClickAt(kTitleUp, kNewGameX, kNewGameY);
    // Four clicks: the fifth line is the newest of five entries.
    for (uint32_t i = 1; i <= 4; ++i) ClickAt(kTitleUp + 100 * i, kTextX, kTextY);
    ClickAt(kTitleUp + 600, 198 + 66 * 7 + 10, 460);  // the bar's backlog button
    driver.At(kTitleUp + 660, [] {
        EXPECT_EQ(Game()->mode, GameScreen::kModeBacklog);
        EXPECT_EQ(g_messageWindow.logCount, 5);
        EXPECT_EQ(LogTop(), 0);
        EXPECT_TRUE(g_input.zones[7].enabled);
        EXPECT_FALSE(g_input.zones[8].enabled);  // the bar's zones are gone
    });
    // Each key or notch, then the page it leaves: older stops at 2 with five entries, newer at 0.
    struct Step {
        int kind;  // 0 key, 1 wheel
        int value;
        int32_t top;
    };
    const Step steps[] = {{0, platform::VK_UP, 1},
                          {0, platform::VK_UP, 2},
                          {1, 1, 2},
                          {0, platform::VK_DOWN, 1},
                          {1, -1, 0},
                          {1, -1, 0},
                          {1, 1, 1}};
    uint32_t at = kTitleUp + 700;
    for (const Step& step : steps) {
        if (step.kind == 0) {
            driver.Key(at, static_cast<uint32_t>(step.value));
        } else {
            driver.Wheel(at, step.value);
        }
        driver.At(at + 80, [step] { EXPECT_EQ(LogTop(), step.top); });
        at += 100;
    }
    // The button for three older entries is held to the same bound.
    ClickAt(at, kOlderPageX, kOlderPageY);
    driver.At(at + 80, [] {
        EXPECT_EQ(LogTop(), 2);
        EXPECT_EQ(Game()->mode, GameScreen::kModeBacklog);
    });
    driver.Key(at + 200, platform::VK_ESCAPE);
    // The cross-fade back takes its frames first.
    driver.At(at + 800, [] {
        // Back to reading, not into the quit question that Esc asks while reading.
        EXPECT_EQ(Game()->mode, GameScreen::kModeReading);
        EXPECT_EQ(g_messageWindow.textRect, (Rect{20, 456, 750, 595}));
        EXPECT_EQ(g_messageWindow.revealCursor, nullptr);
        EXPECT_EQ(Entry(0), "五行目。");
        EXPECT_EQ(g_input.zones[8].enabled, 1);
    });
    // Reading goes on where it was.
    ClickAt(at + 900, kTextX, kTextY);
    driver.At(at + 960, [] { EXPECT_EQ(Entry(0), "六行目。"); });
    driver.RunUntil(at + 1000);
}

TEST_F(Choices, AShortLogOpenedWithTheBoxHiddenShowsItsEntriesAndStaysOnItsFirstPage) {
    Start(kFiveLines);
    driver.At(kTitleUp - 100, [] { g_systemSettings.data.textSpeed = 1; });
    ClickAt(kTitleUp, kNewGameX, kNewGameY);
    ClickAt(kTitleUp + 100, kTextX, kTextY);
    driver.RightClick(kTitleUp + 200, kTextX, kTextY);  // hides the text box
    // Up opens the log, then every way of going older.
    driver.Key(kTitleUp + 300, platform::VK_UP);
    driver.Key(kTitleUp + 400, platform::VK_UP);
    ClickAt(kTitleUp + 500, kOlderPageX, kOlderPageY);
    driver.At(kTitleUp + 580, [] {
        EXPECT_EQ(Game()->mode, GameScreen::kModeBacklog);
        EXPECT_EQ(g_messageWindow.logCount, 2);
        EXPECT_EQ(LogTop(), 0);
        // The page was typed out whole although the game's box was hidden.
        EXPECT_EQ(g_messageWindow.revealCursor, nullptr);
    });
    // Back in the game the box is there again, its message whole.
    ClickAt(kTitleUp + 700, kReturnX, kReturnY);
    driver.At(kTitleUp + 1300, [] {
        EXPECT_EQ(Game()->mode, GameScreen::kModeReading);
        EXPECT_EQ(g_messageWindow.shown, 1);
        EXPECT_EQ(Entry(0), "二行目。");
    });
    driver.RunUntil(kTitleUp + 1350);
}

TEST_F(Choices, TheSoundKeyAndButtonOpenTheSoundPageAndEscapeComesBackToTheSameLine) {
    Start(ChoiceScene(false));
    ClickAt(kTitleUp, kNewGameX, kNewGameY);
    uint32_t at = kTitleUp + 300;
    // Opens the sound page by a key or the bar's sound button, leaves it with Escape, and
    // finds the game where it was: reading on, or at the open choice.
    auto visit = [this, &at](bool byKey, bool atChoice) {
        if (byKey) {
            driver.Key(at, 'V');
        } else {
            ClickAt(at, 198 + 66 * 3 + 10, 460);
        }
        driver.At(at + 1500, [] {
            EXPECT_EQ(g_app.currentScreen, kScreenConfig);
            EXPECT_EQ(g_app.GetScreen(kScreenConfig)->GetState(), 4);
        });
        driver.Key(at + 1600, platform::VK_ESCAPE);
        driver.At(at + 3000, [atChoice] {
            EXPECT_EQ(g_app.currentScreen, kScreenGame);
            EXPECT_EQ(g_selectWindow.open, atChoice ? 1 : 0);
            EXPECT_EQ(Entry(0), atChoice ? "選択肢@n1. 一つ目@n2. 二つ目@n3. 三つ目@n" : "選ぶ前の行。");
        });
        at += 3100;
    };
    visit(true, false);
    visit(false, false);
    ClickAt(at, kTextX, kTextY);
    at += 300;
    visit(false, true);  // at a choice only the button leads there
    driver.RunUntil(at);
}

TEST_F(Choices, TheBarKeepsItsLookWhileAChoiceIsOpen) {
    // The demo's text box and buttons over a bright stage: rounded buttons with the stage
    // between them.
    std::filesystem::copy_file(VELMO_SOURCE_DIR "/demo/cg/p_message.mrp", driver.Folder() + "/cg/p_message.mrp");
    WritePicture(driver.Folder(), "bright", 800, 600, 0x00C0D0E0);
    Start("CFMC bright\r\nEF 10\r\n\"選ぶ前の行。\"\r\nSelect\r\ncase 一つ目\r\n\"一つ目の行。\"\r\nbreak\r\n"
          "case 二つ目\r\n\"二つ目の行。\"\r\nbreak\r\nendselect\r\n");
    auto bar = [] {
        std::vector<uint32_t> band;
        auto* pixels = static_cast<const uint32_t*>(g_app.backSurface->Lock());
        for (int y = 457; y < 475; ++y) {
            for (int x = 198; x < 198 + 66 * 9; ++x) band.push_back(pixels[static_cast<size_t>(y) * g_app.backSurface->Pitch() + x]);
        }
        g_app.backSurface->Unlock();
        return band;
    };
    std::vector<uint32_t> reading, choosing;
    ClickAt(kTitleUp, kNewGameX, kNewGameY);
    driver.At(kTitleUp + 3000, [&] {
        ASSERT_EQ(g_selectWindow.open, 0);
        reading = bar();
    });
    ClickAt(kTitleUp + 3200, kTextX, kTextY);
    driver.At(kTitleUp + 3600, [&] {
        ASSERT_EQ(g_selectWindow.open, 1);
        choosing = bar();
    });
    driver.RunUntil(kTitleUp + 3700);
    ASSERT_FALSE(reading.empty());
    EXPECT_EQ(choosing, reading);
}

