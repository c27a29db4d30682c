// The media, effect and text commands played from compiled commands on a window-less display:
// the effects' parameter blocks and their skip forms, the window style kept in the settings,
// the event table's bounds, the script's text drawn from a string flag or a resolved text, and
// the font commands that act in the scan mode too.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "app/Application.h"
#include "app/Globals.h"
#include "app/SaveSlots.h"
#include "app/SystemSettings.h"
#include "effects/EffectPlayer.h"
#include "effects/ScreenOverlay.h"
#include "engine/DisplayDevice.h"
#include "engine/Surface.h"
#include "message/MessageWindow.h"
#include "script/DefineFile.h"
#include "script/Script.h"
#include "support/ScenarioImage.h"
#include "support/ScenarioRunner.h"
#include "support/TextCanvas.h"

namespace {

std::string g_ruleName;

int RecordRule(PixelSurface* surface, const char* name) {
    g_ruleName = name;
    surface->Create(800, 600);
    surface->Fill(0, nullptr);
    return 1;
}

class MediaCommandsTest : public ::testing::Test {
protected:
    void SetUp() override {
        display_ = std::make_unique<Display32>();
        DisplayDesc desc{kDisplayDescSize, 0, 0, 800, 600, 32, nullptr};
        ASSERT_EQ(display_->Init(&desc), kStatusOk);
        g_app.display = display_.get();
        g_app.backSurface = display_->GetPrimary();
        LoadShippedFontAliases();
        g_effectPlayer.Init();
        g_effectPlayer.ruleLoader = RecordRule;
        savedSettings_ = g_systemSettings.data;
        g_systemSettings.data.effectMode = 0;
    }
    void TearDown() override {
        runner_.reset();
        g_effectPlayer.ruleLoader = nullptr;
        g_effectPlayer.workSurface = nullptr;
        g_effectPlayer.image = nullptr;
        g_systemSettings.data = savedSettings_;
        g_app.backSurface = nullptr;
        g_app.display = nullptr;
        display_.reset();
    }
    // Loads the commands with a line behind them, so that one run plays them all.
    void Load(ScenarioImage& image) {
        image.Narration("end", 1);
        runner_.reset();
        runner_ = std::make_unique<ScenarioRunner>(image.Build());
        ASSERT_TRUE(runner_->Loaded());
    }
    // Frames the effect player waited for while the commands ran.
    int32_t FramesOf(ScenarioImage& image, int screenState) {
        Load(image);
        runner_->SetScreenState(screenState);
        const int32_t before = g_effectPlayer.framesWaited;
        runner_->Start();
        return g_effectPlayer.framesWaited - before;
    }
    std::vector<uint32_t> Area(const Rect& area) {
        std::vector<uint32_t> out;
        auto* pixels = static_cast<uint32_t*>(g_app.backSurface->Lock());
        for (int y = area.top; y < area.bottom; ++y) {
            for (int x = area.left; x < area.right; ++x) out.push_back(pixels[static_cast<size_t>(y) * 800 + x]);
        }
        g_app.backSurface->Unlock();
        return out;
    }

