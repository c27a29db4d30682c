/*
 * Keeps key states in one table of 256 bits; numbers of 256 and up read as released and are
 * ignored when noted.
 */
#include "platform/KeyState.h"

#include <bitset>

namespace platform {

namespace {
std::bitset<256> g_keysDown;
}  // namespace

bool IsKeyDown(uint32_t virtualKey) { return virtualKey < g_keysDown.size() && g_keysDown[virtualKey]; }

void NoteKeyState(uint32_t virtualKey, bool down) {
    if (virtualKey < g_keysDown.size()) g_keysDown[virtualKey] = down;
}

void ReleaseAllKeys() { g_keysDown.reset(); }

}  // namespace platform
