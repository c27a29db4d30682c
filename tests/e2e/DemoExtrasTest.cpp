// What a new player finds in the demo's extras after playing it once through: every picture the
// CG gallery lists has been seen, each scene of the scene memory has recorded the background it
// is played on, and the thumbnails of both screens show those pictures; the prologue's bell
// rings on the line that says so, and the save screen's title and memo do not run together.
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "app/Application.h"
#include "app/Globals.h"
#include "app/SaveSlots.h"
#include "app/SystemSettings.h"
#include "engine/PngCodec.h"
#include "engine/Surface.h"
#include "message/MessageWindow.h"
#include "platform/MessageBox.h"
#include "script/DefineFile.h"
#include "script/Script.h"
#include "support/DemoGame.h"
#include "support/GameDriver.h"
#include "support/TestDisplay.h"

namespace {

constexpr int32_t kEffectHandle = 0x30000;  // channel 3, the one-shot sound effect
// The hill asks again once, then yes; the harbour; waiting for the night; the night harbour.
const std::vector<int> kPicks = {3, 1, 2, 1, 2};

std::string Text(const char* text) { return text != nullptr ? text : ""; }

// One of the demo's pictures, as the game reads it.
class DemoPicture {
public:
    explicit DemoPicture(const std::string& name) : surface_(display_.Surface()) {
        PngCodec codec;
        loaded_ = codec.LoadFile(surface_, (VELMO_SOURCE_DIR "/demo/cg/" + name + ".mrp").c_str()) == 0;
    }
    bool Loaded() const { return loaded_; }
    // The mean colour of the rectangle, per channel.
    std::vector<int> Mean(int left, int top, int width, int height) {
        long sum[3] = {0, 0, 0};
        for (int y = top; y < top + height; ++y) {
            for (int x = left; x < left + width; ++x) {
                const uint32_t pixel = display_.Pixel(surface_, x, y);
                for (int c = 0; c < 3; ++c) sum[c] += (pixel >> (8 * c)) & 0xFF;
            }
        }
        const long count = static_cast<long>(width) * height;
        return {static_cast<int>(sum[0] / count), static_cast<int>(sum[1] / count), static_cast<int>(sum[2] / count)};
    }
    // Whether the 160×120 cell at (x, y) is the 800×600 picture made small: the means of a 4×4
    // grid of blocks agree.
    bool CellShows(int x, int y, DemoPicture& picture) {
        for (int by = 0; by < 4; ++by) {
            for (int bx = 0; bx < 4; ++bx) {
                const std::vector<int> small = Mean(x + 40 * bx + 4, y + 30 * by + 4, 32, 22);
                const std::vector<int> large = picture.Mean(200 * bx + 20, 150 * by + 20, 160, 110);
                for (int c = 0; c < 3; ++c) {
                    if (std::abs(small[c] - large[c]) > 12) return false;
                }
            }
        }
        return true;
    }
    bool Blank(int left, int top, int width, int height) {
        for (int y = top; y < top + height; ++y) {
            for (int x = left; x < left + width; ++x) {
                if ((display_.Pixel(surface_, x, y) & 0x00FFFFFF) != 0) return false;
            }
        }
        return true;
    }

private:
    TestDisplay display_;
    PixelSurface* surface_;
    bool loaded_ = false;
};

}  // namespace

