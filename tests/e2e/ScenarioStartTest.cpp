// Start-up with a scenario source beside the program: compile-only, compile-and-play, and a
// damaged compiled scenario.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>
#include <string>

#include "app/Application.h"
#include "app/Globals.h"
#include "engine/Surface.h"
#include "platform/Window.h"
#include "script/Script.h"
#include "support/GameDriver.h"

namespace {

// Binary mode keeps the scenario's \r\n pairs as written, and streaming a std::string writes its
// full length, so zero bytes inside it also reach the file.
void WriteFile(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary);
    out << bytes;
}

bool Exists(const std::string& path) {
    struct stat info;
    return stat(path.c_str(), &info) == 0;
}

// One label line and three more lines; the compile-and-play test expects them back as labelCount 1
// and textCount 3.
const char kSource[] = "$ start\r\n太郎「はじめまして」\r\nナレーション\r\nGoto start\r\n";

}  // namespace

TEST(ScenarioStart, CompileOnlyWritesTheFilesBesideTheProgramAndEnds) {
    GameDriver driver;
    mkdir((driver.Folder() + "/cg").c_str(), 0755);
    // An image already in the folder would satisfy the check below, so it goes first; a missing
    // one does no harm, as the result is ignored.
    std::remove((driver.Folder() + "/velmo_sce.dat").c_str());
    WriteFile(driver.Folder() + "/velmo_sce.txt", kSource);
    // Start gives 0 when the program ends without playing, so no Run follows here, only Shutdown.
    EXPECT_EQ(driver.Start("2"), 0);
    EXPECT_TRUE(Exists(driver.Folder() + "/velmo_sce.dat"));
    EXPECT_TRUE(Exists(driver.Folder() + "/modebug.bin"));
    driver.Shutdown();
}

TEST(ScenarioStart, CompileAndPlayLoadsTheNewImage) {
    GameDriver driver;
    mkdir((driver.Folder() + "/cg").c_str(), 0755);
    WriteFile(driver.Folder() + "/velmo_sce.txt", kSource);
    ASSERT_EQ(driver.Start("3"), 1);
    EXPECT_EQ(g_script.textCount, 3);
    ASSERT_EQ(g_script.labelCount, 1);
    EXPECT_STREQ(g_script.labelNames[0], "start");
    EXPECT_EQ(g_script.debugMode, 0);
    // The stage starts as black 800x600 pictures; layers hold no pixels until a picture comes.
    for (PixelSurface* surface : {g_script.backCanvas, g_script.shownCopy, g_script.backgroundSurface}) {
        ASSERT_NE(surface, nullptr);
        ASSERT_EQ(surface->Width(), 800);
        ASSERT_EQ(surface->Height(), 600);
        const uint32_t* pixels = static_cast<const uint32_t*>(surface->Lock());
        ASSERT_NE(pixels, nullptr);
        EXPECT_EQ(pixels[0], 0u);
        // The index counts in pixels, so Pitch() is used as pixels per row: row 599, column 799 is
        // the last visible pixel.
        EXPECT_EQ(pixels[599 * surface->Pitch() + 799], 0u);
        surface->Unlock();
    }
    for (Surface* layer : g_script.layerSurfaces) {
        if (layer) {
            EXPECT_EQ(layer->GetInfo().type, 0u);
        }
    }
    EXPECT_EQ(g_script.cgLoadSurfaces[Script::kCgLoadSurfaceCount - 1]->Width(), 800);
    driver.Close(GameDriver::Now() + 50);
    driver.Run();
    EXPECT_TRUE(driver.Ended());
}

TEST(ScenarioStart, DamagedCompiledScenarioEndsWithoutPlaying) {
    GameDriver driver;
    // The explicit length 4 is needed because a plain C string would end at its first zero byte;
    // with the filler the file is 34 bytes.
    WriteFile(driver.Folder() + "/velmo_sce.dat", std::string("\x00\x00\x00\x01", 4) + std::string(30, '\x55'));
    EXPECT_EQ(driver.Start(""), 0);
    driver.Shutdown();
}
