// Blits, dissolve, image arithmetic and level blends of the 16-bit surface.
#include <cstddef>
#include <cstring>

#include "engine/Surface16.h"
#include "engine/Surface16Tables.h"

using namespace pixel16;

namespace {

// The same sixteen subsets of each 4 × 4 cell as on 32-bit pixels.
struct DissolveOffset {
    int32_t column;
    int32_t row;
};
// Steps 0 to 3 draw the pixels at odd column and odd row, steps 4 to 7 those at even column and
// even row, so eight steps leave a chequerboard that is half drawn. The sixteen offsets all
// differ, so steps 0 to 15 together draw each pixel of a cell once; a repeated entry would leave a
// hole.
constexpr DissolveOffset kDissolveOffsets[16] = {
    {1, 1}, {3, 3}, {1, 3}, {3, 1}, {0, 0}, {2, 2}, {0, 2}, {2, 0},
    {1, 0}, {3, 2}, {1, 2}, {3, 0}, {0, 1}, {2, 3}, {0, 3}, {2, 1},
};

// op gets the destination pixel by reference and the source pixel by value, so it keeps the
// destination by simply not assigning, as the key blits do. An area of zero width or height makes
// no calls.
template <typename Op>
void EachPair(const PixelArea16& a, Op op) {
    for (int32_t j = 0; j < a.height; ++j) {
        uint16_t* d = a.dest + static_cast<ptrdiff_t>(j) * a.destPitch;
        const uint16_t* s = a.source + static_cast<ptrdiff_t>(j) * a.sourcePitch;
        for (int32_t i = 0; i < a.width; ++i) op(d[i], s[i]);
    }
}

// Row i of the area starts at offset (x + i) mod 2, x being the clipped destination column.
template <typename Copy>
void EachAlternate(const PixelArea16& a, Copy copy) {
    for (int32_t j = 0; j < a.height; ++j) {
        uint16_t* d = a.dest + static_cast<ptrdiff_t>(j) * a.destPitch;
        const uint16_t* s = a.source + static_cast<ptrdiff_t>(j) * a.sourcePitch;
        // With a clipped column of 5, row 0 starts at i = 1 (destination column 6) and row 1 at i
        // = 0 (column 5). The start depends on the destination column, so clipping on the left
        // does not shift the pattern sideways; rows count from the top of the clipped area.
        for (int32_t i = (a.column + j) & 1; i < a.width; i += 2) copy(d[i], s[i]);
    }
}

}  // namespace

int Surface16::Blit(int32_t x, int32_t y, Surface* source, const Rect* sourceRect) {
    PixelArea16 a;
    int status = BeginBlitArea(x, y, source, sourceRect, &a);
    // Any status other than -1 means no lock is held, so EndArea must not follow; it would unlock
    // once too often.
    if (status != -1) return status;
    // memmove: a surface may be blitted onto itself.
    for (int32_t j = 0; j < a.height; ++j) {
        // Pitches count pixels, since they are added to uint16_t pointers, but memmove wants
        // bytes, hence the width × 2.
        std::memmove(a.dest + static_cast<ptrdiff_t>(j) * a.destPitch, a.source + static_cast<ptrdiff_t>(j) * a.sourcePitch,
                     static_cast<size_t>(a.width) * 2);
    }
    return EndArea(source, nullptr);
}

int Surface16::BlitKey(int32_t x, int32_t y, Surface* source, const Rect* sourceRect, uint32_t key) {
    PixelArea16 a;
    int status = BeginBlitArea(x, y, source, sourceRect, &a);
    if (status != -1) return status;
    // The low three bits of each key channel drop out: 0x0000F8 and 0x0000FF both become 0x7C00
    // and hide the same pixels. The comparison takes in all 16 bits, and k has bit 15 clear.
    const uint16_t k = ColourToPixel16(key);
    EachPair(a, [k](uint16_t& d, uint16_t s) {
        if (s != k) d = s;
    });
    return EndArea(source, nullptr);
}

int Surface16::BlitKeyAlternate(int32_t x, int32_t y, Surface* source, const Rect* sourceRect, uint32_t key) {
    PixelArea16 a;
    int status = BeginBlitArea(x, y, source, sourceRect, &a);
    if (status != -1) return status;
    const uint16_t k = ColourToPixel16(key);
    EachAlternate(a, [k](uint16_t& d, uint16_t s) {
        if (s != k) d = s;
    });
    return EndArea(source, nullptr);
}

int Surface16::BlitKeyLevel(int32_t x, int32_t y, Surface* source, const Rect* sourceRect, uint32_t key,
                            uint32_t levels) {
    PixelArea16 a;
    int status = BeginBlitArea(x, y, source, sourceRect, &a);
    if (status != -1) return status;
    const uint16_t k = ColourToPixel16(key);
    const Levels level = LevelsOf(levels);
    const auto& blend = g_tables.blend;
    EachPair(a, [&](uint16_t& d, uint16_t s) {
        // The key is tested on the source pixel before any blending, so a key pixel leaves the
        // destination whole, bit 15 included.
        if (s == k) return;
        // The blend table is indexed by destination channel, source channel and level, in that
        // order. Each channel has its own level, so red, green and blue can mix in different
        // proportions.
        d = Pack(blend[Red(d)][Red(s)][level.red], blend[Green(d)][Green(s)][level.green],
                 blend[Blue(d)][Blue(s)][level.blue]);
    });
    return EndArea(source, nullptr);
}

