// Blits, dissolve, image arithmetic and level blends of the 32-bit surface.
#include <algorithm>
#include <cstddef>
#include <cstring>

#include "engine/DissolveCells.h"
#include "engine/PixelKernels.h"
#include "engine/PixelMath.h"
#include "engine/Surface.h"

using namespace pixel;

namespace {

// Copies on a checkerboard: row i of the area starts at offset (x + i) mod 2, x being the
// clipped destination column of the area's first pixel.
template <typename Copy>
void EachAlternate(const PixelArea& a, int32_t destX, Copy copy) {
    for (int32_t j = 0; j < a.height; ++j) {
        uint32_t* d = a.dest + static_cast<ptrdiff_t>(j) * a.destPitch;
        const uint32_t* s = a.source + static_cast<ptrdiff_t>(j) * a.sourcePitch;
        // The columns written have the parity of j whatever destX is. With destX = 3, row 0 starts
        // at offset 1, column 4, and row 1 at offset 0, column 3. Using the clipped column keeps
        // the pattern in place when the left edge is cut off.
        for (int32_t i = (destX + j) & 1; i < a.width; i += 2) copy(d[i], s[i]);
    }
}

}  // namespace

int Surface32::Blit(int32_t x, int32_t y, Surface* source, const Rect* sourceRect) {
    PixelArea a;
    int status = BeginBlitArea(x, y, source, sourceRect, &a);
    if (status != -1) return status;
    // memmove: a surface may be blitted onto itself.
    for (int32_t j = 0; j < a.height; ++j) {
        // The pitches count pixels while memmove counts bytes, so only the width is multiplied by
        // 4.
        std::memmove(a.dest + static_cast<ptrdiff_t>(j) * a.destPitch, a.source + static_cast<ptrdiff_t>(j) * a.sourcePitch,
                     static_cast<size_t>(a.width) * 4);
    }
    return EndArea(source, nullptr);
}

int Surface32::BlitKey(int32_t x, int32_t y, Surface* source, const Rect* sourceRect, uint32_t key) {
    PixelArea a;
    int status = BeginBlitArea(x, y, source, sourceRect, &a);
    if (status != -1) return status;
    // The key arrives as a colour and is converted once, so that it can be compared with raw
    // source pixels.
    const uint32_t k = ColourToPixel(key);
    for (int32_t j = 0; j < a.height; ++j) {
        KeyRow(a.dest + static_cast<ptrdiff_t>(j) * a.destPitch, a.source + static_cast<ptrdiff_t>(j) * a.sourcePitch,
               a.width, k);
    }
    return EndArea(source, nullptr);
}

int Surface32::BlitKeyAlternate(int32_t x, int32_t y, Surface* source, const Rect* sourceRect, uint32_t key) {
    PixelArea a;
    int status = BeginBlitArea(x, y, source, sourceRect, &a);
    if (status != -1) return status;
    const uint32_t k = ColourToPixel(key);
    EachAlternate(a, a.column, [k](uint32_t& d, uint32_t s) {
        // All 32 bits are compared, so a source pixel that differs from k in the top byte alone is
        // still copied.
        if (s != k) d = s;
    });
    return EndArea(source, nullptr);
}

int Surface32::BlitKeyLevel(int32_t x, int32_t y, Surface* source, const Rect* sourceRect, uint32_t key,
                            uint32_t levels) {
    PixelArea a;
    int status = BeginBlitArea(x, y, source, sourceRect, &a);
    if (status != -1) return status;
    const uint32_t k = ColourToPixel(key);
    // The levels are split into channels once for the whole area, not for each pixel.
    const Levels level = LevelsOf(levels);
    EachPair(a, [&](uint32_t& d, uint32_t s) {
        if (s != k) d = BlendPixel(d, s, level);
    });
    return EndArea(source, nullptr);
}

int Surface32::BlitAlternate(int32_t x, int32_t y, Surface* source, const Rect* sourceRect) {
    PixelArea a;
    int status = BeginBlitArea(x, y, source, sourceRect, &a);
    if (status != -1) return status;
    EachAlternate(a, a.column, [](uint32_t& d, uint32_t s) { d = s; });
    return EndArea(source, nullptr);
}

int Surface32::DissolveStep(int32_t x, int32_t y, Surface* source, const Rect* sourceRect, int32_t step) {
    // The step is checked before the area is opened, so this return owes no EndArea.
    if (step < 0 || step > 15) return kStatusBadArgument;
    PixelArea a;
    int status = BeginBlitArea(x, y, source, sourceRect, &a);
    if (status != -1) return status;
    CopyDissolveCells(a, step);
    return EndArea(source, nullptr);
}

