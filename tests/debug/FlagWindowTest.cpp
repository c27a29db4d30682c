// The flag window on its real dialog: pages over every flag, the mark of the flag changed
// last, the editor's SET, the hit test of the value columns, the sound fields and the
// global half.
#include "debug/FlagWindow.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>

#include "app/Globals.h"
#include "app/SaveSlots.h"
#include "app/ScenarioState.h"
#include "app/SystemSettings.h"
#include "platform/Clock.h"
#include "platform/Dialog.h"
#include "platform/TestInput.h"
#include "platform/Window.h"

namespace {

using namespace platform;

// Answers 0 to every message, so the main window adds no behaviour of its own to what the dialog
// does.
intptr_t Quiet(WindowHandle, uint32_t, uintptr_t, intptr_t) { return 0; }

// Each test gets zeroed flags, a manual clock and a real dialog bound to g_flagWindow. The flags
// and the window object are process-wide, so the fixture puts the flag values back afterwards.
class FlagWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The copies come before the first ASSERT: gtest runs TearDown even when SetUp fails, and
        // TearDown writes these arrays back.
        std::memcpy(savedLocal, g_scenarioState.localFlags, sizeof savedLocal);
        std::memcpy(savedGlobal, g_systemSettings.data.globalFlags, sizeof savedGlobal);
        std::memset(g_scenarioState.localFlags, 0, sizeof savedLocal);
        std::memset(g_systemSettings.data.globalFlags, 0, sizeof savedGlobal);
        UseManualClock(1000);
        ASSERT_TRUE(InitVideo());
        main = CreateMainWindow("main", 200, 100, Quiet);
        // The timer keeps messages coming for Pump, whose GetMessage call needs one to return even
        // when no input is queued.
        SetTimer(main, 1, 10);
        dialog = CreateDialog(&FlagWindowTemplate(), main, FlagWindowProc);
        ASSERT_NE(dialog, nullptr);
        g_flagWindow.Init(dialog);
        // Fills the fields from the zeroed flags, so a test can read the controls at once.
        g_flagWindow.RefreshAll();
    }
    // Undoes SetUp in reverse order, letting go of the dialog before video shuts down.
    void TearDown() override {
        g_flagWindow.Release();
        ShutdownVideo();
        UseRealClock();
        std::memcpy(g_scenarioState.localFlags, savedLocal, sizeof savedLocal);
        std::memcpy(g_systemSettings.data.globalFlags, savedGlobal, sizeof savedGlobal);
    }
    std::string Text(int32_t id) const {
        char text[64];
        GetDlgItemText(dialog, id, text, sizeof(text));
        return text;
    }
    // Each pass takes one message with GetMessage, then drains whatever else is queued. A result
    // other than 1 is not dispatched.
    void Pump(int passes) {
        for (int i = 0; i < passes; ++i) {
            Message m;
            if (GetMessage(&m) == 1) DispatchMessage(m);
            while (PeekMessage(&m)) DispatchMessage(m);
        }
    }

    WindowHandle main = nullptr;
    WindowHandle dialog = nullptr;
    int32_t savedLocal[800];
    int32_t savedGlobal[800];
};

}  // namespace

// A page holds 50 flags. Row i has its local name at 1001 + 2i and value at 1002 + 2i; the global
// pair starts at 1103 and 1104. Page 15 starts at flag 750, so its row 49 is flag 799.
TEST_F(FlagWindowTest, PagesRunOverAllEightHundredFlags) {
    FlagWindow& w = g_flagWindow;
    EXPECT_EQ(Text(1001), "f0");
    EXPECT_EQ(Text(1103 + 2 * 49), "g49");
    w.PrevLocalPage();
    EXPECT_EQ(w.localPage, 0);
    // Twenty turns overshoot on purpose: 15 reach the last page and the rest must leave it there.
    for (int i = 0; i < 20; ++i) w.NextLocalPage();
    EXPECT_EQ(w.localPage, 15);
    EXPECT_EQ(Text(1001 + 2 * 49), "f799");
    g_scenarioState.localFlags[799] = -12;  // a negative value keeps its sign
    w.NextLocalPage();                      // the last page: nothing changes
    EXPECT_EQ(Text(1002 + 2 * 49), "0");
    // A direct write to the flag array reaches the dialog only when the page is filled again.
    w.FillLocalPage();
    EXPECT_EQ(Text(1002 + 2 * 49), "-12");
    for (int i = 0; i < 20; ++i) w.NextGlobalPage();
    EXPECT_EQ(Text(1103), "g750");
    EXPECT_EQ(Text(1001), "f750");  // the pages turn apart
}

