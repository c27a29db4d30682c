// The state behind a device context handle, shared by the bitmap and the text services of the
// platform layer. Game code never sees it.
#pragma once
#include <cstdint>

#include "platform/Graphics.h"

namespace platform {

struct DeviceContextRecord {
    bool windowDC;
    WindowHandle window;  // window DCs only; null = the screen
    BitmapHandle selected;
    FontHandle font = nullptr;  // null: the stock font
    uint32_t textColour = 0x00000000;
    uint32_t backgroundColour = 0x00FFFFFF;
    int backgroundMode = OPAQUE;
    uint32_t textAlign = TA_LEFT | TA_TOP;
};

// Drops the DC's hold on its selected font (the DC is being deleted).
void ReleaseSelectedFont(DeviceContextRecord* dc);

}  // namespace platform
