// The debug launch modes as an author meets them: mode 6 opens both windows beside the game,
// a global flag set in the flag window reaches the settings file at exit, and the running-
// scenario window's marked row follows the line that runs.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "app/Application.h"
#include "app/Globals.h"
#include "app/InputManager.h"
#include "app/SaveSlots.h"
#include "app/SystemSettings.h"
#include "debug/FlagWindow.h"
#include "engine/PngCodec.h"
#include "platform/Dialog.h"
#include "platform/MessageBox.h"
#include "platform/TestInput.h"
#include "script/Script.h"
#include "support/GameDriver.h"
#include "support/SettingsRecord.h"
#include "support/TempFolder.h"
#include "support/TestDisplay.h"
#include "support/TestPictures.h"

namespace {

// Click inside a control of a dialog, as a player's mouse gives it.
void ClickControl(GameDriver& driver, uint32_t at, platform::WindowHandle* dialog, int32_t id) {
    driver.At(at, [dialog, id] {
        platform::ScreenRect r;
        ASSERT_TRUE(platform::GetDlgItemRect(*dialog, id, &r)) << id;
        const int x = (r.left + r.right) / 2, y = (r.top + r.bottom) / 2;
        platform::InjectMouseMove(*dialog, x, y, false);
        platform::InjectMouseButton(*dialog, x, y, platform::MOUSE_LEFT, true);
    });
    driver.At(at + 50, [dialog, id] {
        platform::ScreenRect r;
        platform::GetDlgItemRect(*dialog, id, &r);
        platform::InjectMouseButton(*dialog, (r.left + r.right) / 2, (r.top + r.bottom) / 2, platform::MOUSE_LEFT,
                                    false);
    });
}

std::string Text(platform::WindowHandle dialog, int32_t id) {
    char text[1100];
    platform::GetDlgItemText(dialog, id, text, sizeof(text));
    return text;
}

}  // namespace

TEST(DebugWindows, ModeSixOpensBothBesideTheGameAndClosingOneHidesIt) {
    GameDriver driver;
    ASSERT_EQ(driver.Start("6"), 1);
    platform::WindowHandle flags = g_flagWindow.dialog;
    platform::WindowHandle lines = g_script.scenarioWindow;
    ASSERT_NE(flags, nullptr);
    ASSERT_NE(lines, nullptr);
    EXPECT_NE(flags, lines);
    EXPECT_TRUE(platform::IsDialogVisible(flags));
    EXPECT_TRUE(platform::IsDialogVisible(lines));
    platform::ScreenRect game, flagRect, lineRect;
    ASSERT_TRUE(platform::GetWindowRect(GameDriver::Window(), &game));
    ASSERT_TRUE(platform::GetWindowRect(flags, &flagRect));
    ASSERT_TRUE(platform::GetWindowRect(lines, &lineRect));
    EXPECT_EQ(flagRect.bottom - flagRect.top, 210);  // the local half alone
    EXPECT_EQ(lineRect.right - lineRect.left, 668);
    EXPECT_EQ(Text(flags, 1001), "f0");
    EXPECT_EQ(Text(flags, 1104), "0");
    // Clicks in the flag window are its own: the game sees no pending click.
    platform::WindowHandle flagHandle = flags;
    driver.At(1200, [] { EXPECT_EQ(g_input.pending, 0); });
    ClickControl(driver, 1210, &flagHandle, 1002 + 2 * 4);
    driver.At(1300, [] {
        EXPECT_EQ(g_input.pending, 0);
        EXPECT_EQ(Text(g_flagWindow.dialog, 1206), "f4");
    });
    driver.At(1400, [flags] { platform::InjectClose(flags); });
    driver.At(1500, [flags, lines] {
        EXPECT_FALSE(platform::IsDialogVisible(flags));
        EXPECT_TRUE(platform::IsDialogVisible(lines));
        g_flagWindow.OnFlagChanged(FlagWindow::kLocalKind, 2);  // still written, never shown again
        EXPECT_FALSE(platform::IsDialogVisible(flags));
    });
    driver.Run();
    EXPECT_FALSE(driver.Ended());
    driver.Close(GameDriver::Now() + 50);
    driver.Run();
    EXPECT_TRUE(driver.Ended());
}

