// Fonts (stands in for GDI's CreateFontIndirect, GetTextMetrics, GetCharABCWidths,
// GetTextExtentPoint32, GetGlyphOutline with GGO_GRAY8_BITMAP, TextOut and
// EnumFontFamilies). Faces are found by name through fontconfig and drawn with FreeType.
//
// Text is code page 932: a character code is a byte below 0x80, a half-width katakana byte
// 0xA1..0xDF, or lead byte × 256 + trail byte. A code whose high byte is half-width katakana
// (the game's two-byte rule reads such a byte as a lead byte) is the glyph of both characters
// side by side. A character that the face lacks is taken from the default Japanese face at
// the same size. The character set of a LogFont is kept but ignored.
//
// Faces, sizes and rendered glyphs are cached for the whole run, so creating and deleting a
// font around every draw reopens no file and renders no glyph twice.
// Main thread only.
#pragma once
#include <cstddef>
#include <cstdint>

#include "platform/Graphics.h"

namespace platform {

// The logical font description (LOGFONTA), byte for byte.
struct LogFont {
    int32_t height;  // < 0: em height in pixels; > 0: cell height (ascent + descent); 0: 16
    int32_t width;   // average character width; 0 keeps the face's proportions
    int32_t escapement;
    int32_t orientation;
    int32_t weight;  // 0 = 400; 600 and above draw a face that has no bold emboldened
    uint8_t italic;  // non-zero: italic, slanted when the face has no italic
    uint8_t underline;
    uint8_t strikeOut;
    uint8_t charSet;
    uint8_t outPrecision;
    uint8_t clipPrecision;
    uint8_t quality;  // ANTIALIASED_QUALITY and above: TextOut blends the grey coverage
    uint8_t pitchAndFamily;
    char faceName[32];  // code page 932, NUL-terminated; empty: the default Japanese face
};
static_assert(sizeof(LogFont) == 60, "LogFont must keep the LOGFONTA layout");
static_assert(offsetof(LogFont, weight) == 16 && offsetof(LogFont, italic) == 20, "LogFont layout");
static_assert(offsetof(LogFont, faceName) == 28, "LogFont layout");

enum FontQuality : uint8_t { DEFAULT_QUALITY = 0, NONANTIALIASED_QUALITY = 3, ANTIALIASED_QUALITY = 4 };
enum FontWeight : int32_t { FW_NORMAL = 400, FW_SEMIBOLD = 600, FW_BOLD = 700 };

// A font for the description; null only for a null description or when no face at all can be
// found. Any face name gives a font: an unknown name falls back to a face that has Japanese.
// Heights beyond 1000 pixels (either sign) are taken as 1000.
FontHandle CreateFontIndirect(const LogFont* logFont);
// False for null or a font still selected into a DC (it is then kept).
bool DeleteObject(FontHandle font);
// Selects the font into any DC; returns the font it held (a new DC holds the stock font, a
// face of 16 pixels that cannot be deleted). A null font selects nothing and returns null.
FontHandle SelectObject(DeviceContext dc, FontHandle font);

// TEXTMETRIC's fields that the game reads. height = ascent + descent; internalLeading =
// height − em height; for a positive LogFont height, height equals it.
struct TextMetrics {
    int32_t height;
    int32_t ascent;
    int32_t descent;
    int32_t internalLeading;
    int32_t externalLeading;
    int32_t aveCharWidth;
    int32_t maxCharWidth;
    int32_t weight;
    int32_t overhang;  // always 0
    uint8_t italic;
    uint8_t underlined;
    uint8_t struckOut;
    uint8_t pitchAndFamily;  // TMPF_ bits: 1 variable pitch (sic), 2 vector, 4 TrueType
    uint8_t charSet;         // 128, the character set that is decoded
};
// Metrics of the font selected into the DC (the stock font when none is). False for null.
bool GetTextMetrics(DeviceContext dc, TextMetrics* metrics);

// ABC widths: a = space before the black box, b = black-box width, c = space after it;
// a + b + c is the advance. They come from the same rendered glyph GetGlyphOutline gives, so
// b equals its black-box width (1 for a blank). Characters first..last go into widths[].
struct AbcWidths {
    int32_t a;
    uint32_t b;
    int32_t c;
};
bool GetCharABCWidths(DeviceContext dc, uint32_t first, uint32_t last, AbcWidths* widths);

struct TextSize {
    int32_t cx;
    int32_t cy;
};
// Sum of the advances of `length` bytes of text (code page 932's lead-byte rule; a lead byte
// without its trail byte counts nothing) and the cell height.
bool GetTextExtentPoint32(DeviceContext dc, const char* text, int length, TextSize* size);

struct GlyphMetrics {
    uint32_t blackBoxX;
    uint32_t blackBoxY;
    int32_t originX;  // left of the black box from the pen
    int32_t originY;  // top of the black box above the baseline
    int16_t cellIncX;
    int16_t cellIncY;
};
constexpr uint32_t GGO_METRICS = 0;
constexpr uint32_t GGO_GRAY8_BITMAP = 6;

// The glyph of one character with the identity matrix. GGO_GRAY8_BITMAP: one byte per pixel,
// coverage 0..64, blackBoxY rows top row first, each blackBoxX bytes padded to a multiple of
// 4. Returns the bytes the bitmap needs (with a null buffer or size 0 only that; a blank
// needs 0 and has a 1×1 black box), kGdiError when the buffer is too small or the format is
// another one. GGO_METRICS fills the metrics alone and returns 1.
uint32_t GetGlyphOutline(DeviceContext dc, uint32_t code, uint32_t format, GlyphMetrics* metrics,
                         uint32_t bufferSize, void* buffer);

// Draws `length` bytes of text at (x, y) into the 32-bit DIB selected into the memory DC, in
// the DC's text colour, with its background mode, colour and alignment. Without
// ANTIALIASED_QUALITY a pixel is set where the glyph covers at least half of it, so the text
// has no fringe on a colour key; with it the coverage is blended over the pixel. Written
// pixels are 0x00RRGGBB. Nothing is drawn outside the bitmap. No clipping rectangle, no
// underline, strike-out or escapement. False without a 32-bit bitmap or a null text.
bool TextOut(DeviceContext dc, int x, int y, const char* text, int length);

// EnumFontFamilies: calls `proc` once per installed family name (code page 932, at most 31
// bytes) with its kind, until it returns 0; returns the last value it returned (1 when there
// was no family). Names are sorted; every name of a family is listed (its own and its
// localised ones), and so is each alias of a loaded alias file whose face is installed.
enum FontType : uint32_t { RASTER_FONTTYPE = 1, DEVICE_FONTTYPE = 2, TRUETYPE_FONTTYPE = 4 };
using FontFamilyProc = int (*)(const char* faceName, uint32_t fontType, void* user);
int EnumFontFamilies(DeviceContext dc, FontFamilyProc proc, void* user);

// Loads a fontconfig file of face-name aliases (the program ships "velmo-fonts.conf" beside
// itself, which is loaded by the first font call when present). False when it cannot be read
// or parsed.
bool LoadFontAliasFile(const char* nativePath);

// The family that a font resolved to (code page 932) and the native path of its file; for
// diagnostics and tests.
const char* GetResolvedFamily(FontHandle font);
const char* GetResolvedFile(FontHandle font);

// How much work the cache has done: face files opened and glyphs rendered since the start.
struct FontCacheCounts {
    uint32_t facesOpened;
    uint32_t glyphsRendered;
};
FontCacheCounts GetFontCacheCounts();

// Renders every character of the text with the DC's font as GetGlyphOutline would, but with
// FreeType each time and no cache; returns the coverage bytes made. For benchmarks that set
// the cache against plain rendering.
uint32_t RenderTextUncached(DeviceContext dc, const char* text, int length);

}  // namespace platform
