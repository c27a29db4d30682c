#include "debug/DebugLayout.h"

#include <algorithm>
#include <iterator>

namespace {

constexpr int32_t kGap = 8;          // pixels between two windows
constexpr int32_t kScenarioTop = 10;  // the running-scenario window's own top

bool Present(const LayoutBox& b) { return b.width > 0 && b.height > 0; }

bool Overlap(const LayoutBox& a, const LayoutBox& b) {
    if (!Present(a) || !Present(b)) return false;
    return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

bool OnScreen(const LayoutBox& b, const DebugLayoutInput& in) {
    if (!Present(b)) return true;
    return b.x >= 0 && b.y >= 0 && b.x + b.width <= in.screenWidth && b.y + b.height <= in.screenHeight;
}

bool Apart(const DebugLayout& l) {
    return !Overlap(l.game, l.flag) && !Overlap(l.game, l.scenario) && !Overlap(l.flag, l.scenario);
}

}  // namespace

DebugLayout PlanDebugWindows(const DebugLayoutInput& in) {
    DebugLayout layout;
    layout.game = {0, 0, in.gameWidth, in.gameHeight};
    const bool flag = in.flagWidth > 0 && in.flagHeight > 0;
    const bool scenario = in.scenarioWidth > 0 && in.scenarioHeight > 0;
    const int32_t right = in.gameWidth + kGap;
    const int32_t below = in.gameHeight + kGap;
    // Beside the game at the top left: the running-scenario window on the right, the flag
    // window under it or under the game, or the other way round. Room for the flag window's
    // global half is asked for first.
    for (int32_t flagHeight : {std::max(in.flagFullHeight, in.flagHeight), in.flagHeight}) {
        const int32_t sh = in.scenarioHeight;
        struct Places {
            int32_t flagX, flagY, scenarioX, scenarioY;
        };
        const Places both[] = {
            {right, kScenarioTop + sh + kGap, right, kScenarioTop},
            {0, below, right, kScenarioTop},
            {right, 0, right, flagHeight + kGap},
            {right, 0, 0, below},
        };
        const Places alone[] = {{right, 0, right, kScenarioTop}, {0, below, 0, below}};
        const bool two = flag && scenario;
        const Places* first = two ? std::begin(both) : std::begin(alone);
        const Places* last = two ? std::end(both) : std::end(alone);
        for (const Places* place = first; place != last; ++place) {
            const Places& p = *place;
            DebugLayout candidate = layout;
            LayoutBox reserved;
            if (flag) {
                candidate.flag = {p.flagX, p.flagY, in.flagWidth, in.flagHeight};
                reserved = {p.flagX, p.flagY, in.flagWidth, flagHeight};
            }
            if (scenario) candidate.scenario = {p.scenarioX, p.scenarioY, in.scenarioWidth, in.scenarioHeight};
            if (!OnScreen(reserved, in) || !OnScreen(candidate.scenario, in) || !OnScreen(candidate.game, in)) continue;
            DebugLayout grown = candidate;
            grown.flag = reserved;
            if (!Apart(grown)) continue;
            candidate.apart = true;
            return candidate;
        }
    }
    // No room: the debug windows along the top, the flag window at the right edge and the
    // running-scenario window at the left, so that the flag window's SET button and sound
    // fields stay clear where the desktop is wide enough; the game below them far enough for
    // its text box to be seen.
    if (flag) layout.flag = {std::max(0, in.screenWidth - in.flagWidth), 0, in.flagWidth, in.flagHeight};
    if (scenario) {
        layout.scenario = {0, 0, in.scenarioWidth, in.scenarioHeight};
        if (!flag) layout.scenario.x = std::max(0, in.screenWidth - in.scenarioWidth);
    }
    int32_t clearTop = 0;
    for (const LayoutBox* b : {&layout.flag, &layout.scenario}) {
        if (Present(*b) && b->x < in.gameWidth) clearTop = std::max(clearTop, b->y + b->height + kGap);
    }
    const int32_t lowest = std::max(0, in.screenHeight - in.gameHeight);
    layout.game.y = std::clamp(clearTop - in.textBoxTop, 0, lowest);
    layout.apart = Apart(layout);
    return layout;
}
