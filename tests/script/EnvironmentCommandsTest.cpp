// The script's environment commands start, stop and thin out the effect and record its kind in
// the scenario state; a scan passes over them.
#include <gtest/gtest.h>

#include "app/Globals.h"
#include "app/SaveSlots.h"
#include "effects/EnvironmentEffect.h"
#include "script/Script.h"
#include "support/ScenarioImage.h"
#include "support/ScenarioRunner.h"

TEST(EnvironmentCommands, StartStopAndStopCreatingFollowTheScript) {
    ScenarioImage s;
    s.Op(kOpEffectEnv).U8(3).Op(kOpKeyWait);
    s.Op(kOpEffectEnvStopNoCreate).Op(kOpKeyWait);
    s.Op(kOpEffectEnv).U8(20).Op(kOpEffectEnvLoadAlpha).Text("none_such").Op(kOpKeyWait);
    s.Op(kOpEffectEnvStop).Op(kOpKeyWait);
    // Inside a case that a scan passes over, the commands do nothing.
    s.Op(kOpSelectCase).U8(1).Op(kOpEffectEnv).U8(6).Op(kOpSelectCase).U8(2).Narration("two", 1);
    ScenarioRunner runner(s.Build());
    runner.Start();
    EXPECT_EQ(g_environmentEffect.kind, 3);
    EXPECT_EQ(g_scenarioState.envEffect, 3);
    runner.Click();
    EXPECT_EQ(g_environmentEffect.creationStopped, 1);
    EXPECT_EQ(g_environmentEffect.kind, 3);  // the falling flakes go on
    EXPECT_EQ(g_scenarioState.envEffect, 0);
    runner.Click();
    EXPECT_EQ(g_environmentEffect.kind, 20);
    EXPECT_EQ(g_environmentEffect.creationStopped, 0);
    EXPECT_EQ(g_scenarioState.envEffect, 20);
    runner.Click();
    EXPECT_EQ(g_environmentEffect.kind, 0);
    EXPECT_EQ(g_scenarioState.envEffect, 0);
    g_script.JumpToCase(2);
    EXPECT_EQ(g_environmentEffect.kind, 0);
}
