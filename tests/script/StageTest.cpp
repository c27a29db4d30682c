// The stage played from compiled commands on a window-less 800x600 display: placement of layer
// pictures, the composed picture shown through transitions, colour modes, colour fill, restore
// from the scenario state and the range checks of layer and slot numbers.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "app/Application.h"
#include "app/Globals.h"
#include "app/SaveSlots.h"
#include "app/SystemSettings.h"
#include "effects/EffectPlayer.h"
#include "engine/DisplayDevice.h"
#include "engine/PngCodec.h"
#include "engine/Surface.h"
#include "platform/MessageBox.h"
#include "script/DefineFile.h"
#include "script/Script.h"
#include "support/ScenarioImage.h"
#include "support/ScenarioRunner.h"

namespace {

// Pixel order, with red in bits 16 to 23, as PixelOf returns it. Colours handed straight to Fill
// have red in the low byte instead.
constexpr uint32_t kRed = 0x00C00000;
constexpr uint32_t kBlue = 0x000000C0;

// The mask blend weighs by m / 256, so an opaque layer pixel comes out a step darker.
constexpr uint32_t kBlueShown = 0x000000BF;

// Reads one pixel of a locked surface; Pitch is a count of pixels, and the surface is unlocked
// before the value is returned.
uint32_t PixelOf(PixelSurface* surface, int x, int y) {
    auto* pixels = static_cast<uint32_t*>(surface->Lock());
    uint32_t value = pixels[static_cast<size_t>(y) * surface->Pitch() + x];
    surface->Unlock();
    return value;
}

// Tests build a ScenarioImage, call Load, write the pictures the script names and then call Run.
// Load has to come first because it sets the folder the picture helpers write to, and the pictures
// have to be there before Run, which loads them.
class StageTest : public ::testing::Test {
protected:
    void SetUp() override {
        display_ = std::make_unique<Display32>();
        DisplayDesc desc{kDisplayDescSize, 0, 0, 800, 600, 32, nullptr};
        ASSERT_EQ(display_->Init(&desc), kStatusOk);
        g_app.display = display_.get();
        g_app.backSurface = display_->GetPrimary();
        // Reads back as 0x00112233, a colour no test draws, so a pixel with this value has not
        // been shown to yet.
        g_app.backSurface->Fill(0x00332211, nullptr);
        g_effectPlayer.Init();
        platform::SetMessageBoxHook([this](const char* text, const char*, uint32_t) {
            boxes_.push_back(text);
            return platform::IDOK;
        });
    }
    // Undoes what the fixture put into global objects. The runner goes first, while the display
    // still exists, and the display goes last, after the pointers in g_app and the effect player
    // are cleared.
    void TearDown() override {
        runner_.reset();
        platform::SetMessageBoxHook(nullptr);
        // Hides the names one test puts into the list from the tests after it.
        g_defineFile.cgNameCount = 0;
        g_app.cgFolder.Assign("");
        g_app.backSurface = nullptr;
        g_app.display = nullptr;
        g_effectPlayer.workSurface = nullptr;
        g_effectPlayer.image = nullptr;
        display_.reset();
    }

    // Loads the scenario and points the picture folder at the runner's cg folder.
    void Load(const ScenarioImage& image) {
        // Built first because the cg folder lies inside the runner's own folder.
        runner_ = std::make_unique<ScenarioRunner>(image.Build());
        ASSERT_TRUE(runner_->Loaded());
        cg_ = runner_->Folder().File("cg");
        mkdir(cg_.c_str(), 0755);
        std::string windows = cg_ + "/";
        // The scenario code gets the path with backslashes, while the helpers keep using cg_ with
        // slashes.
        for (char& c : windows) {
            if (c == '/') c = '\\';
        }
        g_app.cgFolder.Assign(windows.c_str());
        // Set after the runner is built, so each test starts from the same effect mode.
        g_systemSettings.data.effectMode = 0;
    }

