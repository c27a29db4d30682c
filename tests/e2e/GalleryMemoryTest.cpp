// A player's road through the gallery and the scene memory: a story that shows a gallery
// picture, marks another and passes a scene's start; after a restart the title's gallery shows
// what was seen and its viewer steps through it, and the memory replays the scene and comes
// back at its end. Snow falls over the story on the manual clock and stops cleanly.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstring>
#include <fstream>
#include <functional>
#include <memory>
#include <string>

#include "app/Application.h"
#include "app/Globals.h"
#include "app/InputManager.h"
#include "app/SystemSettings.h"
#include "effects/EnvironmentEffect.h"
#include "engine/PngCodec.h"
#include "message/MessageWindow.h"
#include "platform/Keys.h"
#include "platform/MessageBox.h"
#include "platform/TestInput.h"
#include "platform/Window.h"
#include "screens/CgScreen.h"
#include "screens/MemoryScreen.h"
#include "script/Script.h"
#include "support/BackPixel.h"
#include "support/GameDriver.h"
#include "support/TestDisplay.h"
#include "support/TestPictures.h"

namespace {

// Surface order 0x00RRGGBB with red equal to blue, so the container's channel order is moot.
constexpr uint32_t kListColour = 0x00304030;
constexpr uint32_t kLockedColour = 0x00A000A0;
constexpr uint32_t kFrameColour = 0x00F0F0F0;
uint32_t CgColour(int n) { return 0x00005500u | static_cast<uint32_t>(0x10 * (n + 1)) * 0x010001u; }
uint32_t ThumbColour(int cell, bool highlighted) {
    return 0x00200020u | static_cast<uint32_t>(0x40 + 8 * cell + (highlighted ? 0x80 : 0)) << 8;
}
uint32_t CaptionColour(int scene) { return 0x00C000C0u | static_cast<uint32_t>(0x30 + scene * 0x20) << 8; }

constexpr int kCgCount = 14;
constexpr uint32_t kTitleUp = 8500;
constexpr int kMenuX = 100;
int MenuY(int item) { return 212 + 36 * item + 15; }
int CellCentreX(int cell) { return 40 + 187 * (cell % 4) + 80; }
int CellCentreY(int cell) { return 143 + 157 * (cell / 4) + 60; }


void FillRect(PixelSurface* s, int left, int top, int right, int bottom, uint32_t colour) {
    const Rect r = {left, top, right, bottom};
    s->Fill(colour, &r);
}

// The parts picture of both screens: background, locked plate with its mask, a selection frame
// whose mask is only its border.
void PaintParts(PixelSurface* s) {
    FillRect(s, 0, 0, 800, 600, kListColour);
    FillRect(s, 408, 600, 568, 720, kLockedColour);
    FillRect(s, 408, 844, 568, 964, 0x00FFFFFF);
    FillRect(s, 408, 720, 572, 844, kFrameColour);
    FillRect(s, 572, 720, 736, 844, 0x00FFFFFF);
    FillRect(s, 576, 724, 732, 840, 0);
}

// A full mask blends at 255/256: within a step of rounding.
bool Near(uint32_t a, uint32_t b) {
    for (int shift = 0; shift < 24; shift += 8) {
        const int d = static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF);
        if (d < -1 || d > 1) return false;
    }
    return true;
}

CgScreen* Gallery() { return static_cast<CgScreen*>(g_app.GetScreen(kScreenCgGallery)); }
MemoryScreen* Memory() { return static_cast<MemoryScreen*>(g_app.GetScreen(kScreenMemory)); }
std::string NewestText() { return g_messageWindow.logText[0] != nullptr ? g_messageWindow.logText[0] : ""; }

SystemData ReadSettingsFile(const std::string& folder) {
    SystemSettings reread;
    EXPECT_EQ(reread.LoadFrom((folder + "/velmo_system.dat").c_str()), 1);
    return reread.data;
}

const char kStory[] =
    "$ start\r\n"
    "CF CG00\r\n"
    "EF 0\r\n"
    "\"first\"\r\n"
    "FlagCg 2\r\n"
    "VS 0\r\n"
    "\"scene one\"\r\n"
    "\"scene two\"\r\n"
    "VE\r\n"
    "\"after\"\r\n";

