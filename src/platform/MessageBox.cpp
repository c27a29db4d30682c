/*
 * Answers a message box from the first source that can: the hook, then on a real display the drawn
 * box, else the default button with the text on standard error. The hook and the drawn box get the
 * code page 932 bytes; the UTF-8 copies serve only the standard error lines.
 */
#include "platform/MessageBox.h"

#include <SDL.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "platform/MessageBoxWindow.h"
#include "platform/Text.h"

namespace platform {

namespace {
MessageBoxHook g_hook;

int DefaultButton(uint32_t type) {
    // The low four bits hold the button set, so icon bits do not disturb the test: 0x24 gives
    // IDYES, 0x124 gives IDNO.
    if ((type & 0xF) == MB_YESNO) return (type & MB_DEFBUTTON2) ? IDNO : IDYES;
    return IDOK;
}

bool HaveRealDisplay() {
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0) return false;
    const char* driver = SDL_GetCurrentVideoDriver();
    if (driver == nullptr) return false;
    return std::strcmp(driver, "dummy") != 0 && std::strcmp(driver, "offscreen") != 0;
}
}  // namespace

void SetMessageBoxHook(MessageBoxHook hook) { g_hook = std::move(hook); }

int MessageBox(WindowHandle owner, const char* text, const char* caption, uint32_t type) {
    if (g_hook) return g_hook(text ? text : "", caption ? caption : "", type);
    std::string utf8Text = Cp932ToUtf8(text ? text : "");
    std::string utf8Caption = Cp932ToUtf8(caption ? caption : "");
    if (!HaveRealDisplay()) {
        std::fprintf(stderr, "[%s] %s\n", utf8Caption.c_str(), utf8Text.c_str());
        return DefaultButton(type);
    }

    int answer = DefaultButton(type);
    if (!RunMessageBoxWindow(owner, text, caption, type, &answer)) {
        std::fprintf(stderr, "[%s] %s\n", utf8Caption.c_str(), utf8Text.c_str());
        return DefaultButton(type);
    }
    return answer;
}

}  // namespace platform
