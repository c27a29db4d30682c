// Internal to the platform layer: SDL keycodes to and from the game's virtual-key numbers.
#pragma once
#include <cstdint>

namespace platform {

// Keys are SDL_Keycode numbers (SDLK_…), kept as plain integers so that the key table's tests
// can check them against literal codes. 0 for keys the game has no number for.
uint32_t VirtualKeyFromSdl(int32_t key);
// 0 (SDLK_UNKNOWN) for numbers without a key.
int32_t SdlKeyFromVirtual(uint32_t virtualKey);

}  // namespace platform
