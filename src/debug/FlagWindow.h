// The debug windows: the flag window (launch modes 1 and 6), which shows the local and
// global flags fifty at a time, marks the one the scenario changed last, edits a flag that is
// clicked and shows the music and ambient sounds playing; and the running-scenario window
// (modes 5 and 6), whose 26 rows the interpreter fills with the source around the command
// that runs. Without the flag dialog every operation addresses no window and shows nothing.
#pragma once
#include <cstdint>

#include "engine/Rect.h"
#include "platform/Dialog.h"
#include "platform/Window.h"

class FlagWindow {
public:
    static constexpr int32_t kRows = 50;
    static constexpr int32_t kSoundFields = 13;
    // Sixteen pages of fifty: every one of the 800 flags of each kind.
    static constexpr int32_t kLastPage = 15;
    static constexpr int32_t kFlagCount = 800;
    static constexpr uint8_t kLocalKind = 61;   // '='
    static constexpr uint8_t kGlobalKind = 62;  // '>'
    static constexpr uint16_t kNone = 0xFFFF;
    // Dialog units of a value box: room for the eleven characters of "-2147483648".
    static constexpr int16_t kValueWidth = 47;

    virtual ~FlagWindow();

    // Right after the flag dialog exists: identifiers, pages, marks, the white brush.
    void Init(platform::WindowHandle dialog);
    void Release();
    void RefreshAll();
    // Rewrite the shown page of that kind and move that kind's mark.
    void RefreshLocal();
    void RefreshGlobal();
    // Rewrite the shown page and leave the marks alone.
    void FillLocalPage();
    void FillGlobalPage();
    // A flag changed by the script (kind byte and number).
    void OnFlagChanged(uint8_t kind, int32_t number);
    // Sound field 0 (the music track) or 1 to 12 (the ambient channels) shows " " + text.
    void SetSoundText(int32_t field, const char* text);
    // Kind 62 a global flag, any other kind a local one; numbers outside 0 to 799 read 0 and
    // set nothing.
    int32_t GetFlag(uint8_t kind, int32_t number) const;
    void SetFlag(uint8_t kind, int32_t number, int32_t value);
    // The flag whose value column lies under the mouse cursor, or kNone.
    uint16_t HitTest(uint8_t* kind) const;
    void PrevLocalPage();
    void NextLocalPage();
    void PrevGlobalPage();
    void NextGlobalPage();
    // The white brush for the marked value controls, else none.
    platform::BrushHandle OnCtlColor(platform::ControlHandle control) const;

    // The dialog's own actions: a flag clicked, SET of one kind, the global half shown or hidden.
    void OpenEditor(uint8_t kind, int32_t number);
    void ApplyEditor(uint8_t kind);
    void ToggleGlobalHalf();

    int32_t localLabelIds[kRows] = {};
    int32_t globalLabelIds[kRows] = {};
    int32_t localValueIds[kRows] = {};
    int32_t globalValueIds[kRows] = {};
    int32_t soundTextIds[kSoundFields] = {};
    int32_t localPage = 0;
    int32_t globalPage = 0;
    platform::WindowHandle dialog = nullptr;
    platform::BrushHandle whiteBrush = nullptr;
    platform::ControlHandle highlightLocal = nullptr;
    platform::ControlHandle highlightGlobal = nullptr;
    int32_t globalShown = 0;
    uint16_t lastLocal = kNone;
    uint16_t lastGlobal = kNone;
    Rect localColumns[5] = {};
    Rect globalColumns[5] = {};

private:
    void RewritePage(bool global, bool moveMark);
};

// Dialog resources 101 (the flag window) and 106 (the running-scenario window).
const platform::DialogTemplate& FlagWindowTemplate();
const platform::DialogTemplate& ScenarioWindowTemplate();
intptr_t FlagWindowProc(platform::WindowHandle dialog, uint32_t message, uintptr_t wparam, intptr_t lparam);
intptr_t ScenarioWindowProc(platform::WindowHandle dialog, uint32_t message, uintptr_t wparam, intptr_t lparam);
// Puts the game window and the debug windows that are shown where they do not cover each
// other (or, on a small desktop, where the game's text box and the flag window's SET button
// and sound fields stay uncovered); nothing while the game is full screen.
void ArrangeDebugWindows(platform::WindowHandle flagDialog, platform::WindowHandle scenarioDialog);
