#include "support/DemoGame.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>

#include "app/Application.h"
#include "app/Globals.h"
#include "app/SaveSlots.h"
#include "platform/MessageBox.h"
#include "platform/TestInput.h"
#include "script/SelectWindow.h"
#include "screens/GameScreen.h"
#include "support/GameDriver.h"

namespace fs = std::filesystem;

namespace {

constexpr int kNewGameX = 100;
constexpr int kNewGameY = 212 + 15;
constexpr int kTextX = 400;
constexpr int kTextY = 540;
// The lighthouse's click area of the overlay tour.
constexpr int kLighthouseX = 400;
constexpr int kLighthouseY = 300;
constexpr uint32_t kStep = 40;
constexpr uint32_t kClickEvery = 240;
// Far more than the story needs: a story that stops going on fails instead of hanging.
constexpr uint32_t kGiveUpAfter = 400000;

std::string Text(const char* text) { return text != nullptr ? text : ""; }

}  // namespace

void LayOutDemo(const std::string& folder) {
    for (const auto& item : fs::directory_iterator(VELMO_SOURCE_DIR "/demo")) {
        if (item.path().filename() == "README.md") continue;
        fs::copy(item.path(), folder + "/" + item.path().filename().string(),
                 fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    }
    for (const char* sub : {"cg", "voice", "bgm", "movie"}) fs::create_directories(folder + "/" + sub);
}

int StartDemo(GameDriver& driver, std::vector<std::string>& boxes) {
    LayOutDemo(driver.Folder());
    boxes.clear();
    platform::SetMessageBoxHook([&boxes](const char* text, const char*, uint32_t) {
        boxes.push_back(text != nullptr ? text : "");
        return platform::IDOK;
    });
    char previous[4096];
    const char* back = getcwd(previous, sizeof(previous));
    if (chdir(driver.Folder().c_str()) != 0) {
        ADD_FAILURE() << "cannot enter the game folder " << driver.Folder();
        return 0;
    }
    const int started = driver.Start("3");
    if (back != nullptr) {
        EXPECT_EQ(chdir(back), 0);
    }
    return started;
}

void PlayDemo(GameDriver& driver, const std::vector<int>& picks, DemoPlay& play,
              const std::function<void(bool newLine)>& onStep) {
    int32_t lastLine = -1;
    uint32_t nextClick = GameDriver::Now() + 7000;
    const uint32_t giveUp = GameDriver::Now() + kGiveUpAfter;
    while (!play.backAtTitle && !driver.Ended() && static_cast<int32_t>(GameDriver::Now() - giveUp) < 0) {
        driver.RunUntil(GameDriver::Now() + kStep);
        const uint32_t now = GameDriver::Now();
        const int32_t screen = g_app.currentScreen;
        if (!play.inGame) {
            if (screen == kScreenGame) {
                play.inGame = true;
            } else if (screen == kScreenTitle && static_cast<int32_t>(now - nextClick) >= 0) {
                driver.Click(now + 1, kNewGameX, kNewGameY);
                nextClick = now + 1000;
            }
            continue;
        }
        if (screen == kScreenTitle) {
            play.backAtTitle = true;
            break;
        }
        const int32_t resume = g_scenarioState.resumePos;
        const bool newLine = screen == kScreenGame && resume != lastLine && g_selectWindow.open == 0;
        if (newLine) lastLine = resume;
        onStep(newLine);
        if (static_cast<int32_t>(now - nextClick) < 0) continue;
        // A timed wait runs out by itself; a click then could land as the next line appears and
        // pass it before it was seen.
        if (g_app.sleepActive != 0) continue;
        nextClick = now + kClickEvery;
        if (g_selectWindow.open != 0) {
            lastLine = resume;
            std::vector<std::string> offered;
            for (int i = 0; i < g_selectWindow.count; ++i) offered.push_back(Text(g_selectWindow.choices[i].text));
            play.choices.push_back(offered);
            ASSERT_LT(play.picks, picks.size()) << "more choices than the story has: " << offered[0];
            const int pick = picks[play.picks++] - 1;
            ASSERT_LT(pick, g_selectWindow.count);
            const SelectWindow::Choice& plate = g_selectWindow.choices[pick];
            const int x = plate.x + 200;
            const int y = plate.y + 20;
            driver.At(now + 1, [x, y] { platform::InjectMouseMove(GameDriver::Window(), x, y, false); });
            driver.Click(now + 40, x, y);
            nextClick = now + 600;
        } else if (g_app.GetCurrentScreenState() == kGameEventWait) {
            driver.Click(now + 1, kLighthouseX, kLighthouseY);
        } else {
            driver.Click(now + 1, kTextX, kTextY);
        }
    }
}
