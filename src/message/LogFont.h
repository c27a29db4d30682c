// The logical font description that the message window's template, its text runs and its
// measuring font carry (the layout of a LOGFONT in the program's code page).
#pragma once
#include <cstddef>
#include <cstdint>

struct LogFont {
    int32_t height;  // negative: em height; positive: cell height
    int32_t width;
    int32_t escapement;
    int32_t orientation;
    int32_t weight;
    uint8_t italic;
    uint8_t underline;
    uint8_t strikeOut;
    uint8_t charSet;
    uint8_t outPrecision;
    uint8_t clipPrecision;
    uint8_t quality;
    uint8_t pitchAndFamily;
    char faceName[32];
};
static_assert(sizeof(LogFont) == 60, "logical font layout");
static_assert(offsetof(LogFont, italic) == 20, "logical font layout");
static_assert(offsetof(LogFont, faceName) == 28, "logical font layout");
