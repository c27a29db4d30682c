// The choice window.
#pragma once
#include <cstdint>

class PixelSurface;

class SelectWindow {
public:
    virtual ~SelectWindow() = default;
    void Close() { open = false; }
    // The choices' hot zones (12 to 17).
    void RegisterZones() {}
    // Draws the window with one choice highlighted (−1 none).
    void DrawHover(PixelSurface*, int32_t) {}
    bool open = false;
};
