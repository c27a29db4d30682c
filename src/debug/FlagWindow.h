// The debug flag window (launch modes 1 and 6).
#pragma once
#include <cstdint>

#include "platform/Window.h"

class FlagWindow {
public:
    virtual ~FlagWindow() = default;
    void Init(platform::WindowHandle dialog) { window = dialog; }
    void RefreshAll() {}
    void RefreshLocal() {}
    void RefreshGlobal() {}
    // A flag changed by the script (kind byte and number); the pages come with the window.
    void OnFlagChanged(uint8_t, int32_t) {}
    // The sound fields: 0 the music track, 1 to 12 the ambient slots; " " when stopped.
    void SetSoundText(int32_t, const char*) {}
    void Release() { window = nullptr; }
    platform::WindowHandle window = nullptr;
};