namespace {

bool Overlap(const platform::ScreenRect& a, const platform::ScreenRect& b) {
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

}  // namespace

TEST(DebugWindows, OnADesktopTooSmallForAllThreeTheTextBoxSetAndSoundFieldsStayUncovered) {
    // The test display is 1024 × 768: no room for the game and both windows side by side.
    GameDriver driver;
    ASSERT_EQ(driver.Start("6"), 1);
    platform::WindowHandle flags = g_flagWindow.dialog;
    platform::WindowHandle lines = g_script.scenarioWindow;
    platform::ScreenRect game, flagRect, lineRect;
    ASSERT_TRUE(platform::GetWindowRect(GameDriver::Window(), &game));
    ASSERT_TRUE(platform::GetWindowRect(flags, &flagRect));
    ASSERT_TRUE(platform::GetWindowRect(lines, &lineRect));
    const int32_t screenWidth = platform::GetSystemMetrics(platform::SM_CXSCREEN);
    const int32_t screenHeight = platform::GetSystemMetrics(platform::SM_CYSCREEN);
    for (const platform::ScreenRect& r : {game, flagRect, lineRect}) {
        EXPECT_GE(r.left, 0);
        EXPECT_GE(r.top, 0);
        EXPECT_LE(r.right, screenWidth);
        EXPECT_LE(r.bottom, screenHeight);
    }
    EXPECT_EQ(game.left, 0);
    const platform::ScreenRect textBox = {game.left, game.top + 444, game.right, game.bottom};
    EXPECT_FALSE(Overlap(textBox, flagRect));
    EXPECT_FALSE(Overlap(textBox, lineRect));
    // The SET button and every sound field, in desktop pixels.
    for (int32_t id = 1210; id <= 1225; ++id) {
        if (id > 1210 && id < 1213) continue;
        platform::ScreenRect c;
        ASSERT_TRUE(platform::GetDlgItemRect(flags, id, &c)) << id;
        const platform::ScreenRect onDesktop = {flagRect.left + c.left, flagRect.top + c.top, flagRect.left + c.right,
                                                flagRect.top + c.bottom};
        EXPECT_FALSE(Overlap(onDesktop, lineRect)) << id;
        EXPECT_LE(onDesktop.right, screenWidth) << id;
    }
    driver.Shutdown();
}

TEST(DebugWindows, AValueBoxShowsAWholeInt32) {
    GameDriver driver;
    ASSERT_EQ(driver.Start("1"), 1);
    platform::WindowHandle flags = g_flagWindow.dialog;
    for (int32_t value : {INT32_MIN, INT32_MAX, -7}) {
        SCOPED_TRACE(value);
        g_scenarioState.localFlags[0] = value;
        g_flagWindow.FillLocalPage();
        std::vector<uint32_t> pixels;
        int32_t width = 0;
        ASSERT_TRUE(platform::ReadDialogPixels(flags, &pixels, &width, nullptr));
        platform::ScreenRect box;
        ASSERT_TRUE(platform::GetDlgItemRect(flags, 1002, &box));
        // The text's dark pixels, inside the box's border of two pixels: a column free of them
        // on either side means nothing of the number was cut off.
        int32_t first = box.right, last = box.left - 1;
        for (int32_t y = box.top + 2; y < box.bottom - 2; ++y) {
            for (int32_t x = box.left + 2; x < box.right - 2; ++x) {
                const uint32_t p = pixels[static_cast<size_t>(y) * width + x];
                if (((p >> 16) & 0xFF) < 128 && ((p >> 8) & 0xFF) < 128 && (p & 0xFF) < 128) {
                    first = std::min(first, x);
                    last = std::max(last, x);
                }
            }
        }
        ASSERT_LE(first, last) << "no text drawn";
        EXPECT_GT(first, box.left + 2);
        EXPECT_LT(last, box.right - 3);
    }
    g_scenarioState.localFlags[0] = 0;
    driver.Shutdown();
}

TEST(DebugWindows, GlobalFlagSetInTheFlagWindowReachesTheSettingsFile) {
    GameDriver driver;
    g_systemSettings.data = SystemSettings().data;
    ASSERT_EQ(driver.Start("1"), 1);
    EXPECT_EQ(g_script.scenarioWindow, nullptr);  // mode 1: the flag window alone
    platform::WindowHandle flags = g_flagWindow.dialog;
    ASSERT_NE(flags, nullptr);
    // Show the global half, click global flag 5's value, type 7 over it and press SET.
    ClickControl(driver, 1100, &flags, 1205);
    ClickControl(driver, 1300, &flags, 1104 + 2 * 5);
    driver.At(1500, [flags] {
        EXPECT_EQ(Text(flags, 1208), "g5");
        platform::InjectKey(flags, '7', true);
    });
    driver.At(1550, [flags] { platform::InjectKey(flags, '7', false); });
    ClickControl(driver, 1700, &flags, 1211);
    driver.At(1900, [flags] {
        EXPECT_EQ(g_systemSettings.data.globalFlags[5], 7);
        EXPECT_EQ(Text(flags, 1104 + 2 * 5), "7");
    });
    driver.Close(2000);
    driver.Run();
    ASSERT_TRUE(driver.Ended());
    driver.Shutdown();
    std::vector<unsigned char> record = Unwrap(driver.Folder() + "/velmo_system.dat");
    ASSERT_GE(record.size(), 0xA74u + 24);
    EXPECT_EQ(record[0xA74 + 20], 7);
    EXPECT_EQ(record[0xA74 + 21], 0);
}

TEST(DebugWindows, TheMarkedRowFollowsTheLineThatRuns) {
    TempFolder folder;
    mkdir((folder.Path() + "/cg").c_str(), 0755);
    WritePicture(folder.Path(), "plogo", 800, 600, 0x00A030A0);
    WritePicture(folder.Path(), "pwarn", 800, 600, 0x0020C020);
    WritePicture(folder.Path(), "p_menu", 800, 870, 0x00506050);
    WritePicture(folder.Path(), "p_MsgBox20", 500, 530, 0x00FFFFFF);
    platform::SetMessageBoxHook([](const char*, const char*, uint32_t) { return platform::IDYES; });
    g_script.headerMode = 0;
    std::ofstream(folder.Path() + "/velmo_sce.txt", std::ios::binary)
        << "$ start\r\n\"一行目の文。\"\r\n\"二行目の文。\"\r\n\"三行目の文。\"\r\nGoto start\r\n";
    {
        GameDriver compile(folder.Path());
        ASSERT_EQ(compile.Start("2"), 0);  // compiles the scenario and its line map
        compile.Shutdown();
    }
    GameDriver driver(folder.Path());
    ASSERT_EQ(driver.Start("6"), 1);
    g_systemSettings.data.textSpeed = 20;
    ASSERT_NE(g_script.scenarioWindow, nullptr);
    constexpr int32_t kMarkedRow = 1211 + 12;  // the row beside the "＊"
    // A new game from the title; the first line runs, then a click runs the second.
    constexpr uint32_t kTitleUp = 8500;
    driver.At(kTitleUp - 40, [] { platform::InjectMouseMove(GameDriver::Window(), 100, 227, false); });
    driver.Click(kTitleUp, 100, 227);
    driver.At(kTitleUp + 400, [] {
        const std::string row = Text(g_script.scenarioWindow, kMarkedRow);
        EXPECT_NE(row.find("一行目の文。"), std::string::npos) << row;
        EXPECT_EQ(row.rfind("2 ", 0), 0u) << row;  // numbered by its source line
        EXPECT_NE(Text(g_script.scenarioWindow, kMarkedRow + 1).find("二行目"), std::string::npos);
    });
    driver.At(kTitleUp + 560, [] { platform::InjectMouseMove(GameDriver::Window(), 400, 540, false); });
    driver.Click(kTitleUp + 600, 400, 540);
    driver.At(kTitleUp + 1000, [] {
        const std::string row = Text(g_script.scenarioWindow, kMarkedRow);
        EXPECT_NE(row.find("二行目の文。"), std::string::npos) << row;
        EXPECT_NE(Text(g_script.scenarioWindow, kMarkedRow - 1).find("一行目"), std::string::npos);
        // The drawn window shows it too: its rows are not the dialog face alone.
        std::vector<uint32_t> pixels;
        int32_t width = 0, height = 0;
        ASSERT_TRUE(platform::ReadDialogPixels(g_script.scenarioWindow, &pixels, &width, &height));
        int dark = 0;
        for (uint32_t p : pixels) dark += (p & 0xFF) < 0x80;
        EXPECT_GT(dark, 100);
    });
    driver.Run();
    platform::SetMessageBoxHook(nullptr);
}