int Surface16::BlitAlternate(int32_t x, int32_t y, Surface* source, const Rect* sourceRect) {
    PixelArea16 a;
    int status = BeginBlitArea(x, y, source, sourceRect, &a);
    if (status != -1) return status;
    EachAlternate(a, [](uint16_t& d, uint16_t s) { d = s; });
    return EndArea(source, nullptr);
}

int Surface16::DissolveSteps(int32_t x, int32_t y, Surface* source, const Rect* sourceRect, int32_t first,
                             int32_t end) {
    // The range is half open: 0 and 8 run steps 0 to 7. Equal bounds run no step and still return
    // kStatusOk.
    if (end < first) return kStatusBadArgument;
    // Each step clips, locks and unlocks on its own, so no lock is held from one step to the next.
    // Step numbers outside 0 to 15 draw nothing, because DissolveStep refuses them.
    for (int32_t step = first; step < end; ++step) DissolveStep(x, y, source, sourceRect, step);
    return kStatusOk;
}

int Surface16::DissolveStep(int32_t x, int32_t y, Surface* source, const Rect* sourceRect, int32_t step) {
    if (step < 0 || step > 15) return kStatusBadArgument;
    PixelArea16 a;
    int status = BeginBlitArea(x, y, source, sourceRect, &a);
    if (status != -1) return status;
    const DissolveOffset offset = kDissolveOffsets[step];
    // Cells are counted from the corner of the clipped area. Step 1 has offset (3, 3) and draws
    // rows 3, 7, 11 and so on; an area of 2 × 2 pixels gets nothing from it.
    for (int32_t j = offset.row; j < a.height; j += 4) {
        uint16_t* d = a.dest + static_cast<ptrdiff_t>(j) * a.destPitch;
        const uint16_t* s = a.source + static_cast<ptrdiff_t>(j) * a.sourcePitch;
        for (int32_t i = offset.column; i < a.width; i += 4) d[i] = s[i];
    }
    return EndArea(source, nullptr);
}

int Surface16::AddImage(int32_t x, int32_t y, Surface* source, const Rect* sourceRect) {
    PixelArea16 a;
    int status = BeginBlitArea(x, y, source, sourceRect, &a);
    if (status != -1) return status;
    EachPair(a, [](uint16_t& d, uint16_t s) { d = PerChannel(g_tables.add, d, s); });
    return EndArea(source, nullptr);
}

int Surface16::SubImage(int32_t x, int32_t y, Surface* source, const Rect* sourceRect) {
    PixelArea16 a;
    int status = BeginBlitArea(x, y, source, sourceRect, &a);
    if (status != -1) return status;
    EachPair(a, [](uint16_t& d, uint16_t s) { d = PerChannel(g_tables.subtract, d, s); });
    return EndArea(source, nullptr);
}

int Surface16::MultiplyImage(int32_t x, int32_t y, Surface* source, const Rect* sourceRect) {
    PixelArea16 a;
    int status = BeginBlitArea(x, y, source, sourceRect, &a);
    if (status != -1) return status;
    EachPair(a, [](uint16_t& d, uint16_t s) { d = PerChannel(g_tables.multiply, d, s); });
    return EndArea(source, nullptr);
}

// The two forwarding blends are the 32-bit ones: both pixel sizes read the same level bytes.
int Surface16::BlendLevel(int32_t x, int32_t y, Surface* source, const Rect* sourceRect, int32_t level) {
    // The multiplication copies one byte into all three channels: level 0x40 gives 0x404040. The
    // mask keeps the low byte alone, so 300 acts as 0x2C and -1 as 0xFF.
    return BlendColorLevel(x, y, source, sourceRect, (static_cast<uint32_t>(level) & 0xFF) * 0x010101u);
}

int Surface16::BlendHalf(int32_t x, int32_t y, Surface* source, const Rect* sourceRect) {
    // 0x7F ÷ 8 gives level 15 of 31 in each channel.
    return BlendColorLevel(x, y, source, sourceRect, 0x7F7F7Fu);
}

int Surface16::BlendColorLevel(int32_t x, int32_t y, Surface* source, const Rect* sourceRect, uint32_t levels) {
    PixelArea16 a;
    int status = BeginBlitArea(x, y, source, sourceRect, &a);
    if (status != -1) return status;
    const Levels level = LevelsOf(levels);
    const auto& blend = g_tables.blend;
    EachPair(a, [&](uint16_t& d, uint16_t s) {
        d = Pack(blend[Red(d)][Red(s)][level.red], blend[Green(d)][Green(s)][level.green],
                 blend[Blue(d)][Blue(s)][level.blue]);
    });
    return EndArea(source, nullptr);
}
