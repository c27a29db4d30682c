// The log screen's bookkeeping: the entries counted when it opens, its hot zones, and a taken
// choice written over the entry of the choice list.
#include <gtest/gtest.h>

#include <vector>

#include "app/Globals.h"
#include "app/InputManager.h"
#include "message/MessageWindow.h"

TEST(MessageLogScreen, OpeningCountsEntriesUpToTheFirstEmptyOneAndRegistersItsZones) {
    MessageWindow& log = g_messageWindow;
    log.ClearLog();
    log.SetLogEntry(0, nullptr, nullptr, "newest");
    log.SetLogEntry(1, "voice01", "", "");  // a voice alone still counts
    log.SetLogEntry(2, nullptr, "name", nullptr);
    log.SetLogEntry(3, "", "", "");  // empty parts end the count
    log.SetLogEntry(4, nullptr, nullptr, "behind the gap");
    g_input.SetHotZone(8, 0, 0, 10, 10);
    log.logTop = 5;
    log.OpenLogScreen();
    EXPECT_EQ(log.logCount, 3);
    EXPECT_EQ(log.logTop, 0);
    struct Zone {
        int id, x, y, width, height;
    };
    const Zone zones[] = {{0, 753, 145, 32, 74}, {1, 753, 224, 32, 74}, {2, 753, 303, 32, 74}, {3, 753, 382, 32, 74},
                          {4, 160, 400, 16, 16}, {5, 160, 255, 16, 16}, {6, 160, 110, 16, 16}, {7, 665, 15, 120, 30}};
    for (const Zone& z : zones) {
        const HotZone& got = g_input.zones[z.id];
        EXPECT_EQ((std::vector<int>{got.x, got.y, got.width, got.height, got.enabled}),
                  (std::vector<int>{z.x, z.y, z.width, z.height, 1}))
            << "zone " << z.id;
    }
    EXPECT_EQ(g_input.zones[8].enabled, 0);
    g_input.DisableAllZones();
    log.ClearLog();
}

TEST(MessageLogScreen, ATakenChoiceReplacesTheGivenPartsOfTheNewestEntry) {
    MessageWindow& log = g_messageWindow;
    log.ClearLog();
    log.PushLog(nullptr, nullptr, "older", nullptr);
    log.PushLog("kept voice", "", "選択肢@n1. 右@n2. 左@n", nullptr);
    log.SetLatestLog(nullptr, "選択", "左");
    EXPECT_STREQ(log.logName[0], "選択");
    EXPECT_STREQ(log.logText[0], "左");
    EXPECT_STREQ(log.logVoice[0], "kept voice");  // an absent part is left as it was
    EXPECT_STREQ(log.logText[1], "older");
    log.ClearLog();
}
