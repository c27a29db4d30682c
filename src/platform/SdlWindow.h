// Inside the platform only: the SDL window behind a handle, for the platform's own dialogs.
#pragma once
#include "platform/Window.h"

struct SDL_Window;

namespace platform {

// The window's SDL window; for a null handle the first window still open; null for none.
SDL_Window* SdlWindowOf(WindowHandle window);

}  // namespace platform
