// The templates of the two debug dialogs, the running-scenario window's procedure and where
// the windows go.
#include <algorithm>
#include <vector>

#include "app/Application.h"
#include "app/Globals.h"
#include "debug/DebugLayout.h"
#include "debug/FlagWindow.h"
#include "message/MessageWindow.h"
#include "script/Script.h"

namespace {

using platform::DialogItem;

constexpr uint32_t kValueStyle = platform::SS_CENTER | platform::WS_BORDER;

std::vector<DialogItem> FlagItems() {
    using namespace platform;
    std::vector<DialogItem> items;
    for (int16_t half = 0; half < 2; ++half) {
        const int32_t labelBase = half == 0 ? 1001 : 1103;
        const int16_t top = half == 0 ? 0 : 148;
        for (int16_t k = 0; k < FlagWindow::kRows; ++k) {
            const int16_t c = k / 10, r = k % 10;
            items.push_back({labelBase + 2 * k, DIALOG_STATIC, "F999", static_cast<int16_t>(9 + 70 * c),
                             static_cast<int16_t>(top + 8 + 12 * r), 21, 8, 0});
            items.push_back({labelBase + 2 * k + 1, DIALOG_STATIC, "0", static_cast<int16_t>(31 + 70 * c),
                             static_cast<int16_t>(top + 6 + 12 * r), FlagWindow::kValueWidth, 12, kValueStyle});
        }
    }
    // The controls right of the columns, moved over by as much as the value boxes grew.
    constexpr int16_t s = FlagWindow::kValueWidth - 23;
    const DialogItem fixed[] = {
        {-1, DIALOG_STATIC, "ローカル", 342 + s, 8, 70, 12, 0},
        {1206, DIALOG_STATIC, "F999", 344 + s, 21, 21, 8, 0},
        {1207, DIALOG_EDIT, "", 370 + s, 18, 42, 14, WS_BORDER | ES_NUMBER},
        {1210, DIALOG_BUTTON, "SET", 371 + s, 35, 42, 15, 0},
        {1101, DIALOG_BUTTON, "<<", 339 + s, 85, 33, 20, 0},
        {1102, DIALOG_BUTTON, ">>", 381 + s, 85, 33, 20, 0},
        {1205, DIALOG_BUTTON, "Global表示/非表示", 339 + s, 111, 75, 15, 0},
        {-1, DIALOG_STATIC, "グローバル", 342 + s, 156, 70, 12, 0},
        {1208, DIALOG_STATIC, "F999", 343 + s, 172, 21, 8, 0},
        {1209, DIALOG_EDIT, "", 369 + s, 168, 42, 14, WS_BORDER | ES_NUMBER},
        {1211, DIALOG_BUTTON, "SET", 370 + s, 185, 42, 15, 0},
        {1203, DIALOG_BUTTON, "<<", 339 + s, 254, 33, 20, 0},
        {1204, DIALOG_BUTTON, ">>", 381 + s, 254, 33, 20, 0},
        {-1, DIALOG_GROUPBOX, "BGM SEPLAD", 430 + s, 12, 132, 264, 0},
        {-1, DIALOG_STATIC, "BGM", 439 + s, 27, 41, 11, 0},
    };
    items.insert(items.end(), std::begin(fixed), std::end(fixed));
    // Every ambient channel is labelled with its number, the third one too.
    static const char* const kChannelLabels[12] = {"SEPLAD  1", "SEPLAD  2", "SEPLAD  3", "SEPLAD  4",
                                                   "SEPLAD  5", "SEPLAD  6", "SEPLAD  7", "SEPLAD  8",
                                                   "SEPLAD  9", "SEPLAD 10", "SEPLAD 11", "SEPLAD 12"};
    for (int16_t j = 1; j <= 12; ++j) {
        items.push_back(
            {-1, DIALOG_STATIC, kChannelLabels[j - 1], 439 + s, static_cast<int16_t>(28 + 10 * j), 41, 11, 0});
    }
    for (int16_t j = 0; j < FlagWindow::kSoundFields; ++j) {
        items.push_back({1213 + j, DIALOG_STATIC, "", 484 + s, static_cast<int16_t>(27 + 10 * j), 73, 11, WS_BORDER});
    }
    return items;
}

std::vector<DialogItem> ScenarioItems() {
    using namespace platform;
    // The tops are listed because the spacing is uneven: mostly 12 units, but with steps of 11 and
    // 13 in between.
    static const int16_t kRowTops[26] = {10,  22,  34,  46,  58,  70,  81,  93,  105, 117, 129, 141, 153,
                                         165, 177, 189, 201, 213, 224, 236, 248, 260, 272, 284, 297, 309};
    std::vector<DialogItem> items;
    for (int16_t k = 0; k < 26; ++k) {
        // Row k has the id 1211 + k, up to 1236. These overlap the flag window's ids, so an item
        // must be looked up in the right dialog.
        items.push_back({1211 + k, DIALOG_STATIC, "スタティック", 13, kRowTops[k], 460, 10,
                         SS_CENTERIMAGE | SS_ENDELLIPSIS});
    }
    // The mark stands to the left of row 12, whose top is 153.
    items.push_back({-1, DIALOG_STATIC, "＊", 3, 154, 8, 10, 0});
    return items;
}

}  // namespace

