// A 32-bit display device without a window, as the factory of surfaces in tests.
#pragma once
#include "engine/DisplayDevice.h"

class TestDisplay {
public:
    TestDisplay() {
        DisplayDesc desc{kDisplayDescSize, 0, 0, 8, 8, 32, nullptr};
        device.Init(&desc);
    }
    // A heap surface of width × height (or without pixels for 0).
    PixelSurface* Surface(int width = 0, int height = 0) {
        PixelSurface* surface = device.CreateDrawingSurface(0);
        if (surface != nullptr && width > 0) surface->Create(width, height);
        return surface;
    }
    uint32_t Pixel(PixelSurface* surface, int x, int y) {
        auto* pixels = static_cast<uint32_t*>(surface->Lock());
        return pixels[static_cast<size_t>(y) * surface->Pitch() + x];
    }
    void SetPixel(PixelSurface* surface, int x, int y, uint32_t value) {
        auto* pixels = static_cast<uint32_t*>(surface->Lock());
        pixels[static_cast<size_t>(y) * surface->Pitch() + x] = value;
    }

    Display32 device;
};
