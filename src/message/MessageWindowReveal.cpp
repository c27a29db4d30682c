// Drawing laid-out runs into the glyph mask (anti-aliased grey coverage or plain text on the
// key colour) and revealing the message glyph by glyph.
#include <cstdlib>
#include <cstring>
#include <new>

#include "app/Application.h"
#include "app/Globals.h"
#include "app/Screen.h"
#include "effects/ScreenOverlay.h"
#include "engine/Surface.h"
#include "message/MessageText.h"
#include "message/MessageWindow.h"
#include "platform/MessageBox.h"

namespace {

// Shadow and text colours of older log entries drawn in the plain mode.
constexpr uint32_t kLogShadowPlain = 0x00FF0000;
constexpr uint32_t kLogTextPlain = 0x00FFFF00;

// A box of at most one pixel each way counts as having nothing to draw. GDI-style metrics report 1
// by 1 for a space, so testing for zero would miss it.
bool IsBlank(const GlyphMetrics& metrics) { return metrics.blackBoxX <= 1 && metrics.blackBoxY <= 1; }

}  // namespace

// Returns the advance in pixels and leaves in bitmapSize the byte count that FetchGlyphBitmap
// needs. Zero means no bitmap and a negative value means the glyph query failed; the advance still
// comes from the ABC widths in both cases.
int32_t MessageWindow::MeasureGlyph(GlyphSource* font, uint32_t code, AbcWidths* abc, int32_t* bitmapSize, int) {
    *abc = {};
    *bitmapSize = 0;
    if (font == nullptr) return 0;
    font->GetAbcWidths(code, abc);
    GlyphMetrics metrics = {};
    *bitmapSize = font->GetGlyphGrey(code, &metrics, nullptr, 0);
    int32_t plain = abc->a + static_cast<int32_t>(abc->b) + abc->c;
    // A grey box can be wider than the B width, so the wider value is used to keep the next glyph
    // off its edge. With a=1, b=10, c=1 and a box of 12, the advance is 14 instead of 12.
    if (g_app.g_antiAlias == 1 && *bitmapSize >= 0 && metrics.blackBoxX > abc->b) {
        return abc->a + static_cast<int32_t>(metrics.blackBoxX) + abc->c;
    }
    return plain;
}

// Fetches the grey levels in a second query, using the size from MeasureGlyph. The caller owns the
// returned array and must delete[] it; null means there is nothing to draw. Running out of memory
// ends the program.
uint8_t* MessageWindow::FetchGlyphBitmap(GlyphSource* font, uint32_t code, GlyphMetrics* metrics, int32_t size) {
    if (size <= 0) return nullptr;
    auto* buffer = new (std::nothrow) uint8_t[static_cast<size_t>(size)]();
    if (buffer == nullptr) {
        platform::MessageBox(nullptr, "メモリ確保に失敗しました", g_app.identity.CStr(), platform::MB_ICONEXCLAMATION);
        std::exit(0);
    }
    if (font->GetGlyphGrey(code, metrics, buffer, size) < 0) {
        delete[] buffer;
        return nullptr;
    }
    return buffer;
}

// Writes grey coverage straight into the locked surface, with y as the top of the text cell rather
// than the baseline. Glyphs without a bitmap still move x, so spacing is kept.
void MessageWindow::DrawAntiAliasedText(GlyphSource* font, int32_t x, int32_t y, const char* text, PixelSurface* surface) {
    if (font == nullptr || text == nullptr || surface == nullptr) return;
    auto* pixels = static_cast<uint32_t*>(surface->Lock());
    if (pixels == nullptr) return;
    int32_t ascent = font->GetAscent();
    for (size_t i = 0; text[i] != '\0';) {
        auto lead = static_cast<unsigned char>(text[i]);
        // A lead byte right before the NUL is taken as a single byte. Otherwise i would step by
        // two, past the terminator.
        bool single = !IsMessageLeadByte(lead) || text[i + 1] == '\0';
        uint32_t code = single ? lead : DoubleByteCode(text + i);
        i += single ? 1 : 2;
        AbcWidths abc;
        int32_t size = 0;
        int32_t advance = MeasureGlyph(font, code, &abc, &size, single ? 1 : 0);
        GlyphMetrics metrics = {};
        uint8_t* bitmap = FetchGlyphBitmap(font, code, &metrics, size);
        if (bitmap == nullptr) {
            x += advance;
            continue;
        }
        if (IsBlank(metrics)) {
            delete[] bitmap;
            x += abc.a + static_cast<int32_t>(abc.b) + abc.c;
            continue;
        }
        // Grey bitmap rows are padded to four bytes: a box 5 pixels wide takes 8 bytes per row.
        size_t rowBytes = (metrics.blackBoxX + 3u) & ~3u;
        int32_t left = x + abc.a;
        // originY is the height of the box above the baseline. With y=10, ascent=20 and
        // originY=16, the bitmap starts at row 14.
        int32_t top = y + ascent - metrics.originY;
        for (uint32_t row = 0; row < metrics.blackBoxY; ++row) {
            int32_t py = top + static_cast<int32_t>(row);
            if (py < 0 || py >= surface->Height()) continue;
            // Stops before a row that would reach past the fetched buffer.
            if ((row + 1) * rowBytes > static_cast<size_t>(size)) break;
            const uint8_t* levels = bitmap + row * rowBytes;
            uint32_t* line = pixels + static_cast<size_t>(py) * static_cast<size_t>(surface->Pitch());
            for (uint32_t column = 0; column < metrics.blackBoxX; ++column) {
                int32_t px = left + static_cast<int32_t>(column);
                uint32_t g = levels[column];
                if (g == 0 || px < 0 || px >= surface->Width()) continue;
                if (g > 64) g = 64;
                // Maps coverage 1 to 64 onto grey 3 to 255, since 4*64-1 is 255, and the
                // multiplication copies it into all three colour bytes. Zero coverage was skipped
                // above, so the key colour stays there and the subtraction can't wrap.
                line[px] = 0xFF000000u + (4u * g - 1u) * 0x010101u;
            }
        }
        delete[] bitmap;
        x += advance;
    }
    surface->Unlock();
}

