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
#include "script/Script.h"
#include "support/DemoGame.h"
#include "support/GameDriver.h"

namespace {

// What the player picks, in order: the hill asks again once, then yes; the harbour; waiting
// for the night; the night harbour of the stage tour.
const std::vector<int> kPicks = {3, 1, 2, 1, 2};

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
    bool sawEnding = false;
    DemoPlay play;
    ASSERT_NO_FATAL_FAILURE(PlayDemo(driver, kPicks, play, [&](bool newLine) {
        if (g_app.currentScreen == kScreenEnding) sawEnding = true;
        // A message line or a choice sets the resume position: one entry per line shown.
        if (newLine) {
            const std::string speaker = Text(g_messageWindow.logName[0]);
            lines.push_back({g_script.backgroundName, speaker, Text(g_messageWindow.logText[0]),
                             speaker.empty() ? -1 : SpeakerLayer(speaker)});
        }
    }));
    platform::SetMessageBoxHook(nullptr);
    ASSERT_TRUE(play.inGame);
    EXPECT_TRUE(play.backAtTitle) << "the story stopped after: " << (lines.empty() ? "" : lines.back().text);
    EXPECT_TRUE(sawEnding);  // the staff roll leads back to the title
    EXPECT_TRUE(boxes.empty()) << boxes.front();
    EXPECT_EQ(play.picks, kPicks.size());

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
    ASSERT_EQ(play.choices.size(), kPicks.size());
    EXPECT_EQ(play.choices[3], (std::vector<std::string>{"夜まで待つ", "帰る"}));
}
