// The yes/no dialog's drawing: darkening, the box through its mask, the strip, the kept box
// and the buttons, at the places the screens share.
#include <gtest/gtest.h>

#include "engine/Surface.h"
#include "screens/ConfirmDialog.h"
#include "support/TestDisplay.h"

namespace {

constexpr uint32_t kBox = 0x00404040;
constexpr uint32_t kMask = 0x00FFFFFF;
constexpr uint32_t kYes = 0x00101010;
constexpr uint32_t kNo = 0x00202020;
constexpr uint32_t kYesLit = 0x00303030;
constexpr uint32_t kNoLit = 0x00505050;
constexpr uint32_t kQuitStrip = 0x00606060;
constexpr uint32_t kTitleStrip = 0x00707070;

PixelSurface* MakePicture(TestDisplay& display) {
    PixelSurface* picture = display.Surface(500, 530);
    picture->Fill(0, nullptr);
    const struct {
        Rect area;
        uint32_t colour;
    } areas[] = {
        {{0, 0, 240, 130}, kBox},          {{0, 130, 240, 260}, kMask},       {{0, 260, 72, 283}, kYes},
        {{0, 283, 72, 306}, kNo},          {{72, 260, 144, 283}, kYesLit},    {{72, 283, 144, 306}, kNoLit},
        {{144, 260, 368, 290}, kTitleStrip}, {{144, 320, 368, 350}, kQuitStrip},
    };
    for (const auto& a : areas) picture->Fill(a.colour, &a.area);
    return picture;
}

}  // namespace

TEST(ConfirmDialog, ComposesTheBoxAndDrawsTheButtonsInPlace) {
    TestDisplay display;
    PixelSurface* picture = MakePicture(display);
    PixelSurface* screen = display.Surface(800, 600);
    screen->Fill(0x000080FF, nullptr);  // a Windows colour: red 0xFF, green 0x80
    ConfirmDialog::Compose(screen, picture, ConfirmDialog::kStripQuit);

    EXPECT_EQ(display.Pixel(screen, 10, 10), 0x00874400u);    // darkened: each channel × 0x88 / 256
    // The box through a full mask (255 of 256 of the box).
    const uint32_t boxShown = 0x003F3F3F;
    EXPECT_EQ(display.Pixel(screen, 281, 236), boxShown);
    EXPECT_EQ(display.Pixel(screen, 288, 269), kQuitStrip);    // the strip asked for
    EXPECT_EQ(display.Pixel(screen, 511, 298), kQuitStrip);
    EXPECT_EQ(display.Pixel(screen, 512, 298), boxShown);
    EXPECT_EQ(display.Pixel(picture, 260 + 8, 34), kQuitStrip);  // kept in the work area

    struct Case {
        bool yesLit;
        bool noLit;
        uint32_t yes;
        uint32_t no;
    };
    const Case cases[] = {{false, false, kYes, kNo}, {true, false, kYesLit, kNo}, {false, true, kYes, kNoLit}};
    for (const Case& c : cases) {
        ConfirmDialog::DrawButtons(screen, picture, c.yesLit, c.noLit);
        EXPECT_EQ(display.Pixel(screen, 307, 321), c.yes);
        EXPECT_EQ(display.Pixel(screen, 378, 343), c.yes);
        EXPECT_EQ(display.Pixel(screen, 421, 321), c.no);
        EXPECT_EQ(display.Pixel(screen, 492, 343), c.no);
        EXPECT_EQ(display.Pixel(screen, 288, 269), kQuitStrip);  // the kept box under them
    }
}
