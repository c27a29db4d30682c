/*
 * Implements the GDI-style font calls on top of the strike cache. Creating a font acquires a
 * strike, which supplies the metrics and the rendered glyphs, and deleting the font releases it
 * again. A DC holds one selected font, counted in that font's selections, and the measuring and
 * drawing calls fall back to a shared stock font when the DC has none. Text is split by
 * NextCharacter for measuring and drawing alike, so both agree on the widths, and TextOut writes
 * straight into the bits of the selected bitmap.
 */
#include "platform/Font.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "platform/DeviceContextRecord.h"
#include "platform/FontCache.h"

namespace platform {

// The object behind a font handle. Several may share one strike, because a strike is chosen by
// face and size while quality, underline and the like stay in the font's own copy of the
// description.
struct FontObject {
    LogFont logFont;
    Strike* strike;
    int selections;  // DCs that hold it
};

namespace {

constexpr uint8_t kShiftJisCharSet = 128;

// Code page 932's own lead bytes, as TextOutA reads them.
bool IsLeadByte(unsigned char b) { return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC); }

// Made on first use and kept for the rest of the run; if that first attempt finds no face, the
// null result is kept too. The positive height asks for a 16-pixel cell, and the empty face name
// for the default face.
FontObject* StockFont() {
    static FontObject* stock = [] {
        LogFont logFont = {};
        logFont.height = 16;
        logFont.weight = FW_NORMAL;
        return CreateFontIndirect(&logFont);
    }();
    return stock;
}

FontObject* CurrentFont(DeviceContext dc) {
    if (dc == nullptr) return nullptr;
    return dc->font != nullptr ? dc->font : StockFont();
}

// Reads one character of `length` bytes from text[*at]; false at the end or at a lead byte
// whose trail byte is missing.
bool NextCharacter(const char* text, int length, int* at, uint32_t* code) {
    // A NUL ends the text early, even when `length` counts further.
    if (*at >= length || text[*at] == '\0') return false;
    auto b = static_cast<unsigned char>(text[*at]);
    if (!IsLeadByte(b)) {
        *code = b;
        *at += 1;
        return true;
    }
    // The position stays on the lead byte, so a caller's loop ends here and the cut character adds
    // no width.
    if (*at + 1 >= length || text[*at + 1] == '\0') return false;
    *code = (static_cast<uint32_t>(b) << 8) | static_cast<unsigned char>(text[*at + 1]);
    *at += 2;
    return true;
}

// Swaps the red and blue bytes, from 0x00BBGGRR to a 0x00RRGGBB pixel: 0x00112233 becomes
// 0x00332211. The top byte comes out zero.
uint32_t ToPixel(uint32_t colour) {
    return ((colour & 0xFF) << 16) | (colour & 0xFF00) | ((colour >> 16) & 0xFF);
}

void DrawGlyph(const BitmapInfo& target, int left, int top, const CachedGlyph& glyph, uint32_t pixel, bool blend) {
    // Clipping is settled up front in glyph coordinates: with left = -3 the first column is 3. For
    // a glyph wholly outside the bitmap a last bound is not above its first, and nothing is
    // written.
    int firstRow = std::max(0, -top);
    int lastRow = std::min(static_cast<int>(glyph.blackBoxY), target.height - top);
    int firstCol = std::max(0, -left);
    int lastCol = std::min(static_cast<int>(glyph.blackBoxX), target.width - left);
    for (int row = firstRow; row < lastRow; ++row) {
        const uint8_t* coverage = glyph.coverage.data() + static_cast<size_t>(row) * glyph.rowBytes;
        auto* line = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(target.bits) +
                                                 static_cast<size_t>(top + row) * target.rowBytes);
        for (int col = firstCol; col < lastCol; ++col) {
            uint32_t* out = line + left + col;
            uint32_t g = coverage[col];
            if (g == 0) continue;
            if (!blend) {
                // Coverage runs 0..64, so 32 is half a pixel.
                if (g >= 32) *out = pixel;
                continue;
            }
            uint32_t under = *out;
            uint32_t mixed = 0;
            for (int shift = 0; shift <= 16; shift += 8) {
                int from = static_cast<int>((under >> shift) & 0xFF);
                int to = static_cast<int>((pixel >> shift) & 0xFF);
                // The difference must be signed, since a channel can go down: from 200 to 100 at
                // coverage 16 gives 200 - 1600 / 64 = 175. At 64 the text colour replaces the
                // pixel exactly.
                mixed |= static_cast<uint32_t>(from + (to - from) * static_cast<int>(g) / 64) << shift;
            }
            *out = mixed;
        }
    }
}

}  // namespace