    // A picture file; `pattern` gives each pixel of the file (x, y in file pixels).
    void Picture(const std::string& name, int width, int height, uint32_t (*pattern)(int x, int y, int width)) {
        // The pattern's values go straight into the pixels, so they are in pixel order and need no
        // conversion. It is a plain function pointer, so a lambda passed here cannot capture
        // anything.
        PixelSurface* surface = display_->CreateDrawingSurface(0);
        ASSERT_EQ(surface->Create(width, height), kStatusOk);
        auto* pixels = static_cast<uint32_t*>(surface->Lock());
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) pixels[static_cast<size_t>(y) * surface->Pitch() + x] = pattern(x, y, width);
        }
        surface->Unlock();
        PngCodec codec;
        ASSERT_EQ(codec.SaveContainer((cg_ + "/" + name + ".mrp").c_str(), surface), kStatusOk);
        display_->DestroySurface(surface);
    }
    void Flat(const std::string& name, uint32_t colour) {
        PixelSurface* surface = display_->CreateDrawingSurface(0);
        surface->Create(800, 600);
        // The colour reaches Fill unchanged, so red belongs in the low byte: 0x0000C0 becomes the
        // pixel 0x00C00000, which is kRed.
        surface->Fill(colour, nullptr);
        PngCodec codec;
        codec.SaveContainer((cg_ + "/" + name + ".mrp").c_str(), surface);
        display_->DestroySurface(surface);
    }
    // A character: visible half blue, mask half opaque.
    void Character(const std::string& name, int visibleWidth, int height) {
        PixelSurface* surface = display_->CreateDrawingSurface(0);
        // The file is twice as wide as the picture seen on screen: a visible width of 200 needs
        // 400 columns, the right 200 of them being the mask.
        surface->Create(visibleWidth * 2, height);
        Rect left = {0, 0, visibleWidth, height};
        Rect right = {visibleWidth, 0, visibleWidth * 2, height};
        surface->Fill(ColourToPixel(kBlue), &left);
        // White is the same in both byte orders, so it needs no conversion.
        surface->Fill(0x00FFFFFF, &right);
        PngCodec codec;
        codec.SaveContainer((cg_ + "/" + name + ".mrp").c_str(), surface);
        display_->DestroySurface(surface);
    }
    std::string Run() { return runner_->Start(); }

    std::unique_ptr<Display32> display_;
    std::unique_ptr<ScenarioRunner> runner_;
    std::string cg_;
    std::vector<std::string> boxes_;
};

// Returns the image so that further commands can be chained on.
ScenarioImage& CgFull(ScenarioImage& image, const std::string& name) { return image.Op(kOpCgFull).Text(name); }

// The top edge is 600 - height and never above 0: height 500 gives 100, height 700 gives 0. With a
// given centre the left edge is centre - visible / 2 in whole numbers, so 300 - 201 / 2 = 200.
// Auto position 0 has its centre at 175, as 175 - 50 = 125, and position 9 at 700.
TEST_F(StageTest, LayerPicturesStandOnTheBottomEdgeAndAutoPositionsCentreThem) {
    struct Case {
        // Selects the command: CgMidAuto takes its centre from the layer number, so centreX is
        // unused and left at 0 in those cases.
        bool autoPlace;
        int layer;
        int centreX;
        int visible;
        int height;
        int x;
        int y;
    } cases[] = {
        {false, 1, 400, 200, 600, 300, 0},   // full height: top edge at 0
        {false, 1, 400, 200, 500, 300, 100},
        {false, 1, 300, 201, 700, 200, 0},   // taller than the screen
        {true, 2, 0, 400, 300, 200, 300},    // position 2 is the screen centre
        {true, 2, 0, 401, 300, 199, 300},    // (800 - v) / 2 for position 2
        {true, 0, 0, 100, 300, 125, 300},
        {true, 9, 0, 100, 300, 650, 300},
        {true, 12, 0, 100, 300, 550, 300},   // 10 to 19 share the last centre
        {true, 3, 0, 900, 300, 0, 300},      // wider than the screen: left edge at 0
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.visible) + "x" + std::to_string(c.height) + " layer " + std::to_string(c.layer));
        ScenarioImage place;
        if (c.autoPlace) {
            place.Op(kOpCgMidAuto).U8(c.layer).Text("ch");
        } else {
            place.Op(kOpCgMid).U8(c.layer).I32(c.centreX).Text("ch");
        }
        // Stops the script after the placement, so the records can be read in that state.
        place.Op(kOpKeyWait);
        // Load would build the new runner before destroying the old one, and the old one's
        // clean-up would then run over the new one's global state. Resetting first keeps the two
        // apart.
        runner_.reset();
        Load(place);
        Character("ch", c.visible, c.height);
        Run();
        EXPECT_EQ(g_script.layers[c.layer].x, c.x);
        EXPECT_EQ(g_script.layers[c.layer].y, c.y);
        // The kind of a layer entry is the layer's own number, and the position is stored as the
        // final top-left corner rather than as the centre the command gave.
        EXPECT_EQ(g_scenarioState.layerKind[c.layer], c.layer);
        EXPECT_EQ(g_scenarioState.layerX[c.layer], c.x);
        EXPECT_EQ(g_scenarioState.layerY[c.layer], c.y);
        EXPECT_STREQ(g_scenarioState.layerName[c.layer], "ch");
    }
}

