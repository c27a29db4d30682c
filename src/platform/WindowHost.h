// Windows whose contents another platform service draws (the debug dialogs): they share the
// main window's message queue, so the main loop pumps them, and their SDL events reach their
// host first, routed by window id. Internal to the platform layer.
#pragma once
#include <SDL.h>

#include "platform/SdlWindow.h"
#include "platform/Window.h"

namespace platform {

class WindowHost {
public:
    virtual ~WindowHost() = default;
    // An SDL event of the hosted window, before it is turned into a message. True: translate it
    // for the window's procedure as usual; false: the host used it up.
    virtual bool OnEvent(const SDL_Event& event) = 0;
    // The message wait is about to sleep: draw what changed since the last frame.
    virtual void OnIdle() = 0;
    // The window is being destroyed; its SDL window still exists.
    virtual void OnDestroy() = 0;
};

// Registers an SDL window made by the host as a window of the program (owned from now on by
// the window service, which destroys it); its messages go to `proc`.
WindowHandle CreateHostedWindow(SDL_Window* window, int width, int height, WindowProc proc, WindowHost* host);

}  // namespace platform