const platform::DialogTemplate& FlagWindowTemplate() {
    static const std::vector<DialogItem> items = FlagItems();
    // Wider than 572 units by as much as the value boxes grew.
    static const platform::DialogTemplate t = {"FLAG WINDOW", -200, -200, 572 + FlagWindow::kValueWidth - 23, 281,
                                               "ＭＳ ゴシック", 9,
                                               items.data(), static_cast<int32_t>(items.size())};
    return t;
}

const platform::DialogTemplate& ScenarioWindowTemplate() {
    static const std::vector<DialogItem> items = ScenarioItems();
    static const platform::DialogTemplate t = {"実行中のシナリオ表示", 0, 0, 486, 325, "ＭＳ ゴシック", 8,
                                               items.data(), static_cast<int32_t>(items.size())};
    return t;
}

void ArrangeDebugWindows(platform::WindowHandle flagDialog, platform::WindowHandle scenarioDialog) {
    using namespace platform;
    ScreenRect game, frame;
    // A full-screen game leaves the debug windows where they are.
    if (IsFullScreen(g_app.mainWindow) || !GetWindowRect(g_app.mainWindow, &game)) return;
    // The debug windows are framed as the game is (they may not be mapped yet to say so).
    if (!GetWindowFrame(g_app.mainWindow, &frame)) frame = {0, 0, 0, 0};
    const int32_t frameWidth = frame.left + frame.right, frameHeight = frame.top + frame.bottom;
    DebugLayoutInput in;
    in.screenWidth = GetSystemMetrics(SM_CXSCREEN);
    in.screenHeight = GetSystemMetrics(SM_CYSCREEN);
    in.gameWidth = game.right - game.left + frameWidth;
    in.gameHeight = game.bottom - game.top + frameHeight;
    in.textBoxTop = frame.top + g_messageWindow.windowRect.top;
    ScreenRect flag = {}, scenario = {};
    const bool hasFlag = IsDialogVisible(flagDialog) && GetWindowRect(flagDialog, &flag);
    const bool hasScenario = IsDialogVisible(scenarioDialog) && GetWindowRect(scenarioDialog, &scenario);
    if (hasFlag) {
        const int32_t height = flag.bottom - flag.top;
        in.flagWidth = flag.right - flag.left + frameWidth;
        in.flagHeight = height + frameHeight;
        in.flagFullHeight = (g_flagWindow.globalShown == 1 ? height : 2 * height) + frameHeight;
        // The left edge of what must stay uncovered: the SET button and the sound fields.
        int32_t keep = flag.right - flag.left;
        for (int32_t id = 1213; id < 1213 + FlagWindow::kSoundFields; ++id) {
            ScreenRect r;
            if (GetDlgItemRect(flagDialog, id, &r)) keep = std::min(keep, r.left);
        }
        ScreenRect set;
        if (GetDlgItemRect(flagDialog, 1210, &set)) keep = std::min(keep, set.left);
        in.flagKeepLeft = frame.left + keep;
    }
    if (hasScenario) {
        in.scenarioWidth = scenario.right - scenario.left + frameWidth;
        in.scenarioHeight = scenario.bottom - scenario.top + frameHeight;
    }
    const DebugLayout layout = PlanDebugWindows(in);
    MoveWindowFrame(g_app.mainWindow, layout.game.x, layout.game.y);
    // Where they must overlap the game, they lie above it (the game may have come back from
    // full screen on top).
    if (hasFlag) {
        MoveWindowFrame(flagDialog, layout.flag.x, layout.flag.y);
        RaiseDialog(flagDialog);
    }
    if (hasScenario) {
        MoveWindowFrame(scenarioDialog, layout.scenario.x, layout.scenario.y);
        RaiseDialog(scenarioDialog);
    }
}

intptr_t ScenarioWindowProc(platform::WindowHandle dialog, uint32_t message, uintptr_t wparam, intptr_t) {
    using namespace platform;
    switch (message) {
        case WM_INITDIALOG:
            ShowDialog(dialog);
            ArrangeDebugWindows(g_flagWindow.dialog, dialog);
            return 1;
        case WM_COMMAND:
            if ((wparam & 0xFFFF) == IDCANCEL) EndDialog(dialog, 0);
            return 1;
        case WM_CLOSE:
        case WM_DESTROY:
            EndDialog(dialog, 0);
            return 1;
        default:
            return 0;
    }
}
