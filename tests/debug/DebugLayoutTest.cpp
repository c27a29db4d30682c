// Where the game and the debug windows go on desktops of several sizes: apart where there is
// room, else the game's text box and the flag window's SET button and sound fields uncovered.
#include "debug/DebugLayout.h"

#include <gtest/gtest.h>

#include <string>

namespace {

bool Overlap(const LayoutBox& a, const LayoutBox& b) {
    if (a.width <= 0 || b.width <= 0) return false;
    return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

bool OnScreen(const LayoutBox& b, int32_t w, int32_t h) {
    return b.width <= 0 || (b.x >= 0 && b.y >= 0 && b.x + b.width <= w && b.y + b.height <= h);
}

std::string Show(const LayoutBox& b) {
    return "(" + std::to_string(b.x) + "," + std::to_string(b.y) + " " + std::to_string(b.width) + "x" +
           std::to_string(b.height) + ")";
}

}  // namespace

TEST(DebugLayout, WindowsLieApartWhereThereIsRoomAndKeepWhatMattersInSightWhereNot) {
    struct Case {
        const char* name;
        int32_t screenWidth, screenHeight;
        int32_t frameLeft, frameTop;  // a window manager's frame: left = right = bottom, and a title bar
        bool flag, scenario;
        bool apart;
    };
    const Case cases[] = {
        {"mode 6, 1920x1080", 1920, 1080, 0, 0, true, true, true},
        {"mode 6, 1920x1080, framed", 1920, 1080, 2, 24, true, true, true},
        {"mode 6, 2560x1440", 2560, 1440, 0, 0, true, true, true},
        {"mode 6, 1680x1050", 1680, 1050, 0, 0, true, true, true},
        {"mode 6, 1600x900", 1600, 900, 0, 0, true, true, true},  // the flag window under the game
        {"mode 6, 1440x900", 1440, 900, 0, 0, true, true, false},
        {"mode 1, 1920x1080", 1920, 1080, 0, 0, true, false, true},
        {"mode 5, 1920x1080", 1920, 1080, 0, 0, false, true, true},
        {"mode 5, 1600x900", 1600, 900, 0, 0, false, true, true},
        {"mode 6, 1280x800", 1280, 800, 0, 0, true, true, false},
        {"mode 6, 1280x800, framed", 1280, 800, 2, 24, true, true, false},
        {"mode 6, 1024x768", 1024, 768, 0, 0, true, true, false},
        {"mode 1, 1280x800", 1280, 800, 0, 0, true, false, false},
        {"mode 5, 1280x800", 1280, 800, 0, 0, false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int32_t frameWidth = 2 * c.frameLeft, frameHeight = c.frameTop + c.frameLeft;
        DebugLayoutInput in;
        in.screenWidth = c.screenWidth;
        in.screenHeight = c.screenHeight;
        in.gameWidth = 800 + frameWidth;
        in.gameHeight = 600 + frameHeight;
        in.textBoxTop = c.frameTop + 444;
        if (c.flag) {
            in.flagWidth = 894 + frameWidth;
            in.flagHeight = 210 + frameHeight;
            in.flagFullHeight = 420 + frameHeight;
            in.flagKeepLeft = c.frameLeft + 592;
        }
        if (c.scenario) {
            in.scenarioWidth = 668 + frameWidth;
            in.scenarioHeight = 446 + frameHeight;
        }
        const DebugLayout l = PlanDebugWindows(in);
        EXPECT_EQ(l.apart, c.apart);
        for (const LayoutBox* b : {&l.game, &l.flag, &l.scenario}) {
            EXPECT_TRUE(OnScreen(*b, c.screenWidth, c.screenHeight)) << Show(*b);
        }
        EXPECT_EQ(l.game.x, 0);
        EXPECT_EQ(l.flag.width, in.flagWidth);
        EXPECT_EQ(l.scenario.width, in.scenarioWidth);
        const LayoutBox textBox = {l.game.x, l.game.y + in.textBoxTop, in.gameWidth, in.gameHeight - in.textBoxTop};
        const LayoutBox kept = {l.flag.x + in.flagKeepLeft, l.flag.y, l.flag.width - in.flagKeepLeft, l.flag.height};
        EXPECT_FALSE(Overlap(textBox, l.flag)) << Show(l.flag);
        EXPECT_FALSE(Overlap(textBox, l.scenario)) << Show(l.scenario);
        if (c.flag) {
            EXPECT_FALSE(Overlap(kept, l.scenario)) << Show(l.flag) << Show(l.scenario);
        }
        if (c.apart) {
            EXPECT_EQ(l.game.y, 0);  // the top left, as the running-scenario window's place assumes
            EXPECT_FALSE(Overlap(l.game, l.flag)) << Show(l.flag);
            EXPECT_FALSE(Overlap(l.game, l.scenario)) << Show(l.scenario);
            EXPECT_FALSE(Overlap(l.flag, l.scenario)) << Show(l.flag) << Show(l.scenario);
            if (c.scenario) {
                EXPECT_EQ(l.scenario.y, 10);
            }
        }
    }
}

TEST(DebugLayout, AWindowAloneGoesRightOfTheGameAndTheGlobalHalfIsGivenRoomWhereItFits) {
    DebugLayoutInput in;
    in.screenWidth = 1920;
    in.screenHeight = 1080;
    in.gameWidth = 800;
    in.gameHeight = 600;
    in.textBoxTop = 444;
    in.flagWidth = 894;
    in.flagHeight = 210;
    in.flagFullHeight = 420;
    in.scenarioWidth = 668;
    in.scenarioHeight = 446;
    DebugLayout both = PlanDebugWindows(in);
    // The running-scenario window above the flag window, right of the game; the flag window
    // doubled still ends on the desktop.
    EXPECT_EQ(both.scenario.x, 808);
    EXPECT_EQ(both.flag.x, 808);
    EXPECT_EQ(both.flag.y, 10 + 446 + 8);
    EXPECT_LE(both.flag.y + 420, 1080);
    in.scenarioWidth = in.scenarioHeight = 0;
    DebugLayout flagAlone = PlanDebugWindows(in);
    EXPECT_EQ(flagAlone.flag.x, 808);
    EXPECT_EQ(flagAlone.flag.y, 0);
    EXPECT_EQ(flagAlone.scenario.width, 0);
}