// Drops the DC's hold on its font. Without the lowered count DeleteObject would go on refusing
// that font.
void ReleaseSelectedFont(DeviceContextRecord* dc) {
    if (dc != nullptr && dc->font != nullptr) {
        --dc->font->selections;
        dc->font = nullptr;
    }
}

FontHandle CreateFontIndirect(const LogFont* logFont) {
    if (logFont == nullptr) return nullptr;
    Strike* strike = AcquireStrike(*logFont);
    if (strike == nullptr) return nullptr;
    auto* font = new (std::nothrow) FontObject{*logFont, strike, 0};
    if (font == nullptr) {
        // The strike already counts this font as a user; giving it back lets the cache drop it
        // later.
        ReleaseStrike(strike);
        return nullptr;
    }
    font->logFont.faceName[sizeof font->logFont.faceName - 1] = '\0';
    return font;
}

bool DeleteObject(FontHandle font) {
    // The selection count keeps a DC from being left with a dangling font pointer.
    if (font == nullptr || font->selections > 0 || font == StockFont()) return false;
    ReleaseStrike(font->strike);
    delete font;
    return true;
}

FontHandle SelectObject(DeviceContext dc, FontHandle font) {
    if (dc == nullptr || font == nullptr) return nullptr;
    FontHandle previous = dc->font != nullptr ? dc->font : StockFont();
    // Lowering before raising leaves the count unchanged when the same font is selected again.
    if (dc->font != nullptr) --dc->font->selections;
    ++font->selections;
    dc->font = font;
    return previous;
}

bool GetTextMetrics(DeviceContext dc, TextMetrics* metrics) {
    FontObject* font = CurrentFont(dc);
    if (font == nullptr || metrics == nullptr) return false;
    const Strike& s = *font->strike;
    const LogFont& lf = font->logFont;
    *metrics = {};
    metrics->height = s.ascent + s.descent;
    metrics->ascent = s.ascent;
    metrics->descent = s.descent;
    metrics->internalLeading = s.internalLeading;
    metrics->externalLeading = s.externalLeading;
    metrics->aveCharWidth = s.aveCharWidth;
    metrics->maxCharWidth = s.maxCharWidth;
    metrics->weight = lf.weight == 0 ? FW_NORMAL : lf.weight;
    metrics->italic = lf.italic != 0 ? 1 : 0;
    metrics->underlined = lf.underline != 0 ? 1 : 0;
    metrics->struckOut = lf.strikeOut != 0 ? 1 : 0;
    // Gives 7 for a proportional face and 6 for a fixed one.
    metrics->pitchAndFamily = static_cast<uint8_t>((s.variablePitch ? 1 : 0) | 2 | 4);
    metrics->charSet = kShiftJisCharSet;
    return true;
}

bool GetCharABCWidths(DeviceContext dc, uint32_t first, uint32_t last, AbcWidths* widths) {
    FontObject* font = CurrentFont(dc);
    // The limit on `last` also keeps `code` from wrapping round in the loop.
    if (font == nullptr || widths == nullptr || last < first || last > 0xFFFF) return false;
    for (uint32_t code = first; code <= last; ++code) {
        const CachedGlyph* glyph = font->strike->Glyph(code);
        AbcWidths& w = widths[code - first];
        w.a = glyph->originX;
        w.b = glyph->blackBoxX;
        // What remains of the advance, negative when the ink reaches past it: advance 16, origin 1
        // and a box of 13 leave 2. The cast keeps the arithmetic signed.
        w.c = glyph->advance - glyph->originX - static_cast<int32_t>(glyph->blackBoxX);
    }
    return true;
}

bool GetTextExtentPoint32(DeviceContext dc, const char* text, int length, TextSize* size) {
    FontObject* font = CurrentFont(dc);
    if (font == nullptr || text == nullptr || size == nullptr) return false;
    int32_t width = 0;
    int at = 0;
    uint32_t code;
    while (NextCharacter(text, length, &at, &code)) width += font->strike->Glyph(code)->advance;
    size->cx = width;
    size->cy = font->strike->ascent + font->strike->descent;
    return true;
}

