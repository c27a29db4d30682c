// Where the game window and the two debug windows go on the desktop. Where there is room
// the three lie apart, the game at the top left and the debug windows to its right or below
// it; where there is not, the debug windows go along the top and the game as far down as it
// takes for its text box to stay clear of them, and the running-scenario window stays left
// of the flag window's SET button and sound fields.
#pragma once
#include <cstdint>

// A window's outer rectangle (with the frame a window manager draws): x, y, width, height.
struct LayoutBox {
    int32_t x = 0, y = 0, width = 0, height = 0;
};

struct DebugLayoutInput {
    int32_t screenWidth = 0, screenHeight = 0;
    int32_t gameWidth = 0, gameHeight = 0;
    int32_t textBoxTop = 0;  // from the game window's outer top to its text box
    // Width 0: the window is not open.
    int32_t flagWidth = 0, flagHeight = 0;
    int32_t flagFullHeight = 0;  // with the global half shown
    int32_t flagKeepLeft = 0;    // from the flag window's outer left to its SET button and sound fields
    int32_t scenarioWidth = 0, scenarioHeight = 0;
};

struct DebugLayout {
    LayoutBox game, flag, scenario;
    bool apart = false;  // no two of the windows overlap
};

DebugLayout PlanDebugWindows(const DebugLayoutInput& in);
