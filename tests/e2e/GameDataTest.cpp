// The real program finds its data beside itself: the graphics pack opened at start-up and
// pictures loaded by name into the program's own surfaces.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/Application.h"
#include "app/Globals.h"
#include "engine/PackFile.h"
#include "engine/PngCodec.h"
#include "platform/MessageBox.h"
#include "support/GameDriver.h"
#include "support/TempFolder.h"
#include "support/TestDisplay.h"

TEST(GameData, PacksAndPicturesBesideTheProgram) {
    TempFolder folder;
    std::string game = folder.File("game");
    std::filesystem::create_directories(game + "/cg");
    {
        PackFile pack;
        MemoryFile bytes;
        bytes.Allocate(3);
        ASSERT_EQ(pack.BeginBuild(2), kStatusOk);
        ASSERT_EQ(pack.AddMemory("one", &bytes), kStatusOk);
        ASSERT_EQ(pack.AddMemory("two", &bytes), kStatusOk);
        ASSERT_EQ(pack.BuildAll((game + "/cg/velmo_gra.pck").c_str()), kStatusOk);
        TestDisplay display;
        PixelSurface* picture = display.Surface(13, 7);
        picture->Fill(0x00336699, nullptr);
        PngCodec codec;
        ASSERT_EQ(codec.SaveContainer((game + "/cg/BG001.mrp").c_str(), picture), kStatusOk);
    }
    std::vector<std::string> boxes;
    platform::SetMessageBoxHook([&boxes](const char* text, const char*, uint32_t) {
        boxes.emplace_back(text);
        return platform::IDOK;
    });

    GameDriver driver(game);
    ASSERT_EQ(driver.Start(""), 1);
    // This bare folder lacks the message window's pictures, which start-up reports.
    boxes.clear();
    EXPECT_EQ(g_app.graphicsPack.Count(), 2);
    EXPECT_EQ(g_app.looseImages, 1);
    EXPECT_EQ(g_app.voicePackMissing, 1);
    // Names made on Windows may differ in case from the files.
    PixelSurface* surface = g_app.display->CreateDrawingSurface(1);
    ASSERT_EQ(g_app.LoadImage(surface, "bg001"), 1);
    EXPECT_EQ(surface->Width(), 13);
    auto* pixels = static_cast<uint32_t*>(surface->Lock());
    EXPECT_EQ(pixels[6 * surface->Pitch() + 12], 0x00996633u);
    EXPECT_EQ(g_app.ImageExists("BG001"), 1);
    EXPECT_EQ(g_app.LoadImage(surface, "BG002"), 0);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].find("BG002"), std::string::npos);
    driver.Shutdown();
    platform::SetMessageBoxHook(nullptr);
}
