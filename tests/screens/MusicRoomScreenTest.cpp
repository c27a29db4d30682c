// The music room's arrow keys: Up and Down walk every button and wrap, each the other's way
// back; Left and Right swap the stop and back buttons and keep a track button.
#include <gtest/gtest.h>

#include <set>

#include "platform/Keys.h"
#include "screens/MusicRoomScreen.h"

namespace {

constexpr int kBack = MusicRoomScreen::kBackButton;
constexpr int kStop = MusicRoomScreen::kStopButton;

}  // namespace

TEST(MusicRoom, UpAndDownWalkEveryButtonInOneRingEachTheOthersWayBack) {
    const int down[] = {0, 1, 2, 3, 4, 5, kStop, kBack};
    for (int i = 0; i < 8; ++i) {
        const int from = down[i], to = down[(i + 1) % 8];
        EXPECT_EQ(MusicRoomScreen::NextSelection(from, platform::VK_DOWN), to) << from;
        EXPECT_EQ(MusicRoomScreen::NextSelection(to, platform::VK_UP), from) << to;
    }
    // Eight presses from anywhere pass every button once and come back.
    for (int key : {platform::VK_UP, platform::VK_DOWN}) {
        std::set<int> seen;
        int s = 3;
        for (int press = 0; press < 8; ++press) seen.insert(s = MusicRoomScreen::NextSelection(s, key));
        EXPECT_EQ(s, 3);
        EXPECT_EQ(seen.size(), 8u);
    }
}

TEST(MusicRoom, TheFirstArrowWithoutASelectionAndTheSidewaysKeys) {
    struct Case {
        int from;
        int key;
        int to;
    };
    const Case cases[] = {
        {-1, platform::VK_DOWN, 0},     {-1, platform::VK_UP, kBack},     {-1, platform::VK_LEFT, -1},
        {kBack, platform::VK_LEFT, kStop}, {kStop, platform::VK_RIGHT, kBack}, {kStop, platform::VK_LEFT, kBack},
        {2, platform::VK_LEFT, 2},      {5, platform::VK_RIGHT, 5},
    };
    for (const Case& c : cases) EXPECT_EQ(MusicRoomScreen::NextSelection(c.from, c.key), c.to) << c.from << " " << c.key;
}
