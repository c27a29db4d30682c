// The choice window on a window-less display: rows by count, hot zones, plates and text drawn
// with the hover, redraws only when the hover changes, refused counts, and a Select command
// that opens it and leads to the chosen case.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstring>
#include <memory>
#include <string>

#include "app/Application.h"
#include "app/Globals.h"
#include "app/InputManager.h"
#include "app/SaveSlots.h"
#include "engine/DisplayDevice.h"
#include "engine/PngCodec.h"
#include "engine/Surface.h"
#include "platform/MessageBox.h"
#include "script/Script.h"
#include "script/SelectWindow.h"
#include "support/ScenarioImage.h"
#include "support/ScenarioRunner.h"
#include "support/TempFolder.h"

namespace {

// Plate colours in pixel order, with red in bits 16 to 23, as PixelOf reads them back.
constexpr uint32_t kNormalPlate = 0x00203080;
constexpr uint32_t kLitPlate = 0x00E04060;
constexpr uint32_t kScreenPlate = 0x00108010;
// Left, top, right and bottom edges; the choice texts start at x 130, which is 70 right of the
// left edge.
constexpr Rect kArea = {60, 100, 800, 500};

// Pitch counts pixels here, not bytes, because it is added to an index into 32-bit values.
uint32_t PixelOf(PixelSurface* surface, int x, int y) {
    auto* pixels = static_cast<uint32_t*>(surface->Lock());
    uint32_t value = pixels[static_cast<size_t>(y) * surface->Pitch() + x];
    surface->Unlock();
    return value;
}

// Allows each colour byte to be off by 2 and ignores the top byte. Blending through a mask loses a
// little even where the mask is white: 0xE0 * 255 >> 8 is 0xDF.
bool Near(uint32_t a, uint32_t b) {
    for (int shift = 0; shift < 24; shift += 8) {
        int d = static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF);
        if (d > 2 || d < -2) return false;
    }
    return true;
}

class SelectWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        display_ = std::make_unique<Display32>();
        DisplayDesc desc{kDisplayDescSize, 0, 0, 800, 600, 32, nullptr};
        ASSERT_EQ(display_->Init(&desc), kStatusOk);
        g_app.display = display_.get();
        g_app.backSurface = display_->GetPrimary();
        g_app.backSurface->Fill(0, nullptr);
        std::string cg = folder_.File("cg");
        mkdir(cg.c_str(), 0755);
        std::string windows = cg + "/";
        // mkdir and the codec use the path with slashes, while cgFolder is given the same path
        // with backslashes, its closing separator included.
        for (char& c : windows) {
            if (c == '/') c = '\\';
        }
        g_app.cgFolder.Assign(windows.c_str());
        // Answers each box at once, so a test cannot hang on one, and keeps the text for checking.
        // The hook captures this fixture, so TearDown has to take it out again.
        platform::SetMessageBoxHook([this](const char* text, const char*, uint32_t) {
            boxes_.push_back(text);
            return platform::IDOK;
        });
        // p_select: normal, highlighted, their mask, the screen plate and its mask.
        PixelSurface* plates = display_->CreateDrawingSurface(0);
        plates->Create(586, 280);
        // Five bands of 56 rows fill the height of 280; the screen plate, for example, covers rows
        // 168 to 223. The white bands are masks that let the whole plate through.
        const uint32_t rows[5] = {kNormalPlate, kLitPlate, 0x00FFFFFF, kScreenPlate, 0x00FFFFFF};
        for (int i = 0; i < 5; ++i) {
            Rect band = {0, 56 * i, 586, 56 * i + 56};
            // Fill expects red in the low byte, so the pixel-order constant is converted first.
            plates->Fill(ColourToPixel(rows[i]), &band);
        }
        PngCodec codec;
        ASSERT_EQ(codec.SaveContainer((cg + "/p_select.mrp").c_str(), plates), kStatusOk);
        display_->DestroySurface(plates);
        // The highlight plates are drawn only with this switch on; one test turns it off again.
        g_app.g_antiAlias = 1;
    }
    // The window and g_app are global and outlive the fixture. The window is closed while the
    // display still exists, and the display goes last, once nothing in g_app points to it.
    void TearDown() override {
        g_selectWindow.Close();
        platform::SetMessageBoxHook(nullptr);
        g_app.g_antiAlias = 0;
        g_app.cgFolder.Assign("");
        g_app.backSurface = nullptr;
        g_app.display = nullptr;
        display_.reset();
    }
    // Calls SetChoice even when Open has refused the count, so with 7 or 255 the closed window has
    // to ignore the texts. For 0 and below the loop does not run.
    void OpenWith(int count) {
        g_selectWindow.Open(g_app.backSurface, &kArea, count);
        for (int i = 0; i < count; ++i) g_selectWindow.SetChoice(i, ("choice " + std::to_string(i + 1)).c_str());
    }
    // Choice i owns zone 12 + i, so six choices use zones 12 to 17.
    static const HotZone& Zone(int id) { return g_input.zones[id]; }

    TempFolder folder_;
    std::unique_ptr<Display32> display_;
    std::vector<std::string> boxes_;
};

