// What the message window needs of a font: one selected font at a time, its character widths,
// its 65-level grey glyphs and plain text output. The platform font service stands behind the
// real one; tests give fixed metrics.
#pragma once
#include <cstdint>

#include "message/LogFont.h"

class PixelSurface;

using AbcWidths = platform::AbcWidths;
using GlyphMetrics = platform::GlyphMetrics;

class GlyphSource {
public:
    virtual ~GlyphSource() = default;
    // Creates the font and selects it in place of the current one; 0 when it cannot be made
    // (the previous font stays selected).
    virtual int SelectFont(const LogFont& font) = 0;
    // Selects the previously selected font back and deletes the current one.
    virtual void ReleaseFont() = 0;
    // Widths of a character code (a byte, or lead × 256 + trail); 0 when unknown.
    virtual int GetAbcWidths(uint32_t code, AbcWidths* out) = 0;
    // The glyph's 65-level (0..64) grey bitmap, rows of blackBoxX bytes padded to 4. With no
    // buffer, returns the size the bitmap needs and fills the metrics; with one of that size,
    // fills it. A negative result: no outline for the character.
    virtual int32_t GetGlyphGrey(uint32_t code, GlyphMetrics* metrics, uint8_t* buffer, int32_t size) = 0;
    // Ascent of the selected font in pixels.
    virtual int32_t GetAscent() = 0;
    // Plain text output (no background) of the selected font into the surface, which must be a
    // surface with a device context; 0x00BBGGRR colour.
    virtual void TextOut(PixelSurface* surface, int32_t x, int32_t y, const char* text, uint32_t colour) = 0;
};
