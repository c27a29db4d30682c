// The keyboard's SDL keycodes against the game's virtual-key numbers, both written out as
// literal codes: a table checked against itself would let any swapped pair through.
#include "platform/KeyMap.h"

#include <gtest/gtest.h>

#include <cstdint>

using platform::SdlKeyFromVirtual;
using platform::VirtualKeyFromSdl;

namespace {

struct KeyCase {
    const char* name;
    int32_t sdl;      // SDLK_… number
    uint32_t vk;      // Windows virtual-key number
    bool backAgain;   // the key the driver of a virtual key presses (the left one of a pair)
};

const KeyCase kNamedKeys[] = {
    {"Backspace", 0x08, 0x08, true},        {"Tab", 0x09, 0x09, true},
    {"Return", 0x0D, 0x0D, true},           {"keypad Enter", 0x40000058, 0x0D, false},
    {"left Shift", 0x400000E1, 0x10, true}, {"right Shift", 0x400000E5, 0x10, false},
    {"left Ctrl", 0x400000E0, 0x11, true},  {"right Ctrl", 0x400000E4, 0x11, false},
    {"left Alt", 0x400000E2, 0x12, true},   {"right Alt", 0x400000E6, 0x12, false},
    {"Pause", 0x40000048, 0x13, true},      {"Escape", 0x1B, 0x1B, true},
    {"Space", 0x20, 0x20, true},            {"Page Up", 0x4000004B, 0x21, true},
    {"Page Down", 0x4000004E, 0x22, true},  {"End", 0x4000004D, 0x23, true},
    {"Home", 0x4000004A, 0x24, true},       {"Left", 0x40000050, 0x25, true},
    {"Up", 0x40000052, 0x26, true},         {"Right", 0x4000004F, 0x27, true},
    {"Down", 0x40000051, 0x28, true},       {"Insert", 0x40000049, 0x2D, true},
    {"Delete", 0x7F, 0x2E, true},           {"keypad 0", 0x40000062, 0x60, true},
    {"keypad 1", 0x40000059, 0x61, true},   {"keypad 2", 0x4000005A, 0x62, true},
    {"keypad 3", 0x4000005B, 0x63, true},   {"keypad 4", 0x4000005C, 0x64, true},
    {"keypad 5", 0x4000005D, 0x65, true},   {"keypad 6", 0x4000005E, 0x66, true},
    {"keypad 7", 0x4000005F, 0x67, true},   {"keypad 8", 0x40000060, 0x68, true},
    {"keypad 9", 0x40000061, 0x69, true},   {"F1", 0x4000003A, 0x70, true},
    {"F2", 0x4000003B, 0x71, true},         {"F3", 0x4000003C, 0x72, true},
    {"F4", 0x4000003D, 0x73, true},         {"F5", 0x4000003E, 0x74, true},
    {"F6", 0x4000003F, 0x75, true},         {"F7", 0x40000040, 0x76, true},
    {"F8", 0x40000041, 0x77, true},         {"F9", 0x40000042, 0x78, true},
    {"F10", 0x40000043, 0x79, true},        {"F11", 0x40000044, 0x7A, true},
    {"F12", 0x40000045, 0x7B, true},
};

}  // namespace

TEST(KeyMap, NamedKeysGiveTheirVirtualKeysAndBack) {
    for (const KeyCase& c : kNamedKeys) {
        EXPECT_EQ(VirtualKeyFromSdl(c.sdl), c.vk) << c.name;
        if (c.backAgain) {
            EXPECT_EQ(SdlKeyFromVirtual(c.vk), c.sdl) << c.name;
        }
    }
}

TEST(KeyMap, LettersAndDigitsGiveTheirUpperCaseAndDigitCodes) {
    const struct {
        int32_t sdl;
        uint32_t vk;
    } cases[] = {{0x61, 0x41}, {0x62, 0x42}, {0x6D, 0x4D}, {0x73, 0x53}, {0x79, 0x59}, {0x7A, 0x5A},
                 {0x30, 0x30}, {0x31, 0x31}, {0x35, 0x35}, {0x39, 0x39}};
    for (const auto& c : cases) {
        EXPECT_EQ(VirtualKeyFromSdl(c.sdl), c.vk) << c.sdl;
        EXPECT_EQ(SdlKeyFromVirtual(c.vk), c.sdl) << c.vk;
    }
    for (int32_t i = 0; i < 26; ++i) {
        EXPECT_EQ(VirtualKeyFromSdl(0x61 + i), static_cast<uint32_t>(0x41 + i)) << i;
        EXPECT_EQ(SdlKeyFromVirtual(static_cast<uint32_t>(0x41 + i)), 0x61 + i) << i;
    }
    for (int32_t i = 0; i < 10; ++i) {
        EXPECT_EQ(VirtualKeyFromSdl(0x30 + i), static_cast<uint32_t>(0x30 + i)) << i;
        EXPECT_EQ(SdlKeyFromVirtual(static_cast<uint32_t>(0x30 + i)), 0x30 + i) << i;
    }
}

TEST(KeyMap, KeysWithoutANumberGiveNone) {
    // Keypad plus, F13, right GUI, an upper-case code (SDL has none) and key 0.
    for (int32_t sdl : {0x40000057, 0x40000068, 0x400000E7, 0x41, 0x5B, 0x60, 0x7B, 0}) {
        EXPECT_EQ(VirtualKeyFromSdl(sdl), 0u) << sdl;
    }
    // Lower-case letters are not virtual keys ('a' is keypad 1); F13, the Windows keys, 0.
    EXPECT_EQ(SdlKeyFromVirtual(0x61), 0x40000059);
    for (uint32_t vk : {0x7Cu, 0x5Bu, 0x2Fu, 0x0Cu, 0u, 0x6Au}) {
        EXPECT_EQ(SdlKeyFromVirtual(vk), 0) << vk;
    }
}
