// The GameState protocol of the game screen: pauses, their end, and codes arriving meanwhile.
#include <gtest/gtest.h>

#include "screens/GameScreen.h"

TEST(GameScreenNotify, PausesResumesAndDropsCodesWhilePaused) {
    struct Case {
        int state;
        int kept;
        int code;
        int expectedState;
        int expectedKept;
    };
    const Case cases[] = {
        {kGameReading, 0, kGamePaused, kGamePaused, kGameReading},     // a click-wait point pauses
        {kGamePaused, kGameReading, kGameRevealed, kGameReading, kGameReading},  // the end lifts it
        {kGameReading, 0, kGameRevealed, kGameReading, 0},             // no pause: nothing to end
        {kGameAuto, 0, kGamePaused, kGameAuto, 0},                     // auto runs through
        {kGameSkip, 0, kGamePaused, kGameSkip, 0},                     // so does skip
        {kGamePaused, kGameReading, kGameKeyWait, kGameReading, kGameReading},  // dropped, pause ends
        {kGameReading, 0, kGameNone, kGameReading, 0},                 // 14 is ignored
        {kGameReading, 0, kGameKeyWait, kGameKeyWait, 0},
        {kGameAuto, 0, kGameReading, kGameReading, 0},
        {kGameKeyWait, 0, kGamePaused, kGamePaused, kGameKeyWait},
    };
    for (const Case& c : cases) {
        GameScreen screen;
        screen.gameState = c.state;
        screen.keptState = c.kept;
        screen.Notify(c.code);
        EXPECT_EQ(screen.gameState, c.expectedState) << c.state << " + " << c.code;
        EXPECT_EQ(screen.keptState, c.expectedKept) << c.state << " + " << c.code;
    }
}
