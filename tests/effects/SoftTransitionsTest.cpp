/*
 * Plays transitions from an old picture to a new one on a test display under a manual clock, and
 * checks both timing and pixels. The pixels in mid-transition are read in the display's present
 * callback, because after Play just the end state is left. For the transitions driven by a rule
 * image, g_rule describes the image and MakeRule builds it in place of a file; SetUp resets both
 * for each test. The last test puts the regular loader back and reads a real file.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "app/Application.h"
#include "effects/EffectTestSupport.h"
#include "engine/PngCodec.h"
#include "platform/Clock.h"
#include "platform/MessageBox.h"
#include "support/TempFolder.h"

namespace {

// The soft blend of the transitions, written out channel by channel.
uint32_t Soft(uint32_t oldPixel, uint32_t newPixel, int weight) {
    uint32_t out = 0;
    for (int shift = 0; shift < 24; shift += 8) {
        uint32_t o = (oldPixel >> shift) & 0xFF;
        uint32_t n = (newPixel >> shift) & 0xFF;
        // The weight is the old picture's share. The shares add up to 255 but the sum is divided
        // by 256, so equal inputs come out one lower unless they are 0: 128 × 255 / 256 = 127. For
        // this reason weight 0 is not quite the new colour, and the tests compare with Soft(kOld,
        // kNew, 0) where a blend was the last step.
        out |= ((o * static_cast<uint32_t>(weight) + n * (255 - static_cast<uint32_t>(weight))) / 256) << shift;
    }
    return out;
}

struct RuleSpec {
    int width = 800;
    int height = 600;
    int result = 1;
    std::function<uint32_t(int, int)> levels;
    std::string nameSeen;
};
RuleSpec g_rule;

int MakeRule(PixelSurface* surface, const char* name) {
    g_rule.nameSeen = name;
    // A result other than 1 is returned before the surface is created, so the caller gets a
    // failure and no image.
    if (g_rule.result != 1) return g_rule.result;
    surface->Create(g_rule.width, g_rule.height);
    FillPixels(surface, g_rule.levels);
    return 1;
}

EffectParams RuleParams(const char* name) {
    EffectParams params = {};
    // The last byte is never written and params starts zeroed, so a name that is too long is cut
    // but still terminated.
    std::strncpy(params.imageName, name, sizeof params.imageName - 1);
    return params;
}

}  // namespace

class SoftTransitionTest : public EffectTest {
protected:
    void SetUp() override {
        EffectTest::SetUp();
        g_rule = RuleSpec();
        g_effectPlayer.ruleLoader = MakeRule;
    }
};

TEST_F(SoftTransitionTest, DiagonalWipeTakesTwoSecondsHoweverFastItDraws) {
    const std::pair<uint32_t, uint32_t> cases[] = {{kStart, 7}, {kStart, 130}, {kStart, 700}, {0xFFFFF000u, 130}};
    for (auto [start, drawTime] : cases) {
        platform::UseManualClock(start);  // the last case runs across the clock's wrap
        back->Fill(0x00604020, nullptr);
        display->drawTime = drawTime;
        uint32_t ms = Play(46);
        EXPECT_GE(ms, 2000u) << drawTime;
        // The length depends on the clock and not on a count of frames, so a slow display
        // overshoots by less than two draws: under 2014 ms at 7 ms a draw, under 3400 at 700.
        EXPECT_LT(ms, 2000u + 2 * drawTime) << drawTime;
        EXPECT_EQ(Waits(), 0);
        EXPECT_TRUE(BackIs(kNew)) << drawTime;
    }
}

TEST_F(SoftTransitionTest, DiagonalEdgeLagsOnePixelPerRow) {
    // Frames at 0 and 500 ms: the edge is then at 500 × 1656 / 2000 = 414 on row 0.
    display->drawTime = 500;
    uint32_t behind = 0, edge0 = 0, edge100 = 0, ahead = 0;
    display->onPresent = [&](int index) {
        // Index 1 is the second present, the frame computed for 500 ms.
        if (index != 1) return;
        behind = PixelAt(back, 313, 100);
        // The old share is x + y less the edge position, limited to 0 to 255: 486 + 0 - 414 = 72
        // here, and 324 + 100 - 414 = 10 for the next probe. At (313, 100) it is below 0, so the
        // pixel is new; at the far corner it is far above 255, so the pixel is old.
        edge0 = PixelAt(back, 486, 0);
        edge100 = PixelAt(back, 324, 100);
        ahead = PixelAt(back, 799, 599);
    };
    Play(46);
    EXPECT_EQ(behind, kNew);
    EXPECT_EQ(edge0, Soft(kOld, kNew, 72));
    EXPECT_EQ(edge100, Soft(kOld, kNew, 10));
    EXPECT_EQ(ahead, kOld);
}

TEST_F(SoftTransitionTest, SoftWipesPresentTheBandOfTheFrameBefore) {
    std::vector<uint32_t> rows;
    display->onPresent = [&](int index) {
        if (index == 1) rows = {PixelAt(back, 5, 0), PixelAt(back, 5, 7), PixelAt(back, 5, 8)};
    };
    Play(47);
    // By the second frame the band has moved in by 8 rows, and row r has weight 248 + r. Row 8
    // would need 256 and is still untouched.
    EXPECT_EQ(rows, (std::vector<uint32_t>{Soft(kOld, kNew, 248), Soft(kOld, kNew, 255), kOld}));
    EXPECT_EQ(display->presents[0].area, (Rect{0, 0, 800, 256}));
    // The area shown lags one frame behind the drawing: present 2 covers the 8 rows drawn at index
    // 1, and present 3 the 16 of the frame after that.
    EXPECT_EQ(display->presents[2].area, (Rect{0, 0, 800, 8}));
    EXPECT_EQ(display->presents[3].area, (Rect{0, 0, 800, 16}));

    back->Fill(0x00604020, nullptr);
    display->onPresent = nullptr;
    Play(48);
    EXPECT_EQ(display->presents[0].area, (Rect{0, 0, 256, 600}));
    // Effect 48 runs over columns and moves 16 pixels a frame, with the same lag.
    EXPECT_EQ(display->presents[2].area, (Rect{0, 0, 16, 600}));
}

TEST_F(SoftTransitionTest, RuleLevelsDecideWhenEachPixelChanges) {
    // Level 0 on the left quarter, 31 on the next, 40 (no part) on the third, 5 on the rest.
    g_rule.levels = [](int x, int) -> uint32_t { return x < 200 ? 0 : x < 400 ? 31 : x < 600 ? 40 : 0x00FFFF05; };
    std::vector<uint32_t> lead, last;
    display->onPresent = [&](int index) {
        lead.push_back(PixelAt(back, 10, 10));
        last.push_back(PixelAt(back, 210, 10));
        (void)index;
    };
    EffectParams params = RuleParams("pef_clo");
    uint32_t ms = Play(50, &params);
    EXPECT_EQ(g_rule.nameSeen, "pef_clo");
    EXPECT_EQ(Waits(), 49);
    EXPECT_EQ(ms, 49u * 41u);
    EXPECT_EQ(g_effectPlayer.frameInterval, 100);
    // Level L starts at frame L with weight 255 and loses 16 a frame, reaching 0 after 16 more.
    // Level 31 therefore ends at frame 47, within the 49 frames numbered 0 to 48.
    ASSERT_EQ(lead.size(), 49u);
    EXPECT_EQ(lead[0], Soft(kOld, kNew, 255));
    EXPECT_EQ(lead[1], Soft(kOld, kNew, 239));
    EXPECT_EQ(lead[16], Soft(kOld, kNew, 0));
    EXPECT_EQ(last[30], kOld);
    EXPECT_EQ(last[31], Soft(kOld, kNew, 255));
    EXPECT_EQ(last[47], Soft(kOld, kNew, 0));
    EXPECT_EQ(PixelAt(back, 410, 10), kOld);  // level 40 takes no part
    // The rule value here is 0x00FFFF05, and the pixel still changes as level 5: just the low byte
    // counts.
    EXPECT_EQ(PixelAt(back, 610, 10), Soft(kOld, kNew, 0));
}

TEST_F(SoftTransitionTest, RuleThatCannotBeUsedIsACut) {
    struct Case {
        int width;
        int height;
        int result;
    };
    // A loader that fails and an image of another size are treated alike. One extra row is enough
    // to refuse the image, so the size must match exactly.
    const Case cases[] = {{800, 600, 0}, {400, 300, 1}, {800, 601, 1}};
    for (const Case& c : cases) {
        back->Fill(0x00604020, nullptr);
        g_rule.width = c.width;
        g_rule.height = c.height;
        g_rule.result = c.result;
        g_rule.levels = [](int, int) -> uint32_t { return 0; };
        EffectParams params = RuleParams("pef_cir");
        EXPECT_EQ(Play(50, &params), 0u) << c.width;
        EXPECT_EQ(Waits(), 0);
        EXPECT_EQ(display->presents.size(), 1u);
        EXPECT_TRUE(BackIs(kNew));
    }
}

TEST_F(SoftTransitionTest, RowBlindsLeaveTheirFirstRowsAtOneBlend) {
    for (EffectNumber number : {80, 82}) {
        back->Fill(0x00604020, nullptr);
        Play(number);
        for (int row = 0; row <= 13; ++row) {
            // The weight grows by 16 a row from 32 and reaches 240 at row 13. Row 14 would get 256
            // and is held at 255, as are the later rows probed below.
            EXPECT_EQ(PixelAt(back, 400, row), Blended(kOld, kNew, 32 + 16 * row)) << number << " row " << row;
        }
        for (int row : {14, 15, 29, 30, 300, 599}) {
            EXPECT_EQ(PixelAt(back, 400, row), Blended(kOld, kNew, 255)) << number << " row " << row;
        }
    }
}

TEST_F(SoftTransitionTest, RuleImagesComeFromThePictureFolder) {
    TempFolder folder;
    String savedFolder;
    savedFolder.Assign(g_app.cgFolder.CStr());
    g_app.cgFolder.Assign((folder.Path() + "/").c_str());
    // With the test's loader removed, Init sets up the one that reads files. The name in the
    // parameters is bare; folder and ending are added on loading, which is why cgFolder needs its
    // closing slash.
    g_effectPlayer.ruleLoader = nullptr;
    g_effectPlayer.Init();
    PixelSurface* rule = MakeSurface(0);
    FillPixels(rule, [](int x, int) -> uint32_t { return x < 400 ? 0 : 31; });
    PngCodec codec;
    ASSERT_EQ(codec.SaveContainer(folder.File("pef_cir.mrp").c_str(), rule), kStatusOk);
    std::vector<std::string> boxes;
    // The hook answers in place of a dialog and refers to the local list, so it is removed before
    // the test ends.
    platform::SetMessageBoxHook([&](const char* text, const char*, uint32_t) {
        boxes.push_back(text);
        return platform::IDOK;
    });

    EffectParams params = RuleParams("pef_cir");
    Play(50, &params);
    EXPECT_EQ(Waits(), 49);
    EXPECT_EQ(PixelAt(back, 10, 10), Soft(kOld, kNew, 0));
    EXPECT_EQ(PixelAt(back, 410, 10), Soft(kOld, kNew, 0));
    EXPECT_TRUE(boxes.empty());

    // A name that cannot be loaded: the loader's message, then a cut.
    back->Fill(0x00604020, nullptr);
    params = RuleParams("pef_clo");
    EXPECT_EQ(Play(50, &params), 0u);
    EXPECT_EQ(boxes.size(), 1u);
    EXPECT_EQ(display->presents.size(), 1u);
    EXPECT_TRUE(BackIs(kNew));

    platform::SetMessageBoxHook(nullptr);
    g_app.cgFolder.Assign(savedFolder.CStr());
}
