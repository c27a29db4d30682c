// The real program plays a compiled scene: a background and a character shown through a
// transition end as the composed stage on the back surface, a choice opens the choice window,
// and the chosen case shows its own background with its colour mode.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>
#include <string>

#include "app/Application.h"
#include "app/Globals.h"
#include "app/InputManager.h"
#include "engine/DisplayDevice.h"
#include "engine/PngCodec.h"
#include "engine/Surface.h"
#include "script/Script.h"
#include "script/SelectWindow.h"
#include "support/GameDriver.h"

namespace {

uint32_t PixelOf(PixelSurface* surface, int x, int y) {
    auto* pixels = static_cast<uint32_t*>(surface->Lock());
    uint32_t value = pixels[static_cast<size_t>(y) * surface->Pitch() + x];
    surface->Unlock();
    return value;
}

// Writes the pictures with a window-less display of its own.
void WritePictures(const std::string& cg) {
    Display32 display;
    DisplayDesc desc{kDisplayDescSize, 0, 0, 800, 600, 32, nullptr};
    display.Init(&desc);
    PngCodec codec;
    auto flat = [&](const char* name, uint32_t windowsColour) {
        PixelSurface* surface = display.CreateDrawingSurface(0);
        surface->Create(800, 600);
        surface->Fill(windowsColour, nullptr);
        codec.SaveContainer((cg + "/" + name + ".mrp").c_str(), surface);
    };
    flat("BGA", 0x000000C0);  // red
    flat("BGB", 0x0000C000);  // green
    PixelSurface* character = display.CreateDrawingSurface(0);
    character->Create(400, 300);  // 200 visible, mask on the right
    Rect left = {0, 0, 200, 300};
    Rect right = {200, 0, 400, 300};
    character->Fill(0x00C00000, &left);  // blue
    character->Fill(0x00FFFFFF, &right);
    codec.SaveContainer((cg + "/chA.mrp").c_str(), character);
}

const char kScene[] =
    "CF BGA\r\n"
    "CM 0 400 chA\r\n"
    "EF 10\r\n"
    "\"shown\"\r\n"
    "Select\r\n"
    "case \"stay\"\r\n"
    "  \"stayed\"\r\n"
    "  break\r\n"
    "case \"leave\"\r\n"
    "  CF BGB\r\n"
    "  CModeDark 128 128 128\r\n"
    "  EF 20\r\n"
    "  \"left\"\r\n"
    "  break\r\n"
    "endselect\r\n"
    "\"end\"\r\n";

}  // namespace

TEST(StageShow, APictureShownThroughATransitionEndsAsTheComposedStageAndTheChosenCaseRuns) {
    GameDriver driver;
    const std::string cg = driver.Folder() + "/cg";
    mkdir(cg.c_str(), 0755);
    WritePictures(cg);
    std::ofstream(driver.Folder() + "/velmo_sce.txt", std::ios::binary) << kScene;
    ASSERT_EQ(driver.Start("3"), 1);

    uint32_t corner = 0, layer = 0, beside = 0;
    bool openAtChoice = false;
    HotZone second = {};
    std::string shownLine;
    driver.At(1100, [&] {
        g_script.Restart();
        g_script.RunUntilWait(0);  // CF, CM, EF 10 and the first line
        PixelSurface* back = g_app.backSurface;
        corner = PixelOf(back, 0, 0);
        layer = PixelOf(back, 400, 450);   // the character stands at x 300..499, y 300..599
        beside = PixelOf(back, 299, 450);
        g_script.RunUntilWait(0);  // to the choice
        openAtChoice = g_selectWindow.open == 1;
        second = g_input.zones[13];
    });
    driver.Snapshot(1150, driver.Folder() + "/choice.png");
    uint32_t chosen = 0;
    driver.At(1200, [&] {
        // A click on zone 13 is the second choice.
        g_script.JumpToCase(2);
        g_selectWindow.Close();
        g_script.RunUntilWait(0);
        chosen = PixelOf(g_app.backSurface, 10, 10);
    });
    driver.Snapshot(1250, driver.Folder() + "/branch.png");
    driver.Close(1300);
    driver.Run();
    driver.Shutdown();

    EXPECT_EQ(corner, 0x00C00000u);
    EXPECT_EQ(layer, 0x000000BFu);  // opaque mask: 192 × 255 >> 8
    EXPECT_EQ(beside, 0x00C00000u);
    EXPECT_TRUE(openAtChoice);
    EXPECT_EQ(second.enabled, 1);
    EXPECT_EQ(second.y, 300);
    // Green 0xC0 multiplied by 128: 0xC0 × 0x80 / 255, within a step of rounding.
    EXPECT_EQ(chosen & 0x00FF00FFu, 0u);
    EXPECT_NEAR(static_cast<int>((chosen >> 8) & 0xFF), 0xC0 * 0x80 / 255, 1);
    EXPECT_EQ(g_selectWindow.open, 0);
}
