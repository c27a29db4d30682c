// Helpers shared by the transition player's handlers.
#pragma once
#include <cstdint>

class PixelSurface;

// The settings byte that governs transitions (0 all, 1 simplified, 2 cuts).
int EffectModeSetting();

// Loads a rule picture by name into the surface; 1 on success, 0 after the loader's message.
int LoadRuleImage(PixelSurface* surface, const char* name);

// Shows the out-of-memory box and ends the program.
[[noreturn]] void FatalNoMemory();

// Soft blend of one pixel: weight 0 gives the new picture, 255 nearly the old one; top byte 0.
inline uint32_t SoftBlend(uint32_t oldPixel, uint32_t newPixel, uint32_t weight) {
    uint32_t rest = 255 - weight;
    uint32_t redBlue = ((oldPixel & 0xFF00FFu) * weight + (newPixel & 0xFF00FFu) * rest) >> 8;
    uint32_t green = ((oldPixel & 0xFF00u) * weight + (newPixel & 0xFF00u) * rest) >> 8;
    return (redBlue & 0xFF00FFu) | (green & 0xFF00u);
}