TEST_F(FlagWindowTest, TheMarkFollowsTheFlagChangedLast) {
    FlagWindow& w = g_flagWindow;
    g_scenarioState.localFlags[3] = 5;
    w.OnFlagChanged(FlagWindow::kLocalKind, 3);
    ControlHandle marked = GetDlgItem(dialog, 1002 + 2 * 3);
    EXPECT_EQ(w.highlightLocal, marked);
    // The marked value field gets the white brush; another field gets nullptr, meaning no colour
    // of its own.
    EXPECT_EQ(w.OnCtlColor(marked), w.whiteBrush);
    EXPECT_EQ(w.OnCtlColor(GetDlgItem(dialog, 1002)), nullptr);
    EXPECT_EQ(Text(1002 + 2 * 3), "5");
    // Flag 60 is not on page 0: the page is rewritten and the old mark stays.
    g_scenarioState.localFlags[0] = 9;
    w.OnFlagChanged(FlagWindow::kLocalKind, 60);
    EXPECT_EQ(Text(1002), "9");
    EXPECT_EQ(w.highlightLocal, marked);
    // A page turn drops the mark; a global change marks on the global side.
    w.NextLocalPage();
    // The change to flag 60 was remembered while it was off the page. On page 1 it is row 60 - 50
    // = 10, so the turn marks that field.
    EXPECT_EQ(w.highlightLocal, GetDlgItem(dialog, 1002 + 2 * 10));
    w.PrevLocalPage();
    // Flag 60 has no row on page 0, and the earlier mark on flag 3 does not return because only
    // the last change counts.
    EXPECT_EQ(w.highlightLocal, nullptr);
    w.OnFlagChanged(FlagWindow::kGlobalKind, 7);
    EXPECT_EQ(w.lastGlobal, 7);
    EXPECT_EQ(w.highlightGlobal, GetDlgItem(dialog, 1104 + 2 * 7));
}

TEST_F(FlagWindowTest, SetReadsTheEditorAndHoldsValuesToInt32) {
    struct Case {
        uint8_t kind;
        int32_t number;
        const char* name;  // the editor's flag name, as the window shows it
        const char* value;
        int32_t expected;
    };
    const Case cases[] = {
        {FlagWindow::kLocalKind, 5, nullptr, "7", 7},
        {FlagWindow::kLocalKind, 5, nullptr, "", 0},
        {FlagWindow::kLocalKind, 6, nullptr, "99999999999999999999", INT32_MAX},
        {FlagWindow::kLocalKind, 6, nullptr, "2147483648", INT32_MAX},
        {FlagWindow::kGlobalKind, 799, nullptr, "3", 3},
        // a name past the table sets nothing
        {FlagWindow::kLocalKind, 8, "f800", "4", 0},
        {FlagWindow::kLocalKind, 8, "f", "4", 0},
    };
    for (const Case& c : cases) {
        FlagWindow& w = g_flagWindow;
        const bool global = c.kind == FlagWindow::kGlobalKind;
        // Starts from 0, so the expected 0 of the bad-name cases shows that flag 8 was left alone.
        w.SetFlag(c.kind, c.number, 0);
        w.OpenEditor(c.kind, c.number);
        EXPECT_EQ(Text(global ? 1208 : 1206), (global ? "g" : "f") + std::to_string(c.number));
        // ApplyEditor takes its target from the name field's text, not from the number given to
        // OpenEditor. Only local cases carry a name, hence the fixed 1206.
        if (c.name != nullptr) SetDlgItemText(dialog, 1206, c.name);
        SetDlgItemText(dialog, global ? 1209 : 1207, c.value);
        w.ApplyEditor(c.kind);
        EXPECT_EQ(w.GetFlag(c.kind, c.number), c.expected) << c.value;
    }
    EXPECT_EQ(g_flagWindow.GetFlag(FlagWindow::kLocalKind, 800), 0);
    g_flagWindow.SetFlag(FlagWindow::kLocalKind, -1, 5);  // bounded: nothing written
}

