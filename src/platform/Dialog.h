// Modeless dialogs (stands in for CreateDialogParam with an in-memory template, GetDlgItem,
// SetDlgItemText, GetDlgItemText, ShowWindow of a control, SetFocus with EM_SETSEL,
// EndDialog, GetWindowRect, MoveWindow and CreateSolidBrush). A dialog is a window of its
// own beside the main window, drawn by the platform; its messages come through the main
// loop's GetMessage and DispatchMessage like the main window's, and input given to it never
// reaches the main window.
//
// Controls are placed in dialog units: one unit is an eighth of the template font's pixel
// height across and down (the font's average character is half its height wide), so a
// 9-point template has 1.5 pixels per unit. Texts are code page 932.
//
// A dialog draws only when something changed (a text, a control shown or hidden, input,
// exposure), at most every 30 ms, from the message wait just before it sleeps; an unchanged
// dialog costs nothing. Main thread only.
#pragma once
#include <cstdint>
#include <vector>

#include "platform/Window.h"

namespace platform {

enum DialogMessage : uint32_t {
    WM_INITDIALOG = 0x0110,  // sent by CreateDialog before it returns
    WM_COMMAND = 0x0111,     // a push button was clicked: wparam = its id, lparam = its ControlHandle
    WM_CTLCOLORSTATIC = 0x0138,  // wparam 0, lparam = a static's ControlHandle; the answer is a BrushHandle or 0
};
constexpr int32_t IDCANCEL = 2;

enum DialogItemKind : uint8_t { DIALOG_STATIC, DIALOG_EDIT, DIALOG_BUTTON, DIALOG_GROUPBOX };

// Style bits of dialog items, with the Windows values.
enum DialogItemStyle : uint32_t {
    SS_CENTER = 0x0001,        // static: text centred across
    SS_CENTERIMAGE = 0x0200,   // static: text centred down
    ES_NUMBER = 0x2000,        // edit: digits only
    SS_ENDELLIPSIS = 0x4000,   // static: a text too long ends in "…"
    WS_BORDER = 0x00800000,    // a thin frame around the control
};

struct DialogItem {
    int32_t id;  // 0 or -1 for a control that is never addressed
    DialogItemKind kind;
    const char* text;  // initial text
    int16_t x, y, width, height;  // dialog units
    uint32_t style;
};

struct DialogTemplate {
    const char* caption;
    int16_t x, y, width, height;  // dialog units; the position is relative to the owner's client area
    const char* faceName;
    int32_t pointSize;
    const DialogItem* items;
    int32_t itemCount;
};

struct DialogControl;
using ControlHandle = DialogControl*;
struct BrushRecord;
using BrushHandle = BrushRecord*;

// Makes the dialog hidden, sends WM_INITDIALOG to `proc` (which may move and show it) and
// returns it; null on failure (no display, no window). The font is the template's face found
// by the font service.
WindowHandle CreateDialog(const DialogTemplate* dialogTemplate, WindowHandle owner, WindowProc proc);
// The control of that id, or null (also for null or destroyed dialogs).
ControlHandle GetDlgItem(WindowHandle dialog, int32_t id);
// False when the dialog or control does not exist; nothing is drawn then.
bool SetDlgItemText(WindowHandle dialog, int32_t id, const char* text);
// Copies at most size − 1 bytes and a NUL; returns the bytes copied (0 when there is no control).
uint32_t GetDlgItemText(WindowHandle dialog, int32_t id, char* buffer, int32_t size);
bool ShowDlgItem(WindowHandle dialog, int32_t id, bool show);
// Keyboard focus to the (edit) control; `selectAll` selects its whole text.
bool FocusDlgItem(WindowHandle dialog, int32_t id, bool selectAll);
// Hides the dialog for good; the window and its controls stay and can still be written.
bool EndDialog(WindowHandle dialog, intptr_t result);
bool IsDialogVisible(WindowHandle dialog);
// Stands in for InvalidateRect of the whole dialog: it is drawn again (a control's colour
// answer changed, say).
bool InvalidateRect(WindowHandle dialog);

struct ScreenRect {
    int32_t left, top, right, bottom;
};
// The window's client area in desktop pixels (window managers draw frames outside it).
bool GetWindowRect(WindowHandle window, ScreenRect* rect);
// The widths of the frame a window manager draws around the window's client area (all 0
// where none is drawn or the manager does not say); false when the window is not known.
bool GetWindowFrame(WindowHandle window, ScreenRect* widths);
// Moves a window (the main window too) so that its frame's top left lies at (x, y).
bool MoveWindowFrame(WindowHandle window, int32_t x, int32_t y);
// Puts the dialog above the windows it overlaps, leaving the input focus where it is.
bool RaiseDialog(WindowHandle dialog);
// Moves and sizes a dialog's client area and shows the dialog.
bool MoveWindow(WindowHandle dialog, int32_t x, int32_t y, int32_t width, int32_t height);
// Shows the dialog without taking the input focus from the main window.
bool ShowDialog(WindowHandle dialog);

// A solid brush (colour 0x00BBGGRR) to answer WM_CTLCOLORSTATIC with.
BrushHandle CreateSolidBrush(uint32_t colour);
bool DeleteObject(BrushHandle brush);

// For tests and tools: a control's area in client pixels, and the frames a dialog drew so far.
bool GetDlgItemRect(WindowHandle dialog, int32_t id, ScreenRect* rect);
uint64_t GetDialogFrameCount(WindowHandle dialog);
// The dialog's last drawn frame as 0x00RRGGBB pixels (width × height, top row first).
bool ReadDialogPixels(WindowHandle dialog, std::vector<uint32_t>* pixels, int32_t* width, int32_t* height);

}  // namespace platform
