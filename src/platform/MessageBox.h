// Message boxes (stands in for MessageBoxA).
#pragma once
#include <cstdint>
#include <functional>

#include "platform/Window.h"

namespace platform {

enum MessageBoxType : uint32_t {
    MB_OK = 0x0,
    MB_YESNO = 0x4,
    MB_ICONERROR = 0x10,
    MB_ICONQUESTION = 0x20,
    MB_ICONEXCLAMATION = 0x30,
    MB_ICONINFORMATION = 0x40,
    MB_DEFBUTTON2 = 0x100,
};

enum MessageBoxResult : int { IDOK = 1, IDYES = 6, IDNO = 7 };

// Shows `text` with `caption` (both code page 932) in a small modal box of the platform's own
// (platform/MessageBoxWindow.h) and waits for the answer. Owner may be null. Without a real
// display (no video, SDL's dummy or offscreen driver) the caption and text are written to
// standard error and the default button is returned at once: OK, or for yes/no the first
// button unless MB_DEFBUTTON2 is given.
int MessageBox(WindowHandle owner, const char* text, const char* caption, uint32_t type);

// Test hook: when set, every message box goes to the hook instead and returns its answer.
using MessageBoxHook = std::function<int(const char* text, const char* caption, uint32_t type)>;
void SetMessageBoxHook(MessageBoxHook hook);

}  // namespace platform