TEST_F(FlagWindowTest, HitTestFindsTheValueColumnUnderTheCursor) {
    struct Case {
        int x, y;
        int32_t localPage;
        uint16_t expected;
        uint8_t kind;
    };
    const Case cases[] = {
        {60, 20, 0, 0, FlagWindow::kLocalKind},
        {60 + 105 * 2, 20 + 18 * 4, 0, 24, FlagWindow::kLocalKind},
        {60, 20, 1, 50, FlagWindow::kLocalKind},
        {45, 20, 0, FlagWindow::kNone, 0},   // the label, left of the column
        {110, 20, 0, 0, FlagWindow::kLocalKind},  // the right part of the wide value box
        {130, 20, 0, FlagWindow::kNone, 0},  // between two columns
        {60, 200, 0, FlagWindow::kNone, 0},  // between the halves
        {60, 240, 0, 0, FlagWindow::kGlobalKind},
        {730, 100, 0, FlagWindow::kNone, 0},  // the sound fields
    };
    for (const Case& c : cases) {
        g_flagWindow.localPage = c.localPage;
        InjectMouseMove(dialog, c.x, c.y, false);
        Pump(2);
        uint8_t kind = 0;
        EXPECT_EQ(g_flagWindow.HitTest(&kind), c.expected) << c.x << "," << c.y;
        if (c.expected != FlagWindow::kNone) {
            EXPECT_EQ(kind, c.kind) << c.x << "," << c.y;
        }
    }
}

TEST_F(FlagWindowTest, SoundFieldsAndTheGlobalHalf) {
    FlagWindow& w = g_flagWindow;
    w.SetSoundText(3, " ");
    EXPECT_EQ(Text(1216), "  ");
    w.SetSoundText(0, "12");
    EXPECT_EQ(Text(1213), " 12");
    w.SetSoundText(13, "x");
    w.SetSoundText(-1, "x");
    ScreenRect r;
    ASSERT_TRUE(GetWindowRect(dialog, &r));
    EXPECT_EQ(r.bottom - r.top, 210);  // 281 units of 1.5 pixels, halved
    EXPECT_EQ(r.right - r.left, 894);  // 596 units: the value boxes hold a whole int32
    w.ToggleGlobalHalf();
    GetWindowRect(dialog, &r);
    EXPECT_EQ(r.bottom - r.top, 420);
    EXPECT_EQ(w.globalShown, 1);
    w.ToggleGlobalHalf();
    GetWindowRect(dialog, &r);
    EXPECT_EQ(r.bottom - r.top, 210);
}

TEST(FlagWindowTemplate, EveryAmbientChannelIsLabelledWithItsNumber) {
    const DialogTemplate& t = FlagWindowTemplate();
    int labels = 0;
    for (int32_t i = 0; i < t.itemCount; ++i) {
        // An item may have no text, and a std::string must not be built from a null pointer.
        const std::string text = t.items[i].text != nullptr ? t.items[i].text : "";
        EXPECT_NE(text, "SEPLAD  -");
        // rfind with position 0 matches only at the start, so this adds 1 for each text beginning
        // with the prefix.
        labels += text.rfind("SEPLAD ", 0) == 0;
        if (text == "SEPLAD  3") {
            EXPECT_EQ(t.items[i].y, 28 + 10 * 3);
        }
    }
    EXPECT_EQ(labels, 12);
}

// Uses its own object that never had Init called. Changes are still recorded in lastLocal, while
// the hit test reports kNone.
TEST(FlagWindowClosed, EveryCallIsSilentWithoutTheDialog) {
    FlagWindow w;
    w.RefreshAll();
    w.OnFlagChanged(FlagWindow::kLocalKind, 3);
    w.SetSoundText(1, "rain");
    uint8_t kind = 0;
    EXPECT_EQ(w.HitTest(&kind), FlagWindow::kNone);
    EXPECT_EQ(w.lastLocal, 3);
    w.Release();
}
