// Small surfaces for the pixel-operation tests: made through a device of their own, filled
// with given pixels, read back one pixel at a time.
#pragma once
#include <cstdint>
#include <initializer_list>

#include "engine/DisplayDevice.h"

class PixelTestBench {
public:
    // A heap drawing surface of w × h, every pixel `value` (surface order 0x00RRGGBB).
    PixelSurface* Make(int32_t w, int32_t h, uint32_t value = 0) {
        PixelSurface* s = device_.CreateDrawingSurface(0);
        if (s == nullptr || s->Create(w, h) != kStatusOk) return nullptr;
        auto* p = static_cast<uint32_t*>(s->Lock());
        for (int32_t i = 0; i < s->Pitch() * h; ++i) p[i] = value;
        s->Unlock();
        return s;
    }
    // One row after another, `w` pixels each.
    PixelSurface* MakeRows(int32_t w, int32_t h, std::initializer_list<uint32_t> values) {
        PixelSurface* s = Make(w, h);
        int32_t i = 0;
        for (uint32_t v : values) {
            Set(s, i % w, i / w, v);
            ++i;
        }
        return s;
    }
    static uint32_t Get(Surface* s, int32_t x, int32_t y) {
        auto* p = static_cast<uint32_t*>(s->Lock());
        uint32_t v = p[y * s->Pitch() + x];
        s->Unlock();
        return v;
    }
    static void Set(Surface* s, int32_t x, int32_t y, uint32_t v) {
        auto* p = static_cast<uint32_t*>(s->Lock());
        p[y * s->Pitch() + x] = v;
        s->Unlock();
    }
    // Number of pixels of `s` that differ from `value`.
    static int32_t CountNot(Surface* s, uint32_t value) {
        int32_t n = 0;
        for (int32_t y = 0; y < s->Height(); ++y)
            for (int32_t x = 0; x < s->Width(); ++x) n += Get(s, x, y) != value;
        return n;
    }
    Display32& Device() { return device_; }

private:
    Display32 device_;
};