TEST_F(StageTest, AFrameYFromTheBlinkTableSetsTheTopEdge) {
    ScenarioImage image;
    image.Op(kOpCgMid).U8(4).I32(400).Text("ch").Op(kOpKeyWait);
    Load(image);
    Character("ch", 200, 600);
    // The entry is filled after Load and before Run, since the placement looks the picture's name
    // up in the table.
    std::memset(&g_defineFile.mepachi[0], 0, sizeof g_defineFile.mepachi[0]);
    std::strcpy(g_defineFile.mepachi[0].name, "ch");
    // The picture is 600 high and would stand at 0. The frame's y replaces that height, giving 600
    // - 550 = 50.
    g_defineFile.mepachi[0].frameY = 550;
    g_defineFile.mepachiCount = 1;
    Run();
    // Emptied before the check, so that a failure cannot leave the entry to later tests.
    g_defineFile.mepachiCount = 0;
    EXPECT_EQ(g_script.layers[4].y, 50);
}

// The first run stops before Effect and the click runs it. The character is 200 x 300 around x
// 400, so it covers columns 300 to 499 and rows 300 to 599; the samples lie on both sides of those
// edges.
TEST_F(StageTest, CommandsChangeTheRecordsAndEffectShowsTheComposedStage) {
    ScenarioImage image;
    CgFull(image, "BG1").Op(kOpCgMid).U8(0).I32(400).Text("ch").Op(kOpKeyWait);
    image.Op(kOpEffect).U8(10).Op(kOpKeyWait);
    Load(image);
    Flat("BG1", 0x0000C0);  // Windows order: red
    Character("ch", 200, 300);
    Run();
    // Nothing is shown until a composition is handed to the transition player.
    EXPECT_EQ(PixelOf(g_app.backSurface, 400, 500), 0x00112233u);
    runner_->Click();
    PixelSurface* back = g_app.backSurface;
    // The background is copied without a mask and keeps its exact colour, while the layer comes
    // out one step darker: 0xC0 * 255 >> 8 = 0xBF.
    EXPECT_EQ(PixelOf(back, 10, 10), kRed);
    EXPECT_EQ(PixelOf(back, 300, 300), kBlueShown);  // the layer's top-left corner
    EXPECT_EQ(PixelOf(back, 499, 599), kBlueShown);
    EXPECT_EQ(PixelOf(back, 500, 599), kRed);
    EXPECT_EQ(PixelOf(back, 300, 299), kRed);
    // The copy of the shown picture has to match what went to the screen.
    EXPECT_EQ(PixelOf(g_script.shownCopy, 300, 300), kBlueShown);
    EXPECT_TRUE(boxes_.empty());
}

TEST_F(StageTest, ALayerLeftOfTheScreenShowsFromItsCutColumn) {
    ScenarioImage image;
    // CgMid loads the picture and CgMidXY then moves its left edge to -100, so the first 100
    // columns fall off the screen.
    CgFull(image, "BG1").Op(kOpCgMid).U8(0).I32(400).Text("ramp").Op(kOpCgMidXY).U8(0).I32(-100).I32(0);
    image.Op(kOpEffect).U8(0).Op(kOpKeyWait);
    Load(image);
    Flat("BG1", 0);
    // Visible half: red channel = column; mask half opaque.
    Picture("ramp", 400, 600, [](int x, int, int width) -> uint32_t {
        // Columns 0 to 199 fit into one colour byte, so the red value of a pixel tells which
        // column it came from.
        return x < width / 2 ? static_cast<uint32_t>(x) << 16 : 0x00FFFFFF;
    });
    Run();
    // Screen column 0 shows picture column 100, and 100 * 255 >> 8 = 99. Column 99 shows 199,
    // which becomes 198.
    EXPECT_EQ(PixelOf(g_app.backSurface, 0, 10), (100u * 255 >> 8) << 16);  // the 101st column
    EXPECT_EQ(PixelOf(g_app.backSurface, 99, 10), (199u * 255 >> 8) << 16);
    EXPECT_EQ(PixelOf(g_app.backSurface, 100, 10), 0u);         // past the visible part
    EXPECT_EQ(g_scenarioState.layerX[0], -100);
    EXPECT_EQ(g_scenarioState.layerY[0], 0);
}