class GalleryMemory : public ::testing::Test {
protected:
    void SetUp() override {
        first = std::make_unique<GameDriver>();
        folder = first->Folder();
        mkdir((folder + "/cg").c_str(), 0755);
        for (int n = 0; n < kCgCount; ++n) {
            char name[8];
            std::snprintf(name, sizeof name, "CG%02d", n);
            WritePicture(folder, name, 800, 600, [n](PixelSurface* s) { FillRect(s, 0, 0, 800, 600, CgColour(n)); });
        }
        WritePicture(folder, "p_cg", 800, 1056, PaintParts);
        WritePicture(folder, "p_memory", 800, 964, PaintParts);
        auto sheet = [](int rows) {
            return [rows](PixelSurface* s) {
                for (int cell = 0; cell < 4 * rows; ++cell) {
                    const int c = cell % 4, r = cell / 4;
                    FillRect(s, 160 * c, 120 * r, 160 * c + 160, 120 * r + 120, ThumbColour(cell, false));
                    FillRect(s, 160 * c, 120 * (r + rows), 160 * c + 160, 120 * (r + rows) + 120, ThumbColour(cell, true));
                }
            };
        };
        WritePicture(folder, "p_cgtn01", 640, 720, sheet(3));
        WritePicture(folder, "p_cgtn02", 640, 720, sheet(3));
        WritePicture(folder, "p_metn01", 640, 480, sheet(2));
        WritePicture(folder, "p_memoryB", 720, 1400, [](PixelSurface* s) {
            for (int n = 0; n < 10; ++n) FillRect(s, 0, 140 * n, 720, 140 * n + 140, CaptionColour(n));
        });
        std::string define;
        for (int n = 0; n < kCgCount; ++n) define += "FlagCGNameSet CG" + std::string(n < 10 ? "0" : "") + std::to_string(n) + "\r\n";
        define += "MemoryText 0 \"one\" \"first scene\"\r\nMemoryText 1 \"two\" \"second scene\"\r\n";
        std::ofstream(folder + "/velmo_define.txt", std::ios::binary) << define;
        std::ofstream(folder + "/velmo_sce.txt", std::ios::binary) << kStory;
        platform::SetMessageBoxHook([](const char*, const char*, uint32_t) { return platform::IDOK; });
    }
    void TearDown() override { platform::SetMessageBoxHook(nullptr); }

    static void ClickAt(GameDriver& driver, uint32_t at, int x, int y) {
        driver.MoveThenClick(at, x, y);
    }
    // The same game started again. The first run's instance lock is still held by this process,
    // so the second run takes a lock folder of its own.
    std::unique_ptr<GameDriver> Restart() {
        g_systemSettings.data = SystemSettings().data;
        auto again = std::make_unique<GameDriver>(folder);
        const std::string runtime = folder + "/.runtime-again";
        mkdir(runtime.c_str(), 0700);
        setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
        return again;
    }
    static void Prepare() {
        SystemData& data = g_systemSettings.data;
        data.textSpeed = 1;
        data.skipUnread = 1;
    }

    // The first run: the story shows CG 0, marks CG 2 and unlocks scene 0; each reaches the
    // settings file at once.
    void PlayTheStory() {
        g_systemSettings.data = SystemSettings().data;
        ASSERT_EQ(first->Start("3"), 1);
        Prepare();
        ClickAt(*first, kTitleUp, kMenuX, MenuY(0));
        first->At(kTitleUp + 100, [this] {
            EXPECT_EQ(NewestText(), "first");
            EXPECT_EQ(ReadSettingsFile(folder).cgSeen[0], 1);
        });
        ClickAt(*first, kTitleUp + 300, 400, 540);
        first->At(kTitleUp + 400, [this] {
            EXPECT_EQ(NewestText(), "scene one");
            const SystemData saved = ReadSettingsFile(folder);
            EXPECT_EQ(saved.cgSeen[2], 1);
            EXPECT_EQ(saved.sceneUnlocked[0], 1);
            EXPECT_GT(saved.sceneStart[0], 12);
            EXPECT_STREQ(saved.sceneBgName[0], "CG00");
        });
        ClickAt(*first, kTitleUp + 600, 400, 540);
        ClickAt(*first, kTitleUp + 900, 400, 540);
        first->At(kTitleUp + 1000, [] { EXPECT_EQ(NewestText(), "after"); });  // VE outside a replay
        first->Close(kTitleUp + 1100);
        first->Run();
        first->Shutdown();
        first.reset();  // one program at a time: the next run starts in the same folder
    }

    std::unique_ptr<GameDriver> first;
    std::string folder;
};

