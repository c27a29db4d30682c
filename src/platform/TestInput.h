// Test hooks: input as a player would give it, queued through the same path as real input.
// The end-to-end driver uses these; the game never calls them.
#pragma once
#include <cstdint>

#include "platform/Window.h"

namespace platform {

enum MouseButton { MOUSE_LEFT = 1, MOUSE_MIDDLE = 2, MOUSE_RIGHT = 3 };

void InjectMouseMove(WindowHandle window, int x, int y, bool leftHeld);
void InjectMouseButton(WindowHandle window, int x, int y, MouseButton button, bool pressed);
// `notches` > 0 turns the wheel forward.
void InjectWheel(WindowHandle window, int notches);
// `virtualKey` in the game's key numbers; `alt` holds Alt down during the press.
void InjectKey(WindowHandle window, uint32_t virtualKey, bool pressed, bool alt = false);
// The same with the key as the keyboard sends it: an SDL keycode (SDLK_… number), so that a
// test does not go through the key table it means to check.
void InjectSdlKey(WindowHandle window, int32_t sdlKey, bool pressed, bool alt = false);
// The close box of the window's caption.
void InjectClose(WindowHandle window);

}  // namespace platform