// Shows the same stage twice through Effect and twice through CgShow. If the tint were written
// back to the canvas, each further showing would tint it again and the colours would drift away
// from a single application.
TEST_F(StageTest, EachColourModeTintsTheShownPictureOnceHoweverOftenItIsShown) {
    struct Case {
        int32_t type;
        uint8_t r, g, b;
    } cases[] = {{1, 128, 64, 255}, {2, 100, 50, 0}, {3, 0, 0, 0}, {4, 0, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        ScenarioImage image;
        // A stage without a background: the canvas keeps what it holds between compositions.
        image.Op(kOpColorFill).U8(0x30).U8(0x60).U8(0x90).U16(0).U16(0).Op(kOpCgFullClear);
        image.Op(kOpColorMode).I32(c.type).U8(c.r).U8(c.g).U8(c.b);
        image.Op(kOpEffect).U8(0).Op(kOpEffect).U8(0).Op(kOpCgDraw).U8(0);
        // Both pieces cover the whole 800 x 600 screen.
        image.Op(kOpCgShow).Imm(0).Imm(0).Imm(800).Imm(600).Op(kOpCgShow).Imm(0).Imm(0).Imm(800).Imm(600);
        image.Op(kOpKeyWait);
        // The previous case's runner has to be gone before Load builds the next one.
        runner_.reset();
        Load(image);
        Run();
        PixelSurface* once = display_->CreateDrawingSurface(0);
        once->Create(8, 8);
        // The fill colour of the script, 30 60 90, with red in the low byte as Fill wants it.
        once->Fill(0x00906030, nullptr);
        // The expected value comes from the same function as the shown one, so the comparison
        // counts how often the tint is applied and does not check the tint's formula.
        Script::ApplyColorMode(once, c.type, c.r, c.g, c.b);
        EXPECT_EQ(PixelOf(g_app.backSurface, 400, 300), PixelOf(once, 0, 0));
        EXPECT_EQ(PixelOf(g_script.backCanvas, 400, 300), 0x00306090u);  // the canvas stays untinted
        display_->DestroySurface(once);
    }
}

// A fill is recorded as entry 0 with kind 12. A real layer in that entry has kind 0, so the two
// can be told apart.
TEST_F(StageTest, ColorFillShowsTheColourAndRecordsItInEntryZero) {
    ScenarioImage image;
    image.Op(kOpColorFill).U8(0x10).U8(0x20).U8(0x30).U16(0).U16(10).Op(kOpKeyWait);
    image.Op(kOpColorFill).U8(0x40).U8(0x50).U8(0x60).U16(160).U16(0).Op(kOpKeyWait);
    Load(image);
    Run();
    EXPECT_EQ(PixelOf(g_app.backSurface, 5, 5), 0x00102030u);
    EXPECT_EQ(g_scenarioState.layerKind[0], 12);
    // The name field holds three raw bytes, red, green and blue, instead of text, so they are
    // compared as bytes and not as a string.
    EXPECT_EQ(std::memcmp(g_scenarioState.layerName[0], "\x10\x20\x30", 3), 0);
    EXPECT_EQ(g_scenarioState.bgIsFill, 1);
    runner_->Click();  // the faded fill ends on the colour too
    EXPECT_EQ(PixelOf(g_app.backSurface, 799, 599), 0x00405060u);
    // The fill also replaces the background surface, so later compositions start from the colour.
    EXPECT_EQ(PixelOf(g_script.backgroundSurface, 0, 0), 0x00405060u);
}

TEST_F(StageTest, ARestoreRebuildsLayersFromTheSavedStateAndShowsThem) {
    ScenarioImage image;
    CgFull(image, "BG1").Op(kOpCgMid).U8(15).I32(600).Text("ch").Op(kOpCgMid).U8(3).I32(200).Text("ch");
    // Layer 3 is moved after its placement, so the restore has to use the saved corner and not
    // work the position out again from the centre 200.
    image.Op(kOpCgMidXY).U8(3).I32(50).I32(120).Op(kOpColorMode).I32(4).U8(0).U8(0).U8(0);
    image.Op(kOpEffect).U8(0).Op(kOpKeyWait);
    Load(image);
    Flat("BG1", 0x0000C0);
    Character("ch", 100, 200);
    Run();
    // A full copy by value, because the restart and the lines after it change the global state.
    ScenarioState saved = g_scenarioState;
    // Lies 10 pixels inside layer 3, whose corner is at (50, 120).
    const uint32_t shown = PixelOf(g_app.backSurface, 60, 130);
    // Another game changes everything; then the save comes back.
    g_script.Restart();
    // Blackens the screen, so whatever is found there afterwards was drawn by the restore.
    g_app.backSurface->Fill(0, nullptr);
    g_scenarioState = saved;
    EXPECT_EQ(g_script.RestoreStage(), 1);
    EXPECT_EQ(g_script.layers[3].x, 50);
    EXPECT_EQ(g_script.layers[3].y, 120);
    // 600 - 100 / 2 = 550, and 600 - 200 = 400 for the top edge.
    EXPECT_EQ(g_script.layers[15].x, 550);
    EXPECT_EQ(g_script.layers[15].y, 400);
    EXPECT_EQ(PixelOf(g_app.backSurface, 60, 130), shown);     // layer 3, grey
    // Both layers use the same picture, so under the same colour mode they must show the same
    // grey.
    EXPECT_EQ(PixelOf(g_app.backSurface, 560, 450), shown);    // layer 15
    EXPECT_NE(PixelOf(g_app.backSurface, 300, 50), shown);     // background, grey too
    EXPECT_TRUE(boxes_.empty());
}

TEST_F(StageTest, ARestoreWithoutBackgroundClearsItAndAMissingOneIsReported) {
    ScenarioImage image;
    CgFull(image, "BG1").Op(kOpEffect).U8(0).Op(kOpKeyWait);
    Load(image);
    Flat("BG1", 0x0000C0);
    Run();
    ASSERT_EQ(PixelOf(g_app.backSurface, 1, 1), kRed);
    // Leaves the state without a background name, while the background surface still holds BG1
    // from the run before.
    g_saveSlots.ResetState();
    EXPECT_EQ(g_script.RestoreStage(), 1);
    EXPECT_EQ(PixelOf(g_app.backSurface, 1, 1), 0u);  // not the picture of the game before
    // Type 0 marks a surface that holds no picture.
    EXPECT_EQ(g_script.backgroundSurface->GetInfo().type, 0u);

    std::strcpy(g_scenarioState.bgName, "missing");
    std::strcpy(g_scenarioState.layerName[0], "gone");
    // Kind 0 makes entry 0 count as a layer; without it the restore would not try to load the
    // second missing picture.
    g_scenarioState.layerKind[0] = 0;
    // Returns 0 if a picture failed to load.
    EXPECT_EQ(g_script.RestoreStage(), 0);
    EXPECT_EQ(boxes_.size(), 2u);  // one for each picture; the restore went on to the layers
}

// The later CgMid overwrites the record of the fill: kind 12 becomes 0 and the colour bytes become
// the name.
TEST_F(StageTest, AFillThenALayerOnEntryZeroRestoresTheLayer) {
    ScenarioImage image;
    image.Op(kOpColorFill).U8(0).U8(0xC0).U8(0).U16(0).U16(0).Op(kOpCgMid).U8(0).I32(400).Text("ch");
    image.Op(kOpEffect).U8(0).Op(kOpKeyWait);
    Load(image);
    Character("ch", 100, 100);
    Run();
    ScenarioState saved = g_scenarioState;
    g_script.Restart();
    g_scenarioState = saved;
    g_script.RestoreStage();
    EXPECT_EQ(g_scenarioState.layerKind[0], 0);
    // The character is 100 x 100 around x 400, so it covers columns 350 to 449 and rows 500 to
    // 599, and the sample lies in its middle.
    EXPECT_EQ(PixelOf(g_app.backSurface, 400, 550), kBlueShown);
    // Both use entry 0, so the fill itself is not restored.
    EXPECT_EQ(PixelOf(g_app.backSurface, 100, 100), 0u);
}

TEST_F(StageTest, ABackgroundInTheCgListIsMarkedSeenOnce) {
    ScenarioImage image;
    CgFull(image, "BG1").Op(kOpKeyWait);
    CgFull(image, "BG1").Op(kOpKeyWait);
    Load(image);
    Flat("BG1", 0);
    // Puts BG1 at index 1 behind another name, so a mark on the wrong entry would show up.
    g_defineFile.cgNames[0].Assign("other");
    g_defineFile.cgNames[1].Assign("BG1");
    g_defineFile.cgNameCount = 2;
    const std::string settings = runner_->SettingsPath();
    // Deletes the settings file, so finding it after the run proves that the first showing wrote
    // it.
    std::remove(settings.c_str());
    std::string line = Run();
    // c1=1 in the runner's line is the seen mark of list entry 1.
    EXPECT_NE(line.find(" c1=1"), std::string::npos) << line;
    struct stat info;
    EXPECT_EQ(stat(settings.c_str(), &info), 0);
    // Deleted again, so that the second showing would have to create the file anew to be noticed.
    std::remove(settings.c_str());
    runner_->Click();
    EXPECT_NE(stat(settings.c_str(), &info), 0);  // already seen: not written again
}

// Layers and slots are both numbered 0 to 19, so 20 is the first value past the end. 255, 200 and
// the negative numbers lie further out.
TEST_F(StageTest, LayerAndSlotNumbersOutsideTheirTablesChangeNothing) {
    ScenarioImage image;
    image.Op(kOpCgMid).U8(20).I32(400).Text("ch").Op(kOpCgMidAuto).U8(255).Text("ch");
    image.Op(kOpCgMidMove).U8(20).I32(5).Op(kOpCgMidXY).U8(200).I32(5).I32(5).Op(kOpCgMidClear).U8(20);
    image.Op(kOpCgLoad).I32(20).Text("ch").Op(kOpCgLoad).I32(-1).Text("ch");
    image.Op(kOpCgDrawKey).I32(21).Imm(0).Imm(0).Imm(0).Imm(0).Imm(10).Imm(10);
    image.Op(kOpCgDrawBlendPattern).I32(-5).I32(0).I32(0).I32(0).I32(0).I32(10).I32(10).I32(0).I32(0);
    // Any two of these values add up to more than a 32-bit int can hold, so the clipping has to
    // cope without adding them in that type.
    image.Op(kOpCgInitRect).Imm(0x7FFFFFF0).Imm(0x7FFFFFF0).Imm(0x7FFFFFFF).Imm(0x7FFFFFFF);
    image.Op(kOpKeyWait);
    Load(image);
    // The picture does exist, so nothing can be refused merely because a file is missing.
    Character("ch", 100, 100);
    ScenarioState before = g_scenarioState;
    std::string line = Run();
    // The script must get past every refused command and still reach its KeyWait.
    EXPECT_NE(line.find("stop=KeyWait"), std::string::npos) << line;
    // Compares the state in two stretches, up to commandPos and from bgName up to localFlags.
    // commandPos itself moves on as the script runs, so it has to stay out of the comparison.
    EXPECT_EQ(std::memcmp(&before, &g_scenarioState, offsetof(ScenarioState, commandPos)), 0);
    EXPECT_EQ(std::memcmp(before.bgName, g_scenarioState.bgName,
                          offsetof(ScenarioState, localFlags) - offsetof(ScenarioState, bgName)),
              0);
    EXPECT_TRUE(boxes_.empty());
}

}  // namespace

