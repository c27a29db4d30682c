// Dialogs beside the main window: input goes only to the window it was given to, controls
// answer as their kinds do, and a dialog draws only when something changed.
#include "platform/Dialog.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/Clock.h"
#include "platform/Keys.h"
#include "platform/TestInput.h"
#include "platform/Window.h"

namespace {

using namespace platform;

struct Seen {
    WindowHandle window;
    uint32_t message;
    uintptr_t wparam;
};
std::vector<Seen> g_mainSeen;
std::vector<Seen> g_dialogSeen;
BrushHandle g_brush = nullptr;
ControlHandle g_tinted = nullptr;

intptr_t MainProc(WindowHandle w, uint32_t message, uintptr_t wparam, intptr_t) {
    if (message != WM_TIMER && message != WM_PAINT) g_mainSeen.push_back({w, message, wparam});
    return 0;
}

intptr_t DialogProc(WindowHandle w, uint32_t message, uintptr_t wparam, intptr_t lparam) {
    if (message == WM_CTLCOLORSTATIC) {
        return reinterpret_cast<ControlHandle>(lparam) == g_tinted ? reinterpret_cast<intptr_t>(g_brush) : 0;
    }
    if (message == WM_INITDIALOG) ShowDialog(w);
    if (message != WM_PAINT && message != WM_MOUSEMOVE) g_dialogSeen.push_back({w, message, wparam});
    return 0;
}

// 9 points: 12-pixel font, 1.5 pixels per dialog unit.
const DialogItem kItems[] = {
    {10, DIALOG_STATIC, "ラベル", 10, 10, 40, 12, WS_BORDER},
    {20, DIALOG_BUTTON, "OK", 60, 10, 40, 14, 0},
    {30, DIALOG_EDIT, "", 10, 40, 40, 14, WS_BORDER | ES_NUMBER},
};
const DialogTemplate kTemplate = {"テスト", 0, 0, 120, 70, "ＭＳ ゴシック", 9, kItems, 3};

class Dialogs : public ::testing::Test {
protected:
    void SetUp() override {
        UseManualClock(1000);
        ASSERT_TRUE(InitVideo());
        main = CreateMainWindow("main", 200, 100, MainProc);
        ASSERT_NE(main, nullptr);
        ShowWindow(main);
        SetTimer(main, 1, 10);
        dialog = CreateDialog(&kTemplate, main, DialogProc);
        ASSERT_NE(dialog, nullptr);
        Pump(5);
        g_mainSeen.clear();
        g_dialogSeen.clear();
    }
    void TearDown() override {
        ShutdownVideo();
        UseRealClock();
        if (g_brush != nullptr) DeleteObject(g_brush);
        g_brush = nullptr;
        g_tinted = nullptr;
    }
    // As the main loop does: wait for a message, then take every one queued.
    void Pump(int passes) {
        for (int i = 0; i < passes; ++i) {
            Message m;
            if (GetMessage(&m) == 1) DispatchMessage(m);
            while (PeekMessage(&m)) DispatchMessage(m);
        }
    }
    void Click(WindowHandle w, int x, int y) {
        InjectMouseMove(w, x, y, false);
        InjectMouseButton(w, x, y, MOUSE_LEFT, true);
        InjectMouseButton(w, x, y, MOUSE_LEFT, false);
        Pump(3);
    }
    void ClickControl(int32_t id) {
        ScreenRect r;
        ASSERT_TRUE(GetDlgItemRect(dialog, id, &r));
        Click(dialog, (r.left + r.right) / 2, (r.top + r.bottom) / 2);
    }
    bool DialogGot(uint32_t message, uintptr_t wparam = ~uintptr_t{0}) const {
        for (const Seen& s : g_dialogSeen) {
            if (s.window == dialog && s.message == message && (wparam == ~uintptr_t{0} || s.wparam == wparam)) return true;
        }
        return false;
    }

    WindowHandle main = nullptr;
    WindowHandle dialog = nullptr;
};

}  // namespace

TEST_F(Dialogs, TemplateSizesFollowTheFontAndControlsKeepTheirTexts) {
    ScreenRect r;
    ASSERT_TRUE(GetWindowRect(dialog, &r));
    EXPECT_EQ(r.right - r.left, 180);
    EXPECT_EQ(r.bottom - r.top, 105);
    ASSERT_TRUE(GetDlgItemRect(dialog, 20, &r));
    EXPECT_EQ(r.left, 90);
    EXPECT_EQ(r.bottom, 36);
    char text[8];
    EXPECT_EQ(GetDlgItemText(dialog, 10, text, sizeof(text)), 6u);  // two-byte text, code page 932
    EXPECT_STREQ(text, "ラベル");
    EXPECT_TRUE(SetDlgItemText(dialog, 10, "0123456789"));
    EXPECT_EQ(GetDlgItemText(dialog, 10, text, sizeof(text)), 7u);
    EXPECT_STREQ(text, "0123456");
    EXPECT_EQ(GetDlgItem(dialog, 99), nullptr);
    EXPECT_FALSE(SetDlgItemText(dialog, 99, "x"));
    EXPECT_FALSE(SetDlgItemText(main, 10, "x"));
    EXPECT_TRUE(IsDialogVisible(dialog));
}