TEST_F(SelectWindowTest, RowsAndZonesByCount) {
    struct Case {
        int count;
        // Text rows from top to bottom, evenly spaced: six choices start at 60 and step by 66.
        // Unused places stay 0 and are not compared.
        int rows[6];
    } cases[] = {
        {1, {225}},
        {2, {140, 310}},
        {3, {120, 220, 320}},
        {4, {90, 180, 270, 360}},
        {5, {75, 150, 225, 300, 375}},
        {6, {60, 126, 192, 258, 324, 390}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.count);
        OpenWith(c.count);
        ASSERT_EQ(g_selectWindow.open, 1);
        for (int i = 0; i < c.count; ++i) {
            EXPECT_EQ(g_selectWindow.choices[i].x, 130);
            EXPECT_EQ(g_selectWindow.choices[i].y, c.rows[i]);
            const HotZone& zone = Zone(12 + i);
            EXPECT_EQ(zone.enabled, 1);
            EXPECT_EQ(zone.x, 130);
            // The zone starts 10 above the text and is 40 high, so a text at 225 reacts from 215
            // up to 255.
            EXPECT_EQ(zone.y, c.rows[i] - 10);
            EXPECT_EQ(zone.width, 590);
            EXPECT_EQ(zone.height, 40);
        }
        // The zone after the last choice must stay off, or a click below the list would pick a
        // choice that is not there. Six choices leave no such zone.
        if (c.count < 6) {
            EXPECT_EQ(Zone(12 + c.count).enabled, 0);
        }
        g_selectWindow.Close();
        for (int id = 12; id <= 17; ++id) EXPECT_EQ(Zone(id).enabled, 0);
    }
}

TEST_F(SelectWindowTest, CountsTheWindowCannotShowAreRefused) {
    // Accepted counts run from 1 to 6; 255 is the largest value the count byte of a Select command
    // can carry.
    for (int count : {0, -1, 7, 255}) {
        SCOPED_TRACE(count);
        OpenWith(count);
        EXPECT_EQ(g_selectWindow.open, 0);
        EXPECT_EQ(g_selectWindow.count, 0);
    }
    OpenWith(2);
    g_selectWindow.SetChoice(2, "third");  // past the count
    g_selectWindow.SetChoice(-1, "none");
    EXPECT_EQ(g_selectWindow.choices[2].text, nullptr);
    EXPECT_EQ(Zone(14).enabled, 0);
}

TEST_F(SelectWindowTest, PlatesGoIntoTheScreenCopyAndTheHoverLightsOne) {
    OpenWith(2);
    // The screen copy carries the plates at (x - 30, y - 19): (100, 121) and (100, 291).
    EXPECT_TRUE(Near(PixelOf(g_selectWindow.screenCopy, 101, 122), kScreenPlate));
    // The samples lie one pixel inside the plates' top-left corners, and the next two lie one
    // pixel outside the first plate, to its left and above it. Together they fix the corner
    // exactly.
    EXPECT_TRUE(Near(PixelOf(g_selectWindow.screenCopy, 101, 292), kScreenPlate));
    EXPECT_EQ(PixelOf(g_selectWindow.screenCopy, 99, 122), 0u);
    EXPECT_EQ(PixelOf(g_selectWindow.screenCopy, 101, 120), 0u);

    PixelSurface* back = g_app.backSurface;
    // The hover is given as a zone number, so 13 lights the second choice and the first keeps its
    // normal plate.
    g_selectWindow.DrawHover(back, 13);
    EXPECT_TRUE(Near(PixelOf(back, 101, 122), kNormalPlate));
    EXPECT_TRUE(Near(PixelOf(back, 101, 292), kLitPlate));
    // The text is drawn at (130, 140): light pixels on the plate.
    bool lit = false;
    // The normal plate has 0x80 in its low byte, so a value above 0xC0 can come only from the
    // text.
    for (int y = 140; y < 160 && !lit; ++y) {
        for (int x = 130; x < 230; ++x) lit = lit || (PixelOf(back, x, y) & 0xFF) > 0xC0;
    }
    EXPECT_TRUE(lit);
}