namespace {

// Looks at what loading alone sets up, so the script is never started.
TEST_F(StageTest, LoadGivesTheScriptItsTextLayoutAndABlackStage) {
    ScenarioImage image;
    image.Op(kOpKeyWait);
    Load(image);
    PixelSurface* surface = g_script.textLayout.GetSurface();
    ASSERT_NE(surface, nullptr);
    EXPECT_EQ(surface->Width(), 200);
    EXPECT_EQ(surface->Height(), 200);
    const FontRecord& font = g_script.textLayout.BaseStyle().font;
    EXPECT_EQ(font.logFont.height, 20);
    EXPECT_EQ(font.logFont.width, 10);
    EXPECT_EQ(font.textColor, 0x00FFFFFFu);
    EXPECT_EQ(font.shadowColor, 0u);
    EXPECT_EQ(font.shadowOn, 1);
    EXPECT_EQ(font.doubleDrawOn, 1);
    EXPECT_EQ(g_script.textStyle.size, kTextStyleSize);
    // The last pixel of the canvas: it shows that the canvas covers the full 800 x 600 and starts
    // black.
    EXPECT_EQ(PixelOf(g_script.backCanvas, 799, 599), 0u);
    // No layer holds a picture before a command loads one.
    for (Surface* layer : g_script.layerSurfaces) EXPECT_EQ(layer->GetInfo().type, 0u);
    g_script.FreeAll();
    // Freeing gives the text surface back and leaves a null pointer. TearDown then destroys the
    // runner on a script that has already been freed.
    EXPECT_EQ(g_script.textLayout.GetSurface(), nullptr);
}

}  // namespace

