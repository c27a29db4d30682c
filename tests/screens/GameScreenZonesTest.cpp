// The button bar's hot zones as the game screen registers them: nine buttons at 66-pixel steps,
// and no save or load button in a scene replay.
#include <gtest/gtest.h>

#include "app/Globals.h"
#include "app/InputManager.h"
#include "screens/GameScreen.h"
#include "script/Script.h"

TEST(GameScreenZones, BarButtonsAndTheReplayWithoutSaveAndLoad) {
    for (uint8_t replay : {0, 1}) {
        g_script.SetReplayMode(replay);
        g_input.SetHotZone(40, 0, 0, 10, 10);  // left over from another screen
        GameScreen screen;
        screen.mode = GameScreen::kModeZones;
        EXPECT_EQ(screen.Run(), 1);
        EXPECT_EQ(screen.mode, GameScreen::kModeReading);
        EXPECT_EQ(g_input.zones[40].enabled, 0);
        for (int i = 0; i < GameScreen::kBarZoneCount; ++i) {
            const HotZone& zone = g_input.zones[i];
            const bool expected = replay == 0 || i >= 2;
            EXPECT_EQ(zone.enabled, expected ? 1 : 0) << "zone " << i << " replay " << int(replay);
            if (!expected) continue;
            EXPECT_EQ(zone.x, 198 + 66 * i);
            EXPECT_EQ(zone.y, 457);
            EXPECT_EQ(zone.width, 64);
            EXPECT_EQ(zone.height, 18);
        }
    }
    g_script.SetReplayMode(0);
}
