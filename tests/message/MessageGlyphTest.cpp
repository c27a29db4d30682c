// The glyph mask drawn with the installed Japanese fonts.
#include <gtest/gtest.h>

#include <memory>

#include "app/Application.h"
#include "app/Globals.h"
#include "engine/Surface.h"
#include "message/MessageWindow.h"

namespace {

// Lays out a log entry with the real font source set up by Init, which draws its glyphs into an
// 830×417 mask, then reads the mask back pixel by pixel. The fixture owns the mask and the window
// only borrows it.
class MessageGlyphTest : public ::testing::Test {
protected:
    void SetUp() override {
        window.Init();
        mask = std::make_unique<Surface32Dib>();
        mask->id = 0;
        ASSERT_EQ(mask->Create(830, 417), kStatusOk);
        window.surfaces[MessageWindow::kGlyphMask] = mask.get();
        window.SetStyle(4);
    }
    void TearDown() override {
        // The mask is destroyed before the window, being declared after it, so the borrowed
        // pointer must not outlive this point.
        for (PixelSurface*& surface : window.surfaces) surface = nullptr;
        // The flag is global; the plain test never sets it and relies on finding 0.
        g_app.g_antiAlias = 0;
    }
    uint32_t At(int32_t x, int32_t y) {
        auto* pixels = static_cast<uint32_t*>(mask->Lock());
        // Pitch counts pixels here, not bytes, as it indexes 32-bit values.
        uint32_t value = pixels[static_cast<size_t>(y) * static_cast<size_t>(mask->Pitch()) + static_cast<size_t>(x)];
        mask->Unlock();
        return value;
    }

    MessageWindow window;
    std::unique_ptr<Surface32Dib> mask;
};

TEST_F(MessageGlyphTest, AntiAliasedMaskHoldsGreyLevels) {
    g_app.g_antiAlias = 1;
    window.SetLogEntry(0, nullptr, nullptr, "永a");
    ASSERT_EQ(window.LayoutEntry(0), 1);
    GlyphInfo* first = window.glyphs;
    ASSERT_NE(first, nullptr);
    // A range, since the exact advance depends on the installed font.
    EXPECT_GT(first->width, 15);
    EXPECT_LE(first->width, 22);
    int covered = 0;
    for (int32_t y = 0; y < 20; ++y) {
        for (int32_t x = 0; x < first->width; ++x) {
            uint32_t pixel = At(x, y);
            if (pixel == MessageWindow::kMaskKeyAntiAliased) continue;
            ++covered;
            uint32_t v = pixel & 0xFF;
            EXPECT_EQ(pixel, 0xFF000000u + v * 0x010101u);
            // Level 32 gives 127, so the pixel is 0xFF7F7F7F; level 64 gives 255.
            EXPECT_EQ(v % 4, 3u);  // 4 × level − 1
        }
    }
    EXPECT_GT(covered, 40);
    // Far from both glyphs, so the background must still hold the key.
    EXPECT_EQ(At(400, 300), MessageWindow::kMaskKeyAntiAliased);
}

TEST_F(MessageGlyphTest, PlainMaskHoldsTextOnTheKeyColour) {
    window.SetLogEntry(0, nullptr, nullptr, "永");
    ASSERT_EQ(window.LayoutEntry(0), 1);
    int text = 0;
    int shadow = 0;
    for (int32_t y = 0; y < 22; ++y) {
        for (int32_t x = 0; x < 22; ++x) {
            uint32_t rgb = At(x, y) & 0x00FFFFFF;
            if (rgb == 0x00FFFFFF) ++text;
            if (rgb == 0x00444444) ++shadow;
        }
    }
    EXPECT_GT(text, 20);
    EXPECT_GT(shadow, 5);
    EXPECT_EQ(At(400, 300), MessageWindow::kMaskKeyPlain);
}

}  // namespace