int Surface32::AddImage(int32_t x, int32_t y, Surface* source, const Rect* sourceRect) {
    PixelArea a;
    int status = BeginBlitArea(x, y, source, sourceRect, &a);
    if (status != -1) return status;
    EachPair(a, [](uint32_t& d, uint32_t s) {
        // The channels are added as 32-bit values, so the sum cannot wrap before it is limited:
        // 200 + 100 = 300 becomes 255.
        d = PerChannel(d, s, [](uint32_t v, uint32_t w) { return std::min(v + w, 255u); });
    });
    return EndArea(source, nullptr);
}

int Surface32::SubImage(int32_t x, int32_t y, Surface* source, const Rect* sourceRect) {
    PixelArea a;
    int status = BeginBlitArea(x, y, source, sourceRect, &a);
    if (status != -1) return status;
    EachPair(a, [](uint32_t& d, uint32_t s) {
        // The comparison comes first because the values are unsigned: 50 − 80 would wrap to a huge
        // number instead of stopping at 0.
        d = PerChannel(d, s, [](uint32_t v, uint32_t w) { return v > w ? v - w : 0u; });
    });
    return EndArea(source, nullptr);
}

int Surface32::MultiplyImage(int32_t x, int32_t y, Surface* source, const Rect* sourceRect) {
    PixelArea a;
    int status = BeginBlitArea(x, y, source, sourceRect, &a);
    if (status != -1) return status;
    EachPair(a, [](uint32_t& d, uint32_t s) {
        // The shift divides by 256, not 255, so a white source still darkens a little: 255 × 255
        // >> 8 is 254.
        d = PerChannel(d, s, [](uint32_t v, uint32_t w) { return (v * w) >> 8; });
    });
    return EndArea(source, nullptr);
}

int Surface32::BlendLevel(int32_t x, int32_t y, Surface* source, const Rect* sourceRect, int32_t level) {
    // The low byte of the level is repeated in three bytes, so 0x80 becomes 0x808080 and all
    // channels get the same weight. Higher bits are dropped: 256 acts as 0 and -1 as 255.
    return BlendColorLevel(x, y, source, sourceRect, (static_cast<uint32_t>(level) & 0xFF) * 0x010101u);
}

int Surface32::BlendColorLevel(int32_t x, int32_t y, Surface* source, const Rect* sourceRect, uint32_t levels) {
    PixelArea a;
    int status = BeginBlitArea(x, y, source, sourceRect, &a);
    if (status != -1) return status;
    const Levels level = LevelsOf(levels);
    for (int32_t j = 0; j < a.height; ++j) {
        BlendRow(a.dest + static_cast<ptrdiff_t>(j) * a.destPitch, a.source + static_cast<ptrdiff_t>(j) * a.sourcePitch,
                 a.width, level);
    }
    return EndArea(source, nullptr);
}

int Surface32::BlendLevelRows(int32_t x, int32_t y, Surface* source, const Rect* sourceRect, int32_t level,
                              int32_t top, int32_t bottom) {
    PixelArea a;
    int status = BeginBlitArea(x, y, source, sourceRect, &a);
    if (status != -1) return status;
    const Levels levels = LevelsOf((static_cast<uint32_t>(level) & 0xFF) * 0x010101u);
    // top and bottom are on the same scale as a.row, so subtracting it makes them row numbers
    // within the clipped area. With a.row = 10, a height of 20, top = 15 and bottom = 40, rows 5
    // to 19 are blended. The bottom row is exclusive, and a range that misses the area leaves the
    // loop empty while EndArea still runs.
    const int32_t first = std::max(0, top - a.row);
    const int32_t last = std::min(a.height, bottom - a.row);
    for (int32_t j = first; j < last; ++j) {
        BlendRow(a.dest + static_cast<ptrdiff_t>(j) * a.destPitch, a.source + static_cast<ptrdiff_t>(j) * a.sourcePitch,
                 a.width, levels);
    }
    return EndArea(source, nullptr);
}

int Surface32::BlendHalf(int32_t x, int32_t y, Surface* source, const Rect* sourceRect) {
    // This is level 127 in each channel.
    return BlendColorLevel(x, y, source, sourceRect, 0x7F7F7Fu);
}
