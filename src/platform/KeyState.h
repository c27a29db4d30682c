// Which keys are held down (stands in for GetKeyState). The state follows the presses and
// releases that the window messages carry, so a held key reads as down whether or not the
// window system repeats it.
#pragma once
#include <cstdint>

namespace platform {

// True while the key (the game's virtual-key number) is down.
bool IsKeyDown(uint32_t virtualKey);
// Kept by the message translation; a lost focus or the end of the video lets every key go.
void NoteKeyState(uint32_t virtualKey, bool down);
void ReleaseAllKeys();

}  // namespace platform
