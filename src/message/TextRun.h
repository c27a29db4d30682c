// One uniformly styled piece of a laid-out line, drawn at once into the glyph mask.
#pragma once
#include <cstdint>

#include "message/LogFont.h"

struct TextRun {
    static constexpr int kTextCapacity = 120;  // 119 bytes and the NUL

    int32_t x;
    int32_t y;
    uint32_t textColour;
    uint32_t shadowColour;
    char text[kTextCapacity];
    LogFont font;
    int32_t bold;
    int32_t used;
    TextRun* next;
};
