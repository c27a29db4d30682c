// The log screen as the player opens it: a taken choice keeps every glyph where the voice
// buttons of other rows would be, and the scroll buttons stay within a short and a full log.
#include <gtest/gtest.h>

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
constexpr uint32_t kTitleUp = 8500;
constexpr int kOlderPageX = 760, kOlderPageY = 150;
constexpr int kNewerPageX = 760, kNewerPageY = 390;

std::vector<uint32_t> Pixels(PixelSurface* surface, const Rect& area) {
    std::vector<uint32_t> out;
    auto* pixels = static_cast<const uint32_t*>(surface->Lock());
    for (int y = area.top; y < area.bottom; ++y) {
        for (int x = area.left; x < area.right; ++x) out.push_back(pixels[static_cast<size_t>(y) * surface->Pitch() + x]);
    }
    surface->Unlock();
    return out;
}

GameScreen* Game() { return static_cast<GameScreen*>(g_app.GetScreen(kScreenGame)); }

class LogScreen : public ::testing::Test {
protected:
    void SetUp() override {
        mkdir((driver.Folder() + "/cg").c_str(), 0755);
        WritePicture(driver.Folder(), "plogo", 800, 600, 0x00A030A0);
        WritePicture(driver.Folder(), "pwarn", 800, 600, 0x0020C020);
        WritePicture(driver.Folder(), "p_menu", 800, 870, 0x00506050);
        WritePicture(driver.Folder(), "BGL", 800, 600, 0x00304070);
        // The demo's own log picture: its frame and buttons over the darkened game.
        std::ifstream in(VELMO_SOURCE_DIR "/demo/cg/p_message_log.mrp", std::ios::binary);
        std::ofstream(driver.Folder() + "/cg/p_message_log.mrp", std::ios::binary) << in.rdbuf();
    }
    void Start(const std::string& source) {
        g_script.headerMode = 0;
        std::ofstream(driver.Folder() + "/velmo_sce.txt", std::ios::binary) << "$ start\r\n" << source;
        ASSERT_EQ(driver.Start("3"), 1);
        g_systemSettings.data.textSpeed = 1;
        std::memset(g_systemSettings.data.readMarks, 0, sizeof g_systemSettings.data.readMarks);
    }
    void ClickAt(uint32_t at, int x, int y) {
        driver.MoveThenClick(at, x, y);
    }
    GameDriver driver;
};

}  // namespace

// The taken choice lies on its row's first line, where the voice button of a voiced entry
// would be: redrawing the buttons must leave its glyphs alone.
TEST_F(LogScreen, ATakenChoiceKeepsTheGlyphsWhereVoiceButtonsWouldBe) {
    Start("CF BGL\r\nEF 0\r\n\"選ぶ前の行。\"\r\n"
          "Select\r\ncase \"はい、鐘の音を聞きました\"\r\n  \"聞いた。\"\r\n  break\r\n"
          "case \"いいえ、道に迷っただけです\"\r\n  \"迷った。\"\r\n  break\r\nendselect\r\n\"後の行。\"\r\n");
    ClickAt(kTitleUp, kNewGameX, kNewGameY);
    ClickAt(kTitleUp + 300, kTextX, kTextY);
    int plateX = 0, plateY = 0;
    driver.At(kTitleUp + 360, [&] {
        ASSERT_EQ(g_selectWindow.open, 1);
        plateX = g_input.zones[12].x + 20;
        plateY = g_input.zones[12].y + 5;
    });
    driver.At(kTitleUp + 460, [&] { platform::InjectMouseMove(GameDriver::Window(), plateX, plateY, false); });
    driver.At(kTitleUp + 500, [&] {
        platform::InjectMouseButton(GameDriver::Window(), plateX, plateY, platform::MOUSE_LEFT, true);
    });
    driver.At(kTitleUp + 550, [&] {
        platform::InjectMouseButton(GameDriver::Window(), plateX, plateY, platform::MOUSE_LEFT, false);
    });
    driver.At(kTitleUp + 760, [] { ASSERT_STREQ(g_messageWindow.logName[1], "選択"); });
    driver.Key(kTitleUp + 900, platform::VK_UP);
    // Oldest entry on top: the line before, the taken choice in the middle, the newest below.
    const Rect middleSquare = {160, 255, 176, 271};
    std::vector<uint32_t> page, buttons;
    driver.At(kTitleUp + 1100, [&] {
        ASSERT_EQ(Game()->mode, GameScreen::kModeBacklog);
        g_messageWindow.logTop = 0;
        g_messageWindow.DrawLogPage();
        page = Pixels(g_app.backSurface, middleSquare);
        g_messageWindow.DrawLogButtons(g_app.backSurface, -1);
        buttons = Pixels(g_app.backSurface, middleSquare);
    });
    driver.RunUntil(kTitleUp + 1200);
    ASSERT_FALSE(page.empty());
    // The eighth character, 聞, is drawn there, and the buttons keep it.
    const std::vector<uint32_t> empty(page.size(), page[0]);
    EXPECT_NE(page, empty);
    EXPECT_EQ(buttons, page);
}