namespace {

// HeaderCgMid takes the left and top edges as they are, 30 and 40, where CgMid takes a centre and
// works out the top. HeaderCgMidAuto follows the usual rule: 400 - 100 / 2 = 350 and 600 - 200 =
// 400.
TEST_F(StageTest, HeaderSetLayersArePlacedByTheirEdgesOrAutoPositions) {
    ScenarioImage image;
    image.Op(kOpHeaderCgMid).U8(5).I32(30).I32(40).Text("ch").Op(kOpHeaderCgMidAuto).U8(2).Text("ch");
    image.Op(kOpKeyWait);
    Load(image);
    Character("ch", 100, 200);
    Run();
    EXPECT_EQ(g_script.layers[5].x, 30);
    EXPECT_EQ(g_script.layers[5].y, 40);
    EXPECT_EQ(g_scenarioState.layerY[5], 40);
    EXPECT_EQ(g_script.layers[2].x, 350);
    EXPECT_EQ(g_script.layers[2].y, 400);
}

// Drawing goes to the canvas and reaches the screen only through CgShow, so both surfaces are
// checked separately, in two runs divided by KeyWait.
TEST_F(StageTest, CgLoadPicturesAreDrawnOntoTheCanvasAndShownInPieces) {
    ScenarioImage image;
    CgFull(image, "BG1").Op(kOpCgDrawInit).Op(kOpCgLoad).I32(3).Text("ch");
    // The blue half keyed onto the canvas (no magenta in it, so all of it), then shown in part.
    image.Op(kOpCgDrawKey).I32(3).Imm(10).Imm(20).Imm(0).Imm(0).Imm(50).Imm(50);
    // Asks for 800 rows on a screen of 600, so the rectangle has to be cut at the bottom. Its 40
    // columns end at 39.
    image.Op(kOpCgShow).Imm(0).Imm(0).Imm(40).Imm(800);
    image.Op(kOpKeyWait);
    // The mask half through the picture's own mask: white where the mask is opaque.
    image.Op(kOpCgDrawBlendPattern).I32(3).I32(300).I32(300).I32(100).I32(0).I32(50).I32(50).I32(100).I32(0);
    // Shows just the blended square at (300, 300), so the rest of the screen keeps its earlier
    // content.
    image.Op(kOpCgShow).Imm(300).Imm(300).Imm(50).Imm(50).Op(kOpKeyWait);
    Load(image);
    Flat("BG1", 0x0000C0);
    Character("ch", 100, 100);
    Run();
    // The slot's picture name goes into the state.
    EXPECT_STREQ(g_scenarioState.cgLoadNames[3], "ch");
    EXPECT_EQ(PixelOf(g_script.backCanvas, 10, 20), kBlue);
    // The keyed piece is 50 wide from column 10, so it ends at 59 and column 70 still shows the
    // background.
    EXPECT_EQ(PixelOf(g_script.backCanvas, 70, 20), kRed);
    EXPECT_EQ(PixelOf(g_app.backSurface, 39, 25), kBlue);        // inside the shown strip
    EXPECT_EQ(PixelOf(g_app.backSurface, 45, 25), 0x00112233u);  // not shown yet
    runner_->Click();
    EXPECT_EQ(PixelOf(g_app.backSurface, 310, 310), 0x00FEFEFEu);  // 255 x 255 >> 8 per channel
}

}  // namespace
