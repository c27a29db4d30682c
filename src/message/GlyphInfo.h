// One laid-out character of a message: its cell in the glyph mask, its place in the box,
// colours, reveal wait and kind.
#pragma once
#include <cstdint>

enum GlyphKind : int32_t { kGlyphKeyWait = 12, kGlyphPlain = 14 };

struct GlyphInfo {
    int32_t maskX;
    int32_t maskY;
    int32_t width;
    int32_t size;
    int32_t x;
    int32_t y;
    int32_t used;
    int32_t name;
    uint32_t textColour;
    uint32_t shadowColour;
    int32_t wait;
    int32_t kind;
    GlyphInfo* next;
};