uint32_t GetGlyphOutline(DeviceContext dc, uint32_t code, uint32_t format, GlyphMetrics* metrics,
                         uint32_t bufferSize, void* buffer) {
    FontObject* font = CurrentFont(dc);
    if (font == nullptr || metrics == nullptr || code > 0xFFFF) return kGdiError;
    if (format != GGO_METRICS && format != GGO_GRAY8_BITMAP) return kGdiError;
    const CachedGlyph* glyph = font->strike->Glyph(code);
    metrics->blackBoxX = glyph->blackBoxX;
    metrics->blackBoxY = glyph->blackBoxY;
    metrics->originX = glyph->originX;
    metrics->originY = glyph->originY;
    metrics->cellIncX = static_cast<int16_t>(glyph->advance);
    metrics->cellIncY = 0;
    if (format == GGO_METRICS) return 1;
    auto needed = static_cast<uint32_t>(glyph->coverage.size());
    // A size query ends here with the metrics already filled in.
    if (buffer == nullptr || bufferSize == 0) return needed;
    if (bufferSize < needed) return kGdiError;
    if (needed > 0) std::memcpy(buffer, glyph->coverage.data(), needed);
    return needed;
}

bool TextOut(DeviceContext dc, int x, int y, const char* text, int length) {
    FontObject* font = CurrentFont(dc);
    if (font == nullptr || text == nullptr || dc->windowDC) return false;
    BitmapInfo target;
    if (!GetBitmapInfo(dc->selected, &target) || target.bitsPerPixel != 32) return false;
    Strike& strike = *font->strike;
    // `y` names either the top of the cell or the baseline. The whole mask is compared, so a DC
    // with only some of its bits set is not taken as baseline-aligned.
    int top = (dc->textAlign & TA_BASELINE) == TA_BASELINE ? y - strike.ascent : y;
    int baseline = top + strike.ascent;
    // The background goes down for the full extent before any glyph is drawn, so a glyph that
    // reaches into its neighbour's cell is not painted over.
    if (dc->backgroundMode == OPAQUE) {
        TextSize extent;
        GetTextExtentPoint32(dc, text, length, &extent);
        uint32_t fill = ToPixel(dc->backgroundColour);
        int bottom = std::min(top + extent.cy, target.height);
        int right = std::min(x + extent.cx, target.width);
        for (int row = std::max(top, 0); row < bottom; ++row) {
            auto* out = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(target.bits) +
                                                    static_cast<size_t>(row) * target.rowBytes);
            for (int col = std::max(x, 0); col < right; ++col) out[col] = fill;
        }
    }
    uint32_t pixel = ToPixel(dc->textColour);
    bool blend = font->logFont.quality >= ANTIALIASED_QUALITY;
    int pen = x;
    int at = 0;
    uint32_t code;
    while (NextCharacter(text, length, &at, &code)) {
        const CachedGlyph* glyph = strike.Glyph(code);
        // A blank has a 1×1 box but no coverage, which zero row bytes mark. With y = 10 as the
        // top, an ascent of 14 and a glyph origin of 12, the baseline is row 24 and the ink starts
        // at row 12.
        if (glyph->rowBytes > 0) DrawGlyph(target, pen + glyph->originX, baseline - glyph->originY, *glyph, pixel, blend);
        pen += glyph->advance;
    }
    return true;
}

int EnumFontFamilies(DeviceContext, FontFamilyProc proc, void* user) {
    if (proc == nullptr) return 0;
    int result = 1;
    for (const FamilyName& family : InstalledFamilies()) {
        result = proc(family.name.c_str(), family.fontType, user);
        if (result == 0) break;
    }
    return result;
}

uint32_t RenderTextUncached(DeviceContext dc, const char* text, int length) {
    FontObject* font = CurrentFont(dc);
    if (font == nullptr || text == nullptr) return 0;
    uint32_t total = 0;
    int at = 0;
    uint32_t code;
    while (NextCharacter(text, length, &at, &code)) {
        total += static_cast<uint32_t>(font->strike->RenderUncached(code).coverage.size());
    }
    return total;
}

bool LoadFontAliasFile(const char* nativePath) { return LoadAliasFile(nativePath); }

const char* GetResolvedFamily(FontHandle font) { return font != nullptr ? StrikeFamily(font->strike) : ""; }

const char* GetResolvedFile(FontHandle font) { return font != nullptr ? StrikeFile(font->strike) : ""; }

}  // namespace platform
