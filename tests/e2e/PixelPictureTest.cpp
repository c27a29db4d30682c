// A picture composed on the back surface with a few pixel operations, presented and written
// to PNG by the harness, as a player would see it.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "app/Application.h"
#include "app/Globals.h"
#include "support/GameDriver.h"

namespace {

uint32_t At(PixelSurface* s, int32_t x, int32_t y) {
    auto* p = static_cast<uint32_t*>(s->Lock());
    uint32_t v = p[y * s->Pitch() + x];
    s->Unlock();
    return v;
}

// Draws once: a sky gradient of fills, a keyed sprite, a half-faded panel through a mask and
// a framed box, then presents.
class PictureScreen : public Screen {
public:
    void Reset() override {}
    void ReleaseImages() override {}
    int Run() override {
        if (drawn) return 0;
        drawn = true;
        PixelSurface* back = g_app.backSurface;
        for (int32_t band = 0; band < 6; ++band) {
            Rect r = {0, band * 100, 800, band * 100 + 100};
            back->Fill(static_cast<uint32_t>(0x00400000 + band * 0x00200000 + 0x2010), &r);  // bluer downwards
        }
        // Sprite: a white square with a magenta surround, keyed onto the sky.
        PixelSurface* sprite = g_app.workSurfaces[1];
        Rect spriteArea = {0, 0, 100, 100};
        sprite->Fill(0x00FF00FF, &spriteArea);
        Rect body = {25, 25, 75, 75};
        sprite->Fill(0x00FFFFFF, &body);
        back->BlitKey(100, 100, sprite, &spriteArea, 0x00FF00FF);
        // Panel: red, blended at level 128 over the sky.
        PixelSurface* panel = g_app.workSurfaces[2];
        panel->Fill(0x000000FF, nullptr);
        Rect panelArea = {0, 0, 200, 100};
        back->BlendLevel(400, 400, panel, &panelArea, 128);
        Rect box = {390, 390, 610, 510};
        back->FrameRect(0x0000FFFF, &box);  // yellow
        g_app.display->PresentAll();
        return 0;
    }
    bool drawn = false;
};

}  // namespace

TEST(PixelPicture, ComposedFrameLooksRight) {
    GameDriver driver;
    ASSERT_EQ(driver.Start(""), 1);
    auto* screen = new PictureScreen;
    delete g_app.screens[kScreenLogo];
    g_app.screens[kScreenLogo] = screen;
    const std::string png = driver.Folder() + "/picture.png";
    driver.Snapshot(1200, png);
    uint32_t sky = 0, sprite = 0, keyed = 0, panel = 0, frame = 0;
    driver.At(1201, [&] {
        PixelSurface* back = g_app.backSurface;
        sky = At(back, 10, 110);
        sprite = At(back, 150, 150);
        keyed = At(back, 105, 105);
        panel = At(back, 450, 450);
        frame = At(back, 390, 450);
    });
    driver.Close(1300);
    driver.Run();
    const bool drawn = screen->drawn;  // the application deletes its screens at shut-down
    driver.Shutdown();
    ASSERT_TRUE(drawn);

    // Band 1: Windows 0x00602010 is red 0x10, green 0x20, blue 0x60.
    EXPECT_EQ(sky, 0x00102060u);
    EXPECT_EQ(sprite, 0x00FFFFFFu);
    EXPECT_EQ(keyed, sky);  // the magenta surround left the sky showing
    // Band 4 (Windows 0x00C02010: red 0x10, green 0x20, blue 0xC0) under red at level 128:
    // (255·128 + 16·127)>>8 = 135, (0 + 32·127)>>8 = 15, (0 + 192·127)>>8 = 95.
    EXPECT_EQ(panel, 0x00870F5Fu);
    EXPECT_EQ(frame, 0x00FFFF00u);
    FILE* file = std::fopen(png.c_str(), "rb");
    ASSERT_NE(file, nullptr) << png;
    unsigned char signature[8] = {};
    EXPECT_EQ(std::fread(signature, 1, 8, file), 8u);
    std::fclose(file);
    EXPECT_EQ(signature[1], 'P');
}
