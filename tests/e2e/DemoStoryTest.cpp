// A new player plays the bundled demo from the title to its end: the real sources compiled at
// start-up in a folder laid out as an installed game, every line clicked through and every
// choice taken, through the ending until the title comes back. Each chapter has its own background, a speaker's
// picture stands on the stage while they talk, and no picture the story names is missing.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/Application.h"
#include "app/Globals.h"
#include "app/SaveSlots.h"
#include "app/SystemSettings.h"
#include "engine/Surface.h"
#include "message/MessageWindow.h"
#include "platform/MessageBox.h"
#include "platform/TestInput.h"
#include "script/Script.h"
#include "script/SelectWindow.h"
#include "screens/GameScreen.h"
#include "support/DemoGame.h"
#include "support/GameDriver.h"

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

// What the player picks, in order: the hill asks again once, then yes; the harbour; waiting
// for the night; the night harbour of the stage tour.
const int kPicks[] = {3, 1, 2, 1, 2};

std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string Text(const char* text) { return text != nullptr ? text : ""; }

uint32_t PixelAt(PixelSurface* surface, int x, int y) {
    auto* pixels = static_cast<const uint32_t*>(surface->Lock());
    uint32_t pixel = pixels[static_cast<size_t>(y) * surface->Pitch() + x];
    surface->Unlock();
    return pixel & 0x00FFFFFF;
}

// The layer showing the speaker's picture, or -1. The picture must be in the record and in the
// last composition shown: a point on its body differs there from the bare background.
int SpeakerLayer(const std::string& speaker) {
    const char* prefix = speaker == "ミナ" ? "ch_mina" : speaker == "カイ" ? "ch_kai" : nullptr;
    if (prefix == nullptr) return -1;
    for (int layer = 0; layer < Script::kLayerCount; ++layer) {
        const Script::LayerRecord& record = g_script.layers[layer];
        if (std::strncmp(record.name, prefix, std::strlen(prefix)) != 0) continue;
        const int x = record.x + 150;
        const int y = record.y + 350;
        if (x < 0 || x >= 800 || y < 0 || y >= 600) continue;
        if (g_script.shownCopy == nullptr || g_script.backgroundSurface == nullptr) continue;
        if (PixelAt(g_script.shownCopy, x, y) != PixelAt(g_script.backgroundSurface, x, y)) return layer;
    }
    return -1;
}

struct Line {
    std::string background;
    std::string speaker;
    std::string text;
    int speakerLayer;
};

}  // namespace

TEST(DemoStory, ANewPlayerPlaysTheDemoFromTheTitleToItsEndAndBackToTheTitle) {
    GameDriver driver;
    static std::vector<std::string> boxes;  // outlives the hook should the test stop early
    ASSERT_EQ(StartDemo(driver, boxes), 1);
    EXPECT_EQ(ReadAll(driver.Folder() + "/compile.log").find("存在しません"), std::string::npos)
        << ReadAll(driver.Folder() + "/compile.log");
    g_systemSettings.data.textSpeed = 1;  // whole lines at once keep the run short

    std::vector<Line> lines;
    std::vector<std::vector<std::string>> choices;
    bool inGame = false;
    bool backAtTitle = false;
    bool sawEnding = false;
    size_t picks = 0;
    int32_t lastLine = -1;
    uint32_t nextClick = GameDriver::Now() + 7000;
    const uint32_t giveUp = GameDriver::Now() + kGiveUpAfter;
    while (!backAtTitle && !driver.Ended() && static_cast<int32_t>(GameDriver::Now() - giveUp) < 0) {
        driver.RunUntil(GameDriver::Now() + kStep);
        const uint32_t now = GameDriver::Now();
        const int32_t screen = g_app.currentScreen;
        if (!inGame) {
            if (screen == kScreenGame) {
                inGame = true;
            } else if (screen == kScreenTitle && static_cast<int32_t>(now - nextClick) >= 0) {
                driver.Click(now + 1, kNewGameX, kNewGameY);
                nextClick = now + 1000;
            }
            continue;
        }
        if (screen == kScreenEnding) sawEnding = true;
        if (screen == kScreenTitle) {
            backAtTitle = true;
            break;
        }
        // A message line or a choice sets the resume position: one entry per line shown.
        const int32_t resume = g_scenarioState.resumePos;
        if (screen == kScreenGame && resume != lastLine && g_selectWindow.open == 0) {
            const std::string speaker = Text(g_messageWindow.logName[0]);
            lines.push_back({g_script.backgroundName, speaker, Text(g_messageWindow.logText[0]),
                             speaker.empty() ? -1 : SpeakerLayer(speaker)});
            lastLine = resume;
        }
        if (static_cast<int32_t>(now - nextClick) < 0) continue;
        // A timed wait runs out by itself; a click then could land as the next line appears and
        // pass it before it was seen.
        if (g_app.sleepActive != 0) continue;
        nextClick = now + kClickEvery;
        if (g_selectWindow.open != 0) {
            lastLine = resume;
            std::vector<std::string> offered;
            for (int i = 0; i < g_selectWindow.count; ++i) offered.push_back(Text(g_selectWindow.choices[i].text));
            choices.push_back(offered);
            ASSERT_LT(picks, std::size(kPicks)) << "more choices than the story has: " << offered[0];
            const int pick = kPicks[picks++] - 1;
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
    platform::SetMessageBoxHook(nullptr);
    ASSERT_TRUE(inGame);
    EXPECT_TRUE(backAtTitle) << "the story stopped after: " << (lines.empty() ? "" : lines.back().text);
    EXPECT_TRUE(sawEnding);  // the staff roll leads back to the title
    EXPECT_TRUE(boxes.empty()) << boxes.front();
    EXPECT_EQ(picks, std::size(kPicks));

    // Every chapter in order, each on its own background (consecutive repeats folded).
    std::vector<std::string> backgrounds;
    for (const Line& line : lines) {
        if (backgrounds.empty() || backgrounds.back() != line.background) backgrounds.push_back(line.background);
    }
    const std::vector<std::string> chapters = {"BG012", "BG001", "BG020", "BG007", "BG002", "BG003", "BG010",
                                               "BG013E", "BG013N", "ev_01", "ev_02", "ev_03", "ev_04",
                                               "BG001", "BG010", "BG002"};
    EXPECT_EQ(backgrounds, chapters);

    // Whoever talks stands on the stage.
    int speakerLines = 0;
    for (const Line& line : lines) {
        if (line.speaker.empty() || line.text.rfind("選択肢", 0) == 0) continue;
        ++speakerLines;
        EXPECT_GE(line.speakerLayer, 0) << line.speaker << line.text << " on " << line.background;
    }
    EXPECT_GT(speakerLines, 30);

    // The fourth chapter on a first play, the lighthouse that was clicked, and the last line.
    auto shown = [&lines](const std::string& text) {
        for (const Line& line : lines)
            if (line.text == text) return true;
        return false;
    };
    EXPECT_TRUE(shown("「来てくれたのね。ここが、わたしの一番好きな場所。」"));
    EXPECT_TRUE(shown("「灯台が気になるのね。夜になると、もっと明るいのよ。」"));
    EXPECT_TRUE(shown("――おしまい。"));
    ASSERT_EQ(choices.size(), std::size(kPicks));
    EXPECT_EQ(choices[3], (std::vector<std::string>{"夜まで待つ", "帰る"}));
}