TEST_F(Dialogs, ClicksAndKeysReachTheDialogAloneAndControlsTakeTheirOwn) {
    // A click on a static belongs to the dialog, at the cursor position the dialog reads.
    Click(dialog, 20, 20);
    EXPECT_TRUE(DialogGot(WM_LBUTTONDOWN));
    int x = 0, y = 0;
    ASSERT_TRUE(GetCursorPos(dialog, &x, &y));
    EXPECT_EQ(x, 20);
    EXPECT_EQ(y, 20);
    // A click on the push button is its WM_COMMAND, not a click of the dialog.
    g_dialogSeen.clear();
    ClickControl(20);
    EXPECT_TRUE(DialogGot(WM_COMMAND, 20));
    EXPECT_FALSE(DialogGot(WM_LBUTTONDOWN));
    // Keys typed into the digits-only edit; a letter is refused.
    ClickControl(30);
    for (uint32_t key : {uint32_t{'4'}, uint32_t{'A'}, uint32_t{'2'}}) {
        InjectKey(dialog, key, true);
        InjectKey(dialog, key, false);
    }
    Pump(3);
    char text[16];
    GetDlgItemText(dialog, 30, text, sizeof(text));
    EXPECT_STREQ(text, "42");
    InjectClose(dialog);
    Pump(2);
    EXPECT_TRUE(DialogGot(WM_CLOSE));
    EXPECT_TRUE(g_mainSeen.empty()) << g_mainSeen.size() << " messages reached the main window";
    // The main window still gets its own input.
    Click(main, 5, 5);
    ASSERT_FALSE(g_mainSeen.empty());
    EXPECT_EQ(g_mainSeen.front().window, main);
}

TEST_F(Dialogs, FocusSelectsTheWholeEditTextSoTypingReplacesIt) {
    SetDlgItemText(dialog, 30, "123");
    FocusDlgItem(dialog, 30, true);
    Pump(3);
    InjectKey(dialog, '7', true);
    InjectKey(dialog, '7', false);
    Pump(3);
    char text[16];
    GetDlgItemText(dialog, 30, text, sizeof(text));
    EXPECT_STREQ(text, "7");
}

TEST_F(Dialogs, DrawsOnlyWhatChangedAndNothingWhileIdle) {
    Pump(20);
    const uint64_t settled = GetDialogFrameCount(dialog);
    Pump(50);  // half a second of timer ticks and nothing else
    EXPECT_EQ(GetDialogFrameCount(dialog), settled);
    SetDlgItemText(dialog, 10, "新しい");
    SetDlgItemText(dialog, 10, "新しい文");  // changes closer together than a frame draw once
    Pump(10);
    EXPECT_EQ(GetDialogFrameCount(dialog), settled + 1);
    SetDlgItemText(dialog, 10, "新しい文");  // the same text again: nothing to draw
    Pump(10);
    EXPECT_EQ(GetDialogFrameCount(dialog), settled + 1);
    ShowDlgItem(dialog, 20, false);
    Pump(10);
    EXPECT_EQ(GetDialogFrameCount(dialog), settled + 2);
}

TEST_F(Dialogs, ColourAnswerFillsTheStaticAndHiddenControlsAreNotDrawn) {
    g_brush = CreateSolidBrush(0x0000FF);  // red, 0x00BBGGRR
    g_tinted = GetDlgItem(dialog, 10);
    std::vector<uint32_t> pixels;
    int32_t width = 0, height = 0;
    ASSERT_TRUE(ReadDialogPixels(dialog, &pixels, &width, &height));
    ASSERT_EQ(width, 180);
    ASSERT_EQ(pixels.size(), static_cast<size_t>(180 * 105));
    // Inside the static's frame, away from its text: the brush; outside it: the dialog face.
    EXPECT_EQ(pixels[static_cast<size_t>(24) * width + 64], 0x00FF0000u);
    EXPECT_EQ(pixels[static_cast<size_t>(50) * width + 5], 0x00F0F0F0u);
    // The button's face is drawn, and gone once the button is hidden.
    const size_t onButton = static_cast<size_t>(22) * width + 140;
    EXPECT_NE(pixels[onButton], 0x00F0F0F0u);
    ShowDlgItem(dialog, 20, false);
    ASSERT_TRUE(ReadDialogPixels(dialog, &pixels, &width, &height));
    EXPECT_EQ(pixels[onButton], 0x00F0F0F0u);
}

TEST_F(Dialogs, EndedDialogIsHiddenButStillWritable) {
    EXPECT_TRUE(EndDialog(dialog, 0));
    EXPECT_FALSE(IsDialogVisible(dialog));
    EXPECT_TRUE(SetDlgItemText(dialog, 10, "still"));
    const uint64_t frames = GetDialogFrameCount(dialog);
    Pump(10);
    EXPECT_EQ(GetDialogFrameCount(dialog), frames);  // hidden: never drawn
    DestroyWindow(dialog);
    EXPECT_FALSE(SetDlgItemText(dialog, 10, "gone"));
    EXPECT_EQ(GetDlgItem(dialog, 10), nullptr);
}

TEST_F(Dialogs, AChangeRightAfterAFrameWakesTheSleepingWaitToDrawIt) {
    // On the real clock, with nothing else to wake the wait for 300 ms.
    UseRealClock();
    KillTimer(main, 1);
    SetTimer(main, 2, 300);
    std::vector<uint32_t> pixels;
    ASSERT_TRUE(ReadDialogPixels(dialog, &pixels, nullptr, nullptr));  // a frame now
    const uint64_t frames = GetDialogFrameCount(dialog);
    SetDlgItemText(dialog, 10, "b");  // too soon after that frame to draw at once
    Message m;
    ASSERT_EQ(GetMessage(&m), 1);
    EXPECT_EQ(m.message, WM_TIMER);
    EXPECT_EQ(GetDialogFrameCount(dialog), frames + 1);
}
