// Key repeat on the program clock, hot zones (ids outside the table ignored) and the
// update-rectangle list.
#include <gtest/gtest.h>

#include <vector>

#include "app/InputManager.h"
#include "platform/Clock.h"

TEST(InputManager, HeldKeyRepeatsAfter400ThenEvery150Milliseconds) {
    struct Case {
        int32_t code;
        std::vector<uint32_t> delivered;  // times of the steps that see the code
    };
    const Case cases[] = {
        {'A', {1000, 1400, 1550, 1700, 1850, 2000}},
        {kInputLeftButton, {1000, 1400, 1550, 1700, 1850, 2000}},
    };
    for (const Case& c : cases) {
        platform::UseManualClock(1000);
        InputManager input;
        std::vector<uint32_t> seen;
        // The window procedure stores the held key again before every step.
        for (uint32_t now = 1000; now <= 2000; now += 10) {
            input.SetPending(c.code);
            input.Poll();
            if (input.pending == c.code) seen.push_back(now);
            platform::AdvanceManualClock(10);
        }
        EXPECT_EQ(seen, c.delivered) << c.code;
    }

    // Ctrl is delivered at every step; a consumed key is delivered again at once.
    platform::UseManualClock(5000);
    InputManager input;
    int ctrlSteps = 0;
    for (int step = 0; step < 20; ++step) {
        input.SetPending(kInputCtrl);
        input.Poll();
        if (input.pending == kInputCtrl) ++ctrlSteps;
        platform::AdvanceManualClock(10);
    }
    EXPECT_EQ(ctrlSteps, 20);
    input.SetPending('B');
    input.Poll();
    EXPECT_EQ(input.pending, 'B');
    input.Consume();
    platform::AdvanceManualClock(10);
    input.SetPending('B');
    input.Poll();
    EXPECT_EQ(input.pending, 'B');
    platform::UseRealClock();
}

TEST(InputManager, HotZoneIdsOutsideTheTableAreIgnored) {
    InputManager input;
    input.SetHotZone(12, 0, 0, 10, 10);
    input.SetHotZone(14, 5, 5, 10, 10);
    const int outside[] = {-1, 550, 100000};
    for (int id : outside) {
        input.SetHotZone(id, 0, 0, 800, 600);
        input.DisableZone(id);
    }
    input.DisableZones(540, 700);
    EXPECT_EQ(input.NthEnabledZone(0), 12);
    EXPECT_EQ(input.NthEnabledZone(1), 14);
    EXPECT_EQ(input.NthEnabledZone(2), -1);
    EXPECT_EQ(input.NthEnabledZone(-1), -1);
    input.DisableAllZones();
    EXPECT_EQ(input.NthEnabledZone(0), -1);
}

TEST(UpdateRectList, StoresEachRectangleOnceUntilTheWholeScreen) {
    UpdateRectList list;
    list.Add({1, 2, 3, 4});
    list.Add({1, 2, 3, 4});
    list.Add({5, 6, 7, 8});
    EXPECT_EQ(list.count, 2);
    list.Add({0, 0, 800, 600});
    list.Add({9, 9, 10, 10});
    EXPECT_EQ(list.count, 1);
    EXPECT_EQ(list.fullScreen, 1);
}