    std::unique_ptr<Display32> display_;
    std::unique_ptr<ScenarioRunner> runner_;
    SystemData savedSettings_;
};

TEST_F(MediaCommandsTest, ShakeFlashAndColourFadePlayTheirFramesAndShortenWhileSkipping) {
    struct Case {
        const char* what;
        void (*build)(ScenarioImage&);
        bool framesWhenReading;
    };
    const Case cases[] = {
        {"shake", [](ScenarioImage& i) { i.Op(kOpEffectShake).U16(4).U16(6).U16(20).U16(200); }, true},
        {"flash 500", [](ScenarioImage& i) { i.Op(kOpEffectFlash).U16(500); }, true},
        // The colour fade keeps its own clock: no frames either way, but it must not hang.
        {"colour fade",
         [](ScenarioImage& i) {
             i.Op(kOpCModeFlash);
             for (int32_t v : {0, 0, 0, 255, 255, 255, 320}) i.I32(v);
         },
         false},
    };
    for (const Case& c : cases) {
        ScenarioImage reading;
        c.build(reading);
        EXPECT_EQ(FramesOf(reading, 1) > 0, c.framesWhenReading) << c.what;
        ScenarioImage skipping;
        c.build(skipping);
        // Skipping: the shake and the fade are cuts, the flash lasts 10 ms (no ramp frames).
        EXPECT_EQ(FramesOf(skipping, 6), 0) << c.what;
    }
}

TEST_F(MediaCommandsTest, ARuleImageNameIsCutAtAWholeCharacterAndSkippingCutsTheEffect) {
    // 130 two-byte characters: 259 bytes fit, so the cut keeps 129 whole characters.
    std::string name;
    for (int i = 0; i < 130; ++i) name += "\x82\xA0";
    ScenarioImage image;
    image.Op(kOpEffectPattern).Text(name);
    Load(image);
    g_ruleName.clear();
    runner_->Start();
    EXPECT_EQ(g_ruleName.size(), 258u);
    EXPECT_EQ(g_ruleName, name.substr(0, 258));

    ScenarioImage skipped;
    skipped.Op(kOpEffectPattern).Text("pef_cir");
    Load(skipped);
    runner_->SetScreenState(6);
    g_ruleName.clear();
    runner_->Start();
    EXPECT_EQ(g_ruleName, "");
}

TEST_F(MediaCommandsTest, OnlyStylesZeroToFourAreKeptAndTheSwitchesReachTheirRecords) {
    // A style the window does not have leaves the stored one as it was.
    ScenarioImage styles;
    styles.Op(kOpMessageWindowSet).U8(3).Op(kOpMessageWindowSet).U8(7).Op(kOpMessageWindowSet).U8(255);
    Load(styles);
    runner_->Start();
    EXPECT_EQ(g_systemSettings.data.windowStyle, 3);
    EXPECT_EQ(g_messageWindow.style, 3);
    ScenarioImage image;
    image.Op(kOpAnimeFullOff).Op(kOpAnimeMepachiOff).Op(kOpAnimeKutiOn).Op(kOpAntiAliasSet).U8(2);
    image.Op(kOpSetMepachiTime).I32(1234).I32(56).I32(7);
    Load(image);
    g_scenarioState.animeFull = 1;
    g_systemSettings.data.g_animeMepachiEnable = 1;
    g_systemSettings.data.g_animeKutiEnable = 0;
    g_app.g_antiAlias = 1;
    runner_->Start();
    EXPECT_EQ(g_scenarioState.animeFull, 0);
    EXPECT_EQ(g_systemSettings.data.g_animeMepachiEnable, 0);
    EXPECT_EQ(g_systemSettings.data.g_animeKutiEnable, 1);
    EXPECT_EQ(g_app.g_antiAlias, 0);  // only 1 turns it on
    EXPECT_EQ(g_defineFile.blinkTiming.basePeriod, 1234);
    EXPECT_EQ(g_defineFile.blinkTiming.randomRange, 56);
}

TEST_F(MediaCommandsTest, TheEventTableHoldsTwentyAreasOnZonesThatExist) {
    ScenarioImage image;
    image.Op(kOpEventInit);
    image.Op(kOpEventSet).I32(0).I32(0).I32(10).I32(10).I32(550).I32(9);  // no such zone
    image.Op(kOpEventSet).I32(0).I32(0).I32(10).I32(10).I32(-1).I32(9);
    for (int32_t i = 0; i < 21; ++i) image.Op(kOpEventSet).I32(i * 30).I32(5).I32(20).I32(20).I32(100 + i).I32(i);
    Load(image);
    runner_->Start();
    EXPECT_EQ(g_script.eventCount, 20);
    EXPECT_EQ(g_script.eventAreas[0].zoneId, 100);
    EXPECT_EQ(g_script.eventAreas[19].zoneId, 119);
    EXPECT_EQ(g_script.eventAreas[19].value, 19);
    EXPECT_EQ(g_script.FindEventArea(120), nullptr);
}

TEST_F(MediaCommandsTest, TextOutDrawsAStringFlagAsItStandsAndAResolvedTextIntoItsRectangle) {
    ScenarioImage image;
    image.Op(kOpTextInit).I32(5000).I32(5000);
    Load(image);
    runner_->Start();
    ASSERT_NE(g_script.textLayout.GetSurface(), nullptr);
    EXPECT_EQ(g_script.textLayout.GetSurface()->Width(), 800);  // held to the screen
    EXPECT_EQ(g_script.textLayout.GetSurface()->Height(), 600);

    const Rect area = {100, 100, 300, 140};
    auto draw = [&](void (*operand)(ScenarioImage&)) {
        g_app.backSurface->Fill(0x00102030, nullptr);
        ScenarioImage out;
        out.Op(kOpTextOut).I32(area.left).I32(area.top).I32(200).I32(40);
        operand(out);
        Load(out);
        std::strcpy(g_scenarioState.stringFlags[5], "ABC");
        std::strcpy(g_scenarioState.stringFlags[6], "@s5");
        runner_->Start();
        return Area(area);
    };
    const std::vector<uint32_t> blank = [&] {
        g_app.backSurface->Fill(0x00102030, nullptr);
        return Area(area);
    }();
    const auto flag5 = draw([](ScenarioImage& i) { i.Flag(kKindStringFlag, 5); });
    const auto text = draw([](ScenarioImage& i) { i.U8(kKindText).Text("@s5"); });
    const auto flag6 = draw([](ScenarioImage& i) { i.Flag(kKindStringFlag, 6); });
    EXPECT_NE(flag5, blank);
    EXPECT_EQ(text, flag5);   // the text operand resolves "@s5"
    EXPECT_NE(flag6, flag5);  // the flag's own "@s5" is drawn as it stands
    // Nothing outside the rectangle changes.
    EXPECT_EQ(Area(Rect{0, 0, 800, 100}), std::vector<uint32_t>(800 * 100, Area(Rect{0, 0, 1, 1})[0]));
}

TEST_F(MediaCommandsTest, FontCommandsActInTheScanModeToo) {
    ScenarioImage image;
    image.Op(kOpFontSize).U8(30).Op(kOpFontChange).Text("IPAGothic");
    Load(image);
    g_messageWindow.fontSize = 20;
    g_script.JumpToCase(1);  // scans to the end without finding a case
    EXPECT_EQ(g_messageWindow.fontSize, 20);  // the size is not a scan-mode command
    EXPECT_STREQ(g_messageWindow.fontTemplate.faceName, "IPAGothic");
    ScenarioImage reset;
    reset.Op(kOpFontSize).U8(30).Op(kOpFontReset);
    Load(reset);
    runner_->Start();
    EXPECT_EQ(g_messageWindow.fontSize, 20);
    EXPECT_EQ(g_messageWindow.fontTemplate.height, 20);
}

}  // namespace