TEST_F(GalleryMemory, SeenPicturesShowAfterARestartAndTheViewerStepsThroughThemOnly) {
    PlayTheStory();
    auto restarted = Restart();
    GameDriver& again = *restarted;
    ASSERT_EQ(again.Start("3"), 1);
    Prepare();
    ClickAt(again, kTitleUp, kMenuX, MenuY(2));
    uint32_t t = kTitleUp + 600;
    again.At(t, [] {
        ASSERT_EQ(g_app.currentScreen, kScreenCgGallery);
        EXPECT_EQ(Gallery()->state, CgScreen::kStateList);
        EXPECT_EQ(BackPixel(CellCentreX(0), CellCentreY(0)), ThumbColour(0, false));
        EXPECT_TRUE(Near(BackPixel(CellCentreX(1), CellCentreY(1)), kLockedColour));
        EXPECT_EQ(BackPixel(CellCentreX(2), CellCentreY(2)), ThumbColour(2, false));
        // Fourteen pictures make two pages: two tabs and no more.
        EXPECT_EQ(g_input.zones[12].enabled, 1);
        EXPECT_EQ(g_input.zones[13].enabled, 1);
        EXPECT_EQ(g_input.zones[14].enabled, 0);
        EXPECT_EQ(g_input.zones[31].enabled, 1);
    });
    // Hovering a seen cell shows its highlighted thumbnail inside the frame; a click a locked
    // cell does nothing.
    again.At(t + 100, [] { platform::InjectMouseMove(GameDriver::Window(), CellCentreX(2), CellCentreY(2), false); });
    again.At(t + 200, [] {
        EXPECT_EQ(BackPixel(CellCentreX(2), CellCentreY(2)), ThumbColour(2, true));
        EXPECT_TRUE(Near(BackPixel(40 + 187 * 2 - 1, 143), kFrameColour));
    });
    ClickAt(again, t + 300, CellCentreX(1), CellCentreY(1));
    again.At(t + 400, [] { EXPECT_EQ(Gallery()->state, CgScreen::kStateList); });
    ClickAt(again, t + 500, CellCentreX(2), CellCentreY(2));
    again.At(t + 1000, [] {
        EXPECT_EQ(Gallery()->state, CgScreen::kStateViewer);
        EXPECT_EQ(BackPixel(400, 300), CgColour(2));
    });
    // Only CGs 0 and 2 are seen: next and previous go between them and wrap.
    struct StepCase {
        uint32_t key;
        int shown;
    };
    const StepCase steps[] = {{platform::VK_RIGHT, 0}, {platform::VK_NEXT, 2}, {platform::VK_LEFT, 0}, {platform::VK_UP, 2}};
    t += 1100;
    for (const StepCase& step : steps) {
        again.Key(t, step.key);
        again.At(t + 400, [step] {
            EXPECT_EQ(Gallery()->currentCg, step.shown);
            EXPECT_EQ(BackPixel(400, 300), CgColour(step.shown));
        });
        t += 500;
    }
    again.Key(t, platform::VK_ESCAPE);
    again.At(t + 500, [] {
        EXPECT_EQ(Gallery()->state, CgScreen::kStateList);
        EXPECT_EQ(Gallery()->page, 0);
        EXPECT_EQ(BackPixel(CellCentreX(0), CellCentreY(0)), ThumbColour(0, false));
    });
    // Page Down to the second page (CGs 12 and 13, both unseen), and past it back to the first->
    again.Key(t + 600, platform::VK_NEXT);
    again.At(t + 700, [] {
        EXPECT_EQ(Gallery()->page, 1);
        EXPECT_TRUE(Near(BackPixel(CellCentreX(0), CellCentreY(0)), kLockedColour));
        EXPECT_EQ(BackPixel(CellCentreX(2), CellCentreY(2)), kListColour);
    });
    again.Key(t + 800, platform::VK_NEXT);
    again.At(t + 900, [] { EXPECT_EQ(Gallery()->page, 0); });
    again.Key(t + 1000, platform::VK_ESCAPE);
    again.At(t + 1100, [] {
        EXPECT_EQ(g_app.currentScreen, kScreenTitle);
        EXPECT_EQ(Gallery()->pageSurface, nullptr);  // released as it was left
    });
    again.RunUntil(t + 1200);
}