// Draws the runs in list order up to the first unused one, which ends the list even if more nodes
// follow. A run whose font can't be selected is skipped without a ReleaseFont, because each
// release must match a successful select.
void MessageWindow::RenderRuns(int32_t logIndex) {
    PixelSurface* mask = surfaces[kGlyphMask];
    if (mask == nullptr || glyphSource == nullptr) return;
    for (TextRun* run = runs; run != nullptr && run->used != 0; run = run->next) {
        if (glyphSource->SelectFont(run->font) == 0) continue;
        if (g_app.g_antiAlias == 1) {
            DrawAntiAliasedText(glyphSource, run->x, run->y, run->text, mask);
        } else {
            uint32_t shadow = logIndex > 0 ? kLogShadowPlain : run->shadowColour;
            uint32_t colour = logIndex > 0 ? kLogTextPlain : run->textColour;
            // The shadow goes down first, one pixel right and below, so that the text covers it.
            // Bold repeats each pass one pixel further right.
            glyphSource->TextOut(mask, run->x + 1, run->y + 1, run->text, shadow);
            if (run->bold != 0) glyphSource->TextOut(mask, run->x + 2, run->y + 1, run->text, shadow);
            glyphSource->TextOut(mask, run->x, run->y, run->text, colour);
            if (run->bold != 0) glyphSource->TextOut(mask, run->x + 1, run->y, run->text, colour);
        }
        glyphSource->ReleaseFont();
    }
}

// Draws the next step of the message and returns 1 while used glyphs remain after it, 0 when the
// reveal is over or the window is hidden. revealCursor carries the place from one call to the
// next.
int MessageWindow::RevealGlyph(PixelSurface* surface, int32_t logIndex, int32_t logPage) {
    if (shown == 0) return 0;
    if (logIndex < 0) logIndex = currentEntry;
    if (g_app.g_antiAlias == 1) {
        int32_t first = logPage == 0 ? 0 : 2;
        FillColourSurface(kTextColour, ConfigColour(first));
        FillColourSurface(kShadowColour, ConfigColour(first + 1));
        textColourCache = 0x00FFFFFF;
        shadowColourCache = 0x00444444;
    }
    // Glyphs with a nonzero name appear together in one call, without a text wait between them. If
    // they run to the end of the list, the cursor becomes null and the call returns 0 below.
    while (revealCursor != nullptr && revealCursor->used != 0 && revealCursor->name != 0) {
        DrawGlyph(surface, *revealCursor, logIndex, logPage);
        revealCursor = revealCursor->next != nullptr && revealCursor->next->used != 0 ? revealCursor->next : nullptr;
    }
    if (revealCursor == nullptr || revealCursor->used == 0) return 0;

    GlyphInfo* glyph = revealCursor;
    DrawGlyph(surface, *glyph, logIndex, logPage);
    Screen* game = g_app.GetScreen(kScreenGame);
    if (game != nullptr) game->SetTextWait(glyph->wait);
    Screen* current = g_app.GetScreen(g_app.currentScreen);
    auto placeCursor = [&]() {
        // Puts the cursor at the glyph's right edge, 16 pixels above its bottom. For a text area
        // at (100, 300) and a glyph at (40, 30) with width and size 24, that is (164, 338).
        g_screenOverlay.SetCursorPos(textRect.left + glyph->x + glyph->width, textRect.top + glyph->y + glyph->size - 16);
        g_screenOverlay.StartCursor(g_app.backSurface);
    };
    // Only entry 0 notifies the screen and shows the cursor; other log entries are drawn without
    // either. A key-wait glyph that is also the last one sends both 12 and 13.
    if (logIndex == 0 && glyph->kind == kGlyphKeyWait) {
        if (current != nullptr) current->Notify(12);
        placeCursor();
    }
    if (glyph->next != nullptr && glyph->next->used != 0) {
        revealCursor = glyph->next;
        return 1;
    }
    if (logIndex == 0) {
        if (current != nullptr) current->Notify(13);
        placeCursor();
    }
    revealCursor = nullptr;
    return 0;
}
