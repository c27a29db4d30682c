// A screen opened from the game and left again gives its pictures back, and shows the same
// picture when it is opened a second time.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "app/Application.h"
#include "app/Globals.h"
#include "app/SystemSettings.h"
#include "engine/DisplayDevice.h"
#include "engine/Surface.h"
#include "platform/Keys.h"
#include "platform/MessageBox.h"
#include "support/GameDriver.h"

namespace {

constexpr uint32_t kTitleUp = 8500;
constexpr uint32_t kSettle = 1500;  // the screen's cross-fade has played by then

uint64_t BackHash() {
    auto* pixels = static_cast<const uint32_t*>(g_app.backSurface->Lock());
    const int32_t pitch = g_app.backSurface->Pitch();
    uint64_t hash = 1469598103934665603ull;
    for (int32_t y = 0; y < 600; ++y) {
        for (int32_t x = 0; x < 800; ++x) hash = (hash ^ pixels[static_cast<size_t>(y) * pitch + x]) * 1099511628211ull;
    }
    return hash;
}

int32_t Registered() { return g_app.display != nullptr ? g_app.display->GetRegisteredCount() : -1; }

}  // namespace

TEST(ScreenPictures, SaveAndSettingsScreensLeftFromTheGameGiveTheirSurfacesBackAndShowTheSameAgain) {
    struct Case {
        const char* name;
        uint32_t key;
        int32_t screen;
    };
    const Case cases[] = {{"save", 'S', kScreenSaveLoad}, {"settings", 'C', kScreenConfig}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        g_systemSettings.data = SystemSettings().data;
        GameDriver driver;
        std::filesystem::copy(VELMO_SOURCE_DIR "/demo/cg", driver.Folder() + "/cg",
                              std::filesystem::copy_options::recursive);
        std::ofstream(driver.Folder() + "/velmo_sce.txt", std::ios::binary)
            << "$ start\r\nCF BG001\r\n\"one line\"\r\nGoto start\r\n";
        platform::SetMessageBoxHook([](const char*, const char*, uint32_t) { return platform::IDOK; });
        ASSERT_EQ(driver.Start("3"), 1);
        driver.Click(kTitleUp, 100, 212 + 15);  // new game
        driver.RunUntil(kTitleUp + 1500);
        ASSERT_EQ(g_app.currentScreen, kScreenGame);
        const int32_t inGame = Registered();
        uint64_t first = 0;
        uint32_t t = kTitleUp + 1500;
        for (int round = 0; round < 2; ++round) {
            driver.Key(t, c.key);
            driver.RunUntil(t + kSettle);
            ASSERT_EQ(g_app.currentScreen, c.screen);
            EXPECT_GT(Registered(), inGame);
            if (round == 0) {
                first = BackHash();
            } else {
                EXPECT_EQ(BackHash(), first) << "the second opening shows another picture";
            }
            driver.Key(t + kSettle + 100, platform::VK_ESCAPE);
            driver.RunUntil(t + 2 * kSettle + 100);
            ASSERT_EQ(g_app.currentScreen, kScreenGame);
            EXPECT_EQ(Registered(), inGame) << "surfaces kept after leaving";
            t += 2 * kSettle + 200;
        }
        driver.Shutdown();
        platform::SetMessageBoxHook(nullptr);
    }
}