TEST_F(SelectWindowTest, TheSameHoverIsNotDrawnTwice) {
    OpenWith(2);
    PixelSurface* back = g_app.backSurface;
    g_selectWindow.DrawHover(back, 12);
    // Wiping the surface between two calls shows whether the second one draws: a pixel still 0
    // means it returned without touching the surface.
    back->Fill(0, nullptr);
    g_selectWindow.DrawHover(back, 12);
    EXPECT_EQ(PixelOf(back, 101, 122), 0u);
    g_selectWindow.DrawHover(back, -1);
    EXPECT_TRUE(Near(PixelOf(back, 101, 122), kNormalPlate));
    back->Fill(0, nullptr);
    g_selectWindow.DrawHover(back, -1);  // -1 is drawn each time
    EXPECT_TRUE(Near(PixelOf(back, 101, 122), kNormalPlate));
}

TEST_F(SelectWindowTest, ZonesComeBackHalfAsHighAfterASubScreen) {
    OpenWith(2);
    g_input.DisableZones(12, 17);
    // Unlike Open, this puts the zone's top on the text row itself and makes it 20 high, so the
    // first zone covers 140 to 159 instead of 130 to 169.
    g_selectWindow.RegisterZones();
    EXPECT_EQ(Zone(12).x, 130);
    EXPECT_EQ(Zone(12).y, 140);
    EXPECT_EQ(Zone(12).width, 590);
    EXPECT_EQ(Zone(12).height, 20);
    EXPECT_EQ(Zone(13).y, 310);
    EXPECT_EQ(Zone(12).enabled, 1);
}

TEST_F(SelectWindowTest, WithoutAntiAliasingOnlyTheTextIsDrawn) {
    g_app.g_antiAlias = 0;
    OpenWith(2);
    PixelSurface* back = g_app.backSurface;
    g_selectWindow.DrawHover(back, 12);
    EXPECT_TRUE(Near(PixelOf(back, 101, 122), kScreenPlate));  // the copy, no plate drawn over it
    bool lit = false;
    for (int y = 140; y < 160 && !lit; ++y) {
        // Without smoothing the letters have no blended edges, so plain white can be asked for
        // exactly.
        for (int x = 130; x < 230; ++x) lit = lit || PixelOf(back, x, y) == 0x00FFFFFF;
    }
    EXPECT_TRUE(lit);
}

TEST_F(SelectWindowTest, ClosingANeverOpenedWindowIsHarmless) {
    g_selectWindow.Close();
    g_selectWindow.Close();
    // A closed window must leave the surface alone, whichever of the two drawing calls is used.
    g_selectWindow.DrawHover(g_app.backSurface, 12);
    g_selectWindow.Draw(g_app.backSurface, 12);
    EXPECT_EQ(g_selectWindow.open, 0);
}

TEST_F(SelectWindowTest, SelectOpensTheWindowAndTheChosenCaseRunsOn) {
    ScenarioImage image;
    // "@s5" stands for string flag 5, whose content replaces it when the command runs.
    image.Op(kOpSelect).U8(3).Text("north").Text("@s5").Text("south");
    for (int n = 1; n <= 3; ++n) {
        // Each case jumps to the shared end, so a wrong choice would show another case's line
        // instead of running on into case 2.
        image.Op(kOpSelectCase).U8(n).Narration("case " + std::to_string(n), n).Op(kOpGoto).Ref("end");
    }
    image.Label("end").Narration("after", 9);
    ScenarioRunner runner(image.Build());
    // Has to be set before Start, since that run already reaches Select and reads the flag.
    std::strcpy(g_scenarioState.stringFlags[5], "east");
    std::string line = runner.Start();
    EXPECT_NE(line.find("stop=Select choices=north|east|south"), std::string::npos) << line;
    ASSERT_EQ(g_selectWindow.open, 1);
    EXPECT_STREQ(g_selectWindow.choices[1].text, "east");
    EXPECT_EQ(g_selectWindow.choices[2].y, 320);
    EXPECT_STREQ(g_scenarioState.saveComment, "選択肢");
    // The player clicks zone 13: choice 2.
    g_selectWindow.Close();
    // Choose counts from 1, so zone 13 becomes 13 - 12 + 1 = 2.
    line = runner.Choose(2);
    EXPECT_NE(line.find("\"case 2\""), std::string::npos) << line;
    EXPECT_NE(runner.Click().find("\"after\""), std::string::npos);
    EXPECT_TRUE(boxes_.empty());
}

}  // namespace
