// Internal to the platform layer: SDL keycodes to and from the game's virtual-key numbers.
#pragma once
#include <SDL.h>

#include <cstdint>

namespace platform {

// 0 for keys the game has no number for.
uint32_t VirtualKeyFromSdl(SDL_Keycode key);
// SDLK_UNKNOWN for numbers without a key.
SDL_Keycode SdlKeyFromVirtual(uint32_t virtualKey);

}  // namespace platform
