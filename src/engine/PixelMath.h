// Channel access for 0x00RRGGBB pixels and Windows 0x00BBGGRR colours, shared by the 32-bit
// pixel operations.
#pragma once
#include <cstddef>
#include <cstdint>

#include "engine/Surface.h"

namespace pixel {

inline uint32_t Red(uint32_t p) { return (p >> 16) & 0xFF; }
inline uint32_t Green(uint32_t p) { return (p >> 8) & 0xFF; }
inline uint32_t Blue(uint32_t p) { return p & 0xFF; }
inline uint32_t Pack(uint32_t r, uint32_t g, uint32_t b) { return (r << 16) | (g << 8) | b; }

// The accessors as one type, for code written once over either pixel size.
struct Channels {
    using Pixel = uint32_t;
    static uint32_t Red(Pixel p) { return pixel::Red(p); }
    static uint32_t Green(Pixel p) { return pixel::Green(p); }
    static uint32_t Blue(Pixel p) { return pixel::Blue(p); }
    static Pixel Pack(uint32_t r, uint32_t g, uint32_t b) { return pixel::Pack(r, g, b); }
};

// Level arguments are read in Windows order: the lowest byte weights red.
struct Levels {
    uint32_t red, green, blue;
};
inline Levels LevelsOf(uint32_t levels) { return {levels & 0xFF, (levels >> 8) & 0xFF, (levels >> 16) & 0xFF}; }

// (s × k + d × (255 − k)) >> 8 per channel, top byte 0.
inline uint32_t BlendPixel(uint32_t d, uint32_t s, const Levels& k) {
    return Pack((Red(s) * k.red + Red(d) * (255 - k.red)) >> 8,
                (Green(s) * k.green + Green(d) * (255 - k.green)) >> 8,
                (Blue(s) * k.blue + Blue(d) * (255 - k.blue)) >> 8);
}

// (d × (255 − m) + s × m) >> 8 per channel, top byte 0.
inline uint32_t MaskBlend(uint32_t d, uint32_t s, uint32_t m) {
    return Pack((Red(d) * (255 - Red(m)) + Red(s) * Red(m)) >> 8,
                (Green(d) * (255 - Green(m)) + Green(s) * Green(m)) >> 8,
                (Blue(d) * (255 - Blue(m)) + Blue(s) * Blue(m)) >> 8);
}

// v × k >> 8 per channel.
inline uint32_t MultiplyPixel(uint32_t v, uint32_t k) {
    return Pack((Red(v) * Red(k)) >> 8, (Green(v) * Green(k)) >> 8, (Blue(v) * Blue(k)) >> 8);
}

// v + ((255 − v) × k >> 8) per channel.
inline uint32_t ScreenPixel(uint32_t v, uint32_t k) {
    return Pack(Red(v) + (((255 - Red(v)) * Red(k)) >> 8), Green(v) + (((255 - Green(v)) * Green(k)) >> 8),
                Blue(v) + (((255 - Blue(v)) * Blue(k)) >> 8));
}

// Calls op(destPixel&) for every pixel of the area.
template <typename Op>
void EachDest(const PixelArea& a, Op op) {
    for (int32_t j = 0; j < a.height; ++j) {
        uint32_t* row = a.dest + static_cast<ptrdiff_t>(j) * a.destPitch;
        for (int32_t i = 0; i < a.width; ++i) op(row[i]);
    }
}

// Calls op(destPixel&, sourcePixel) for every pixel pair of the area.
template <typename Op>
void EachPair(const PixelArea& a, Op op) {
    for (int32_t j = 0; j < a.height; ++j) {
        uint32_t* d = a.dest + static_cast<ptrdiff_t>(j) * a.destPitch;
        const uint32_t* s = a.source + static_cast<ptrdiff_t>(j) * a.sourcePitch;
        for (int32_t i = 0; i < a.width; ++i) op(d[i], s[i]);
    }
}

// Calls op(destPixel&, sourcePixel, maskPixel) for every pixel triple of the area.
template <typename Op>
void EachTriple(const PixelArea& a, Op op) {
    for (int32_t j = 0; j < a.height; ++j) {
        uint32_t* d = a.dest + static_cast<ptrdiff_t>(j) * a.destPitch;
        const uint32_t* s = a.source + static_cast<ptrdiff_t>(j) * a.sourcePitch;
        const uint32_t* m = a.mask + static_cast<ptrdiff_t>(j) * a.maskPitch;
        for (int32_t i = 0; i < a.width; ++i) op(d[i], s[i], m[i]);
    }
}

// Applies f(channel, colourChannel) to the three channels of p against those of k.
template <typename F>
inline uint32_t PerChannel(uint32_t p, uint32_t k, F f) {
    return Pack(f(Red(p), Red(k)), f(Green(p), Green(k)), f(Blue(p), Blue(k)));
}

}  // namespace pixel
