#include "platform/KeyMap.h"

#include <SDL.h>

#include "platform/Keys.h"

namespace platform {
namespace {

struct KeyPair {
    SDL_Keycode sdl;
    uint32_t vk;
};

// Keys other than letters, digits and F1…F12, which follow from their codes.
constexpr KeyPair kKeys[] = {
    {SDLK_BACKSPACE, VK_BACK},   {SDLK_TAB, VK_TAB},         {SDLK_RETURN, VK_RETURN},
    {SDLK_KP_ENTER, VK_RETURN},  {SDLK_LSHIFT, VK_SHIFT},    {SDLK_RSHIFT, VK_SHIFT},
    {SDLK_LCTRL, VK_CONTROL},    {SDLK_RCTRL, VK_CONTROL},   {SDLK_LALT, VK_MENU},
    {SDLK_RALT, VK_MENU},        {SDLK_PAUSE, VK_PAUSE},     {SDLK_ESCAPE, VK_ESCAPE},
    {SDLK_SPACE, VK_SPACE},      {SDLK_PAGEUP, VK_PRIOR},    {SDLK_PAGEDOWN, VK_NEXT},
    {SDLK_END, VK_END},          {SDLK_HOME, VK_HOME},       {SDLK_LEFT, VK_LEFT},
    {SDLK_UP, VK_UP},            {SDLK_RIGHT, VK_RIGHT},     {SDLK_DOWN, VK_DOWN},
    {SDLK_INSERT, VK_INSERT},    {SDLK_DELETE, VK_DELETE},   {SDLK_KP_0, VK_NUMPAD0},
    {SDLK_KP_1, VK_NUMPAD0 + 1}, {SDLK_KP_2, VK_NUMPAD0 + 2}, {SDLK_KP_3, VK_NUMPAD0 + 3},
    {SDLK_KP_4, VK_NUMPAD0 + 4}, {SDLK_KP_5, VK_NUMPAD0 + 5}, {SDLK_KP_6, VK_NUMPAD0 + 6},
    {SDLK_KP_7, VK_NUMPAD0 + 7}, {SDLK_KP_8, VK_NUMPAD0 + 8}, {SDLK_KP_9, VK_NUMPAD0 + 9},
};

// Position is meaning here: index i pairs with VK_F1 + i in both directions, so the order must not
// change.
constexpr SDL_Keycode kFunctionKeys[] = {SDLK_F1, SDLK_F2, SDLK_F3, SDLK_F4,  SDLK_F5,  SDLK_F6,
                                         SDLK_F7, SDLK_F8, SDLK_F9, SDLK_F10, SDLK_F11, SDLK_F12};

}  // namespace

uint32_t VirtualKeyFromSdl(int32_t key) {
    if (key >= SDLK_a && key <= SDLK_z) return static_cast<uint32_t>('A' + (key - SDLK_a));
    if (key >= SDLK_0 && key <= SDLK_9) return static_cast<uint32_t>('0' + (key - SDLK_0));
    for (int i = 0; i < 12; ++i) {
        if (kFunctionKeys[i] == key) return VK_F1 + static_cast<uint32_t>(i);
    }
    for (const KeyPair& pair : kKeys) {
        if (pair.sdl == key) return pair.vk;
    }
    return 0;
}

int32_t SdlKeyFromVirtual(uint32_t vk) {
    if (vk >= 'A' && vk <= 'Z') return static_cast<SDL_Keycode>(SDLK_a + (vk - 'A'));
    if (vk >= '0' && vk <= '9') return static_cast<SDL_Keycode>(SDLK_0 + (vk - '0'));
    if (vk >= VK_F1 && vk <= VK_F12) return kFunctionKeys[vk - VK_F1];
    for (const KeyPair& pair : kKeys) {
        if (pair.vk == vk) return pair.sdl;
    }
    return SDLK_UNKNOWN;
}

}  // namespace platform