TEST(DemoExtras, OnePlayShowsEveryGalleryPictureAndEachSceneRecordsAndShowsItsOwnBackground) {
    GameDriver driver;
    static std::vector<std::string> boxes;  // outlives the hook should the test stop early
    ASSERT_EQ(StartDemo(driver, boxes), 1);
    g_systemSettings.data.textSpeed = 1;

    // The background of the first line shown after each scene was unlocked, and whether the
    // sound effect plays on the prologue's bell line.
    std::map<int, std::string> sceneLine;
    std::vector<int> pending;
    std::vector<std::string> saveInfos;  // title and memo as the save screen joins them
    bool bellLineSeen = false;
    bool bellHeard = false;
    DemoPlay play;
    ASSERT_NO_FATAL_FAILURE(PlayDemo(driver, kPicks, play, [&](bool newLine) {
        for (int n = 0; n < g_defineFile.memoryTextCount; ++n) {
            if (g_systemSettings.data.sceneUnlocked[n] == 1 && sceneLine.count(n) == 0) {
                sceneLine[n] = "";
                pending.push_back(n);
            }
        }
        if (newLine) {
            const std::string info = Text(g_scenarioState.saveTitle) + Text(g_scenarioState.saveMemo);
            if (!info.empty() && (saveInfos.empty() || saveInfos.back() != info)) saveInfos.push_back(info);
            for (int n : pending) sceneLine[n] = g_script.backgroundName;
            pending.clear();
            if (Text(g_messageWindow.logText[0]) == "窓の外で、遠く鐘が鳴った。") {
                bellLineSeen = true;
                bellHeard = g_app.soundManager.IsPlaying(kEffectHandle) == 1;
            }
        }
    }));
    platform::SetMessageBoxHook(nullptr);
    ASSERT_TRUE(play.backAtTitle);
    EXPECT_TRUE(boxes.empty()) << boxes.front();

    // Each chapter's title and memo are parted by a full-width blank.
    EXPECT_EQ(saveInfos, (std::vector<std::string>{"第一章　丘の上にて", "第四章　夕暮れの屋上　"}));

    EXPECT_TRUE(bellLineSeen);
    EXPECT_TRUE(bellHeard) << "the prologue's bell line plays no sound";

    // Every picture of the gallery was seen; they fit its pages without an empty last one
    // (the gallery counts count / 12 + 1 pages), and each page has its thumbnail sheet.
    const int count = g_defineFile.cgNameCount;
    ASSERT_GT(count, 0);
    EXPECT_NE(count % 12, 0) << "a last page without pictures";
    for (int n = 0; n < count; ++n) {
        EXPECT_EQ(g_systemSettings.data.cgSeen[n], 1) << g_defineFile.cgNames[n].CStr() << " is never shown";
    }
    for (int page = 0; page <= count / 12; ++page) {
        char sheetName[24];
        std::snprintf(sheetName, sizeof sheetName, "p_cgtn%02d", page + 1);
        DemoPicture sheet(sheetName);
        ASSERT_TRUE(sheet.Loaded()) << sheetName;
        for (int cell = 0; cell < 12 && 12 * page + cell < count; ++cell) {
            const char* name = g_defineFile.cgNames[12 * page + cell].CStr();
            DemoPicture picture(name);
            ASSERT_TRUE(picture.Loaded()) << name;
            EXPECT_TRUE(sheet.CellShows(160 * (cell % 4), 120 * (cell / 4), picture))
                << "gallery cell " << 12 * page + cell << " does not show " << name;
        }
    }

    // Each scene records the background it is played on, its thumbnail shows that background
    // and it has a caption strip; no strip follows the last scene.
    const int scenes = g_defineFile.memoryTextCount;
    ASSERT_GT(scenes, 0);
    DemoPicture captions("p_memoryB");
    ASSERT_TRUE(captions.Loaded());
    for (int n = 0; n < scenes; ++n) {
        ASSERT_EQ(g_systemSettings.data.sceneUnlocked[n], 1) << "scene " << n;
        const std::string recorded = g_systemSettings.data.sceneBgName[n];
        EXPECT_EQ(recorded, sceneLine[n]) << "scene " << n << " records another background than it shows";
        char sheetName[24];
        std::snprintf(sheetName, sizeof sheetName, "p_metn%02d", n / 8 + 1);
        DemoPicture sheet(sheetName);
        ASSERT_TRUE(sheet.Loaded()) << sheetName;
        DemoPicture picture(recorded);
        ASSERT_TRUE(picture.Loaded()) << recorded;
        const int cell = n % 8;
        EXPECT_TRUE(sheet.CellShows(160 * (cell % 4), 120 * (cell / 4), picture))
            << "scene " << n << "'s thumbnail does not show " << recorded;
        EXPECT_FALSE(captions.Blank(720 * (n / 10), 140 * (n % 10), 720, 140)) << "scene " << n << " has no caption";
    }
    for (int n = scenes; n < 10; ++n) EXPECT_TRUE(captions.Blank(0, 140 * n, 720, 140)) << "a caption for no scene: " << n;
}
