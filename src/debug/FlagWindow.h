// The debug flag window (launch modes 1 and 6).
#pragma once
#include "platform/Window.h"

class FlagWindow {
public:
    virtual ~FlagWindow() = default;
    void Init(platform::WindowHandle dialog) { window = dialog; }
    void RefreshAll() {}
    void Release() { window = nullptr; }
    platform::WindowHandle window = nullptr;
};
