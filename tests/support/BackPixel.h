// The game's back surface read back by tests.
#pragma once
#include <cstddef>
#include <cstdint>

#include "app/Application.h"
#include "app/Globals.h"
#include "engine/Surface.h"

// The back surface's pixel at (x, y), in surface order.
inline uint32_t BackPixel(int x, int y) {
    auto* pixels = static_cast<const uint32_t*>(g_app.backSurface->Lock());
    return pixels[static_cast<size_t>(y) * g_app.backSurface->Pitch() + x];
}