TEST_F(GalleryMemory, AReplayedSceneRunsFromItsStartAndEndsBackOnTheMemory) {
    PlayTheStory();
    auto restarted = Restart();
    GameDriver& again = *restarted;
    ASSERT_EQ(again.Start("3"), 1);
    Prepare();
    ClickAt(again, kTitleUp, kMenuX, MenuY(3));
    uint32_t t = kTitleUp + 600;
    again.At(t, [] {
        ASSERT_EQ(g_app.currentScreen, kScreenMemory);
        EXPECT_EQ(BackPixel(CellCentreX(0), CellCentreY(0)), ThumbColour(0, false));
        EXPECT_TRUE(Near(BackPixel(CellCentreX(1), CellCentreY(1)), kLockedColour));
        EXPECT_EQ(BackPixel(CellCentreX(2), CellCentreY(2)), kListColour);  // no third scene
    });
    // The hovered scene's caption.
    again.At(t + 100, [] { platform::InjectMouseMove(GameDriver::Window(), CellCentreX(0), CellCentreY(0), false); });
    again.At(t + 200, [] {
        EXPECT_EQ(BackPixel(CellCentreX(0), CellCentreY(0)), ThumbColour(0, true));
        EXPECT_EQ(BackPixel(400, 500), CaptionColour(0));
        // A start offset that no scenario code can hold is refused.
        g_systemSettings.data.sceneUnlocked[1] = 1;
        g_systemSettings.data.sceneStart[1] = 5;
    });
    ClickAt(again, t + 300, CellCentreX(1), CellCentreY(1));
    again.At(t + 400, [] { EXPECT_EQ(g_app.currentScreen, kScreenMemory); });
    ClickAt(again, t + 500, CellCentreX(0), CellCentreY(0));
    again.At(t + 700, [] {
        ASSERT_EQ(g_app.currentScreen, kScreenGame);
        EXPECT_EQ(g_script.replayMode, 1);
        EXPECT_EQ(NewestText(), "scene one");
        EXPECT_EQ(BackPixel(400, 100), CgColour(0));  // the recorded background
        EXPECT_EQ(g_input.zones[0].enabled, 0);       // no save or load in a replay
        EXPECT_EQ(g_input.zones[1].enabled, 0);
        EXPECT_EQ(g_input.zones[2].enabled, 1);
    });
    ClickAt(again, t + 800, 400, 540);
    again.At(t + 900, [] { EXPECT_EQ(NewestText(), "scene two"); });
    ClickAt(again, t + 1000, 400, 540);
    again.At(t + 1600, [] {
        EXPECT_EQ(g_app.currentScreen, kScreenMemory);
        EXPECT_EQ(Memory()->state, MemoryScreen::kStateInput);
        EXPECT_EQ(BackPixel(CellCentreX(0), CellCentreY(0)), ThumbColour(0, false));
    });
    again.Key(t + 1700, platform::VK_ESCAPE);
    again.At(t + 2300, [] {
        EXPECT_EQ(g_app.currentScreen, kScreenTitle);
        EXPECT_EQ(g_script.replayMode, 0);
    });
    again.RunUntil(t + 2400);
}

TEST_F(GalleryMemory, SnowMovesOverTheStoryAndStopsCleanly) {
    WritePicture(folder, "ef_snow", 32, 32, [](PixelSurface* s) {
        FillRect(s, 0, 0, 16, 32, 0x00FFFFFF);
        FillRect(s, 16, 0, 32, 32, 0x00F8F8F8);
    });
    std::ofstream(folder + "/velmo_sce.txt", std::ios::binary)
        << "$ start\r\nCF CG03\r\nEF 0\r\nEFE 3\r\n\"snow\"\r\nCF CG04\r\nEF 10\r\n\"moved\"\r\nEFES\r\n\"calm\"\r\n";
    g_systemSettings.data = SystemSettings().data;
    ASSERT_EQ(first->Start("3"), 1);
    Prepare();
    ClickAt(*first, kTitleUp, kMenuX, MenuY(0));
    auto above = [] {
        std::string pixels;
        for (int y = 0; y < 444; y += 2) {
            for (int x = 0; x < 800; x += 2) pixels += std::to_string(BackPixel(x, y)) + ",";
        }
        return pixels;
    };
    std::string early;
    first->At(kTitleUp + 1500, [&] {
        EXPECT_EQ(g_environmentEffect.kind, 3);
        EXPECT_EQ(platform::TimerInterval(GameDriver::Window(), 0), 10u);
        early = above();
    });
    first->At(kTitleUp + 1700, [&] { EXPECT_NE(above(), early); });
    // A new picture shown through a transition is what the snow falls over, and what the stop
    // leaves behind.
    ClickAt(*first, kTitleUp + 1800, 400, 540);
    first->At(kTitleUp + 2600, [] {
        EXPECT_EQ(NewestText(), "moved");
        EXPECT_EQ(g_environmentEffect.kind, 3);
    });
    ClickAt(*first, kTitleUp + 2700, 400, 540);
    first->At(kTitleUp + 2800, [] {
        EXPECT_EQ(NewestText(), "calm");
        EXPECT_EQ(g_environmentEffect.kind, 0);
        EXPECT_EQ(platform::TimerInterval(GameDriver::Window(), 0), 25u);
        int snowy = 0;
        for (int y = 0; y < 444; ++y) {
            for (int x = 0; x < 800; ++x) snowy += BackPixel(x, y) != CgColour(4) ? 1 : 0;
        }
        EXPECT_EQ(snowy, 0);
    });
    first->RunUntil(kTitleUp + 2900);
}

}  // namespace
