// Pictures a window composes over its client area at every present, above the pixels presented
// to it, as child windows cover their parent: the presented pixels themselves are never changed
// by them. The movie graphs show their video this way. Main thread only.
#pragma once
#include <cstdint>

#include "platform/Window.h"

namespace platform {

class WindowOverlay {
public:
    virtual ~WindowOverlay() = default;
    // Asked at each present: the overlay's picture when it changed since the last call
    // (0xAARRGGBB, the alpha byte not looked at, `*pitch` pixels a row, the size given to
    // AttachOverlay), else null. A new picture makes the present a change even when the
    // presented pixels did not change.
    virtual const uint32_t* TakeNewPicture(int* pitch) = 0;
};

// Shows `overlay` in (x, y, width, height) of the client area (already clipped to it) from the
// next present on, above the overlays attached before. Attaching it again moves it. False when
// the window is gone, the rectangle is empty or its texture cannot be made.
bool AttachOverlay(WindowHandle window, WindowOverlay* overlay, int x, int y, int width, int height);
// Takes the overlay away; from the next present the window shows what lies under it. Safe for
// an overlay that is not attached.
void DetachOverlay(WindowHandle window, WindowOverlay* overlay);

// Test hook: the client area as the player sees it now (the last presented pixels with the
// overlays over them), 0x00RRGGBB, `pitch` pixels a row. False when the window is gone.
bool ReadShownPixels(WindowHandle window, uint32_t* out, int pitch);

}  // namespace platform
