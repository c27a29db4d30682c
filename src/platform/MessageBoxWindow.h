// The message box the platform draws itself: a small modal window with the caption, the text
// wrapped to the box and its buttons, all drawn with the game's own font service, so Japanese
// text shows in a Japanese face whatever the window system's own dialogs can do.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/Window.h"

namespace platform {

struct BoxRect {
    int x, y, width, height;
    bool Contains(int px, int py) const { return px >= x && px < x + width && py >= y && py < y + height; }
};

struct BoxButton {
    int result;         // IDOK, IDYES or IDNO
    const char* label;  // code page 932
    BoxRect rect;
};

// Where everything goes, for a text already measured by `measure` (pixel width of a piece of
// code page 932 text).
struct MessageBoxLayout {
    int width = 0;
    int height = 0;
    BoxRect caption;
    std::vector<std::string> lines;  // the text wrapped to the box, code page 932
    int firstLineY = 0;
    int lineHeight = 0;
    std::vector<BoxButton> buttons;
    int focused = 0;  // the default button
    int cancel = 0;   // the button Esc and the close box answer with
};

using TextMeasure = int (*)(const char* text, int length, void* user);

// Text lines break at CR LF or LF and wrap at `textWidth` pixels, at a blank where the line
// has one, else between two characters; the box is at most 480 pixels wide.
MessageBoxLayout LayOutMessageBox(const char* text, uint32_t type, TextMeasure measure, void* user, int lineHeight);

// What a key does in the box: true with *answer set when it closes the box (Enter and Space
// press the focused button, Esc the cancel button); Left, Right and Tab move the focus.
enum class BoxKey { kEnter, kEscape, kLeft, kRight, kTab, kOther };
bool MessageBoxKey(MessageBoxLayout* layout, BoxKey key, int* answer);

// Shows the box over `owner` (null: the program's main window) and waits for the answer.
// False when no window could be made; the caller then falls back.
bool RunMessageBoxWindow(WindowHandle owner, const char* text, const char* caption, uint32_t type, int* answer);

}  // namespace platform
