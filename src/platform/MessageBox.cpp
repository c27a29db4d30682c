#include "platform/MessageBox.h"

#include <SDL.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "platform/Text.h"

namespace platform {

namespace {
MessageBoxHook g_hook;

int DefaultButton(uint32_t type) {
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

int MessageBox(WindowHandle, const char* text, const char* caption, uint32_t type) {
    if (g_hook) return g_hook(text ? text : "", caption ? caption : "", type);
    std::string utf8Text = Cp932ToUtf8(text ? text : "");
    std::string utf8Caption = Cp932ToUtf8(caption ? caption : "");
    if (!HaveRealDisplay()) {
        std::fprintf(stderr, "[%s] %s\n", utf8Caption.c_str(), utf8Text.c_str());
        return DefaultButton(type);
    }

    SDL_MessageBoxButtonData okButtons[] = {
        {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT | SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, IDOK, "OK"}};
    bool secondDefault = (type & MB_DEFBUTTON2) != 0;
    SDL_MessageBoxButtonData yesNoButtons[] = {
        {static_cast<Uint32>(secondDefault ? 0 : SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT), IDYES, u8"はい"},
        {static_cast<Uint32>(SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT |
                             (secondDefault ? SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT : 0)),
         IDNO, u8"いいえ"}};
    bool yesNo = (type & 0xF) == MB_YESNO;
    uint32_t icon = type & 0xF0;
    SDL_MessageBoxData data;
    SDL_zero(data);
    data.flags = icon == MB_ICONERROR ? SDL_MESSAGEBOX_ERROR
                 : (icon == MB_ICONEXCLAMATION) ? SDL_MESSAGEBOX_WARNING
                                                : SDL_MESSAGEBOX_INFORMATION;
    data.title = utf8Caption.c_str();
    data.message = utf8Text.c_str();
    data.numbuttons = yesNo ? 2 : 1;
    data.buttons = yesNo ? yesNoButtons : okButtons;
    int pressed = 0;
    if (SDL_ShowMessageBox(&data, &pressed) != 0 || pressed <= 0) {
        std::fprintf(stderr, "[%s] %s\n", utf8Caption.c_str(), utf8Text.c_str());
        return DefaultButton(type);
    }
    return pressed;
}

}  // namespace platform