// Page steps stop at logCount − 3, and not below 0 when the log is shorter than a page.
TEST_F(LogScreen, ScrollingStopsAtTheOldestPageOfAShortAndAFullLog) {
    Start("\"一行目。\"\r\n\"二行目。\"\r\n");
    ClickAt(kTitleUp, kNewGameX, kNewGameY);
    struct Case {
        int pushed;  // entries pushed on top of the first line
        int32_t count;
        int32_t oldestTop;
    };
    const Case cases[] = {{0, 1, 0}, {1, 2, 0}, {69, 61, 58}};
    uint32_t at = kTitleUp + 300;
    for (const Case& c : cases) {
        driver.At(at, [c] {
            g_messageWindow.ClearLog();
            g_messageWindow.PushLog(nullptr, nullptr, "一行目。", nullptr);
            for (int i = 0; i < c.pushed; ++i) g_messageWindow.PushLog(nullptr, "ミナ", "また一行。", nullptr);
        });
        driver.Key(at + 50, platform::VK_UP);
        // Every older step there is: 25 clicks of three and a few single ones.
        for (int i = 0; i < 25; ++i) ClickAt(at + 200 + 40 * static_cast<uint32_t>(i), kOlderPageX, kOlderPageY);
        driver.Key(at + 1300, platform::VK_UP);
        driver.At(at + 1400, [c] {
            EXPECT_EQ(Game()->mode, GameScreen::kModeBacklog);
            EXPECT_EQ(g_messageWindow.logCount, c.count);
            EXPECT_EQ(g_messageWindow.logTop, c.oldestTop) << c.pushed;
        });
        ClickAt(at + 1500, kNewerPageX, kNewerPageY);
        driver.At(at + 1600, [c] {
            EXPECT_EQ(g_messageWindow.logTop, c.oldestTop > 3 ? c.oldestTop - 3 : 0);
        });
        driver.Key(at + 1700, platform::VK_ESCAPE);
        at += 2600;
    }
    driver.RunUntil(at);
}

// Up opens the log on its newest page: the last three lines stand in the three rows, the
// newest at the bottom, and nothing of an older one is drawn.
TEST_F(LogScreen, UpShowsTheLastThreeLinesInTheirRowsNewestAtTheBottom) {
    Start("\"一行目の文。\"\r\n\"二行目の文。\"\r\n\"三行目の文。\"\r\n\"四行目の文。\"\r\n");
    ClickAt(kTitleUp, kNewGameX, kNewGameY);
    for (uint32_t i = 1; i <= 3; ++i) ClickAt(kTitleUp + 100 * i, kTextX, kTextY);
    driver.Key(kTitleUp + 500, platform::VK_UP);
    std::vector<int> changedRows;
    driver.At(kTitleUp + 700, [&] {
        ASSERT_EQ(Game()->mode, GameScreen::kModeBacklog);
        EXPECT_EQ(g_messageWindow.logCount, 4);
        PixelSurface* empty = g_messageWindow.surfaces[MessageWindow::kLogSnapshot];
        ASSERT_NE(empty, nullptr);
        for (int row = 0; row < 3; ++row) {
            const int top = 396 - 145 * row;
            const Rect band = {20, top, 750, top + 60};
            changedRows.push_back(Pixels(g_app.backSurface, band) != Pixels(empty, band) ? 1 : 0);
        }
        // The rows hold entries 0, 1 and 2 from the bottom up.
        EXPECT_STREQ(g_messageWindow.logText[g_messageWindow.logTop], "四行目の文。");
        EXPECT_STREQ(g_messageWindow.logText[g_messageWindow.logTop + 2], "二行目の文。");
    });
    driver.RunUntil(kTitleUp + 800);
    EXPECT_EQ(changedRows, (std::vector<int>{1, 1, 1}));
}
