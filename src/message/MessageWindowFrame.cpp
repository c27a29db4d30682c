// The box: pictures, composition of the frame and darkening, the button bar and indicator,
// and drawing one glyph from the mask onto the screen.
#include <algorithm>

#include "app/Application.h"
#include "app/Globals.h"
#include "app/SystemSettings.h"
#include "engine/Surface.h"
#include "message/MessageWindow.h"
#include "platform/Clock.h"
#include "script/Script.h"

namespace {

// True when the glyph's cell of the coverage mask holds no coverage at all (a blank).
bool EmptyCell(PixelSurface* mask, const GlyphInfo& glyph) {
    const auto* pixels = static_cast<const uint32_t*>(mask->Lock());
    if (pixels == nullptr) return false;
    const int32_t right = std::min(glyph.maskX + glyph.width, mask->Width());
    const int32_t bottom = std::min(glyph.maskY + glyph.size, mask->Height());
    bool empty = true;
    for (int32_t y = std::max(glyph.maskY, 0); y < bottom && empty; ++y) {
        const uint32_t* row = pixels + static_cast<size_t>(y) * static_cast<size_t>(mask->Pitch());
        for (int32_t x = std::max(glyph.maskX, 0); x < right; ++x) {
            if ((row[x] & 0x00FFFFFFu) != 0) {
                empty = false;
                break;
            }
        }
    }
    mask->Unlock();
    return empty;
}

}  // namespace

// Packs the entry as 0x00BBGGRR, red in the lowest byte: red 0x11, green 0x22 and blue 0x33 give
// 0x00332211. The mask on the index folds any number into entries 0 to 3, so a bad index reads
// another colour and not memory past the fourth.
uint32_t MessageWindow::ConfigColour(int32_t entry) {
    const ArgbColour& c = g_systemSettings.data.colours[entry & 3];
    return static_cast<uint32_t>(c.red) | (static_cast<uint32_t>(c.green) << 8) | (static_cast<uint32_t>(c.blue) << 16);
}

int32_t MessageWindow::ConfigAlpha(int32_t entry) { return g_systemSettings.data.colours[entry & 3].alpha; }

void MessageWindow::LoadPictures() {
    // A missing picture is reported by the loader and leaves its surface without pixels.
    if (surfaces[kStyleImage] != nullptr) g_app.LoadImage(surfaces[kStyleImage], "p_message");
    if (surfaces[kLogImage] != nullptr) g_app.LoadImage(surfaces[kLogImage], "p_message_log");
    if (surfaces[kIndicatorImage] != nullptr) g_app.LoadImage(surfaces[kIndicatorImage], "p_as_icon");
}

void MessageWindow::DrawGlyph(PixelSurface* dest, const GlyphInfo& glyph, int32_t logIndex, int32_t logPage) {
    PixelSurface* mask = surfaces[kGlyphMask];
    if (dest == nullptr || mask == nullptr) return;
    int32_t x = textRect.left + glyph.x;
    int32_t y = textRect.top + glyph.y;
    if (g_app.g_antiAlias != 1) {
        Rect cell = {glyph.maskX, glyph.maskY, glyph.maskX + glyph.width, glyph.maskY + glyph.size};
        dest->BlitKey(x, y, mask, &cell, 0x00FF00FF);  // magenta
        return;
    }
    // The blend weighs the picture by 255/256 even where the mask is empty, so a blank (the one
    // that starts a line without a speaker) would leave a faint box: it draws nothing.
    if (EmptyCell(mask, glyph)) return;
    int32_t first = logPage == 0 ? 0 : 2;
    // Glyphs of the default colours show the configured ones, also after a coloured glyph.
    if (shadowColourCache != glyph.shadowColour) {
        FillColourSurface(kShadowColour, glyph.shadowColour == defaultShadowColour ? ConfigColour(first + 1) : glyph.shadowColour);
        shadowColourCache = glyph.shadowColour;
    }
    if (textColourCache != glyph.textColour) {
        FillColourSurface(kTextColour, glyph.textColour == defaultTextColour ? ConfigColour(first) : glyph.textColour);
        textColourCache = glyph.textColour;
    }
    int32_t opacityEntry = logIndex == 0 ? 0 : 2;
    Rect colourCell = {0, 0, glyph.width, glyph.size};
    dest->BlitMaskAlpha(x + 1, y + 1, surfaces[kShadowColour], &colourCell, mask, glyph.maskX, glyph.maskY,
                        static_cast<float>(ConfigAlpha(opacityEntry + 1)) / 255.0f);
    dest->BlitMaskAlpha(x, y, surfaces[kTextColour], &colourCell, mask, glyph.maskX, glyph.maskY,
                        static_cast<float>(ConfigAlpha(opacityEntry)) / 255.0f);
}

// Hiding pastes the picture saved by CaptureBackground over the box. Showing only sets the flag,
// so the caller has to redraw the box and its text.
void MessageWindow::ToggleVisible(PixelSurface* surface) {
    if (shown != 0) {
        PixelSurface* dest = surface != nullptr ? surface : g_app.backSurface;
        if (dest != nullptr && surfaces[kClean] != nullptr) dest->Blit(windowRect.left, windowRect.top, surfaces[kClean], nullptr);
        shown = 0;
    } else {
        shown = 1;
    }
}

// The run and glyph lists stay as laid out. Drawing the composed box wipes the text already shown,
// and the reveal begins again at the first glyph.
void MessageWindow::RestartReveal(PixelSurface* surface) {
    revealCursor = glyphs;
    DrawWindow(surface);
}

// Takes two copies of the box area: one stays untouched for ToggleVisible, the other is framed by
// ComposeFrame. ComposeFrame must follow a fresh copy, or it would lay the frame and darkening
// over a box that already has them.
void MessageWindow::CaptureBackground(PixelSurface* surface) {
    if (surface == nullptr) return;
    if (surfaces[kClean] != nullptr) surfaces[kClean]->Blit(0, 0, surface, &windowRect);
    if (surfaces[kComposed] != nullptr) surfaces[kComposed]->Blit(0, 0, surface, &windowRect);
    Rect indicator = {700, 20, 796, 84};
    if (surfaces[kIndicatorBack] != nullptr) surfaces[kIndicatorBack]->Blit(0, 0, surface, &indicator);
    ComposeFrame();
}

void MessageWindow::ComposeFrame() {
    PixelSurface* image = style >= 0 && style <= 4 ? surfaces[style] : nullptr;
    PixelSurface* box = surfaces[kComposed];
    if (image == nullptr || box == nullptr) return;
    uint32_t o = g_systemSettings.data.windowOpacity;
    // The two rectangles are scratch rows inside the style picture, below the nine button rows,
    // which end at 604 + 18 × 9 = 766. The picture must therefore be at least 1078 rows high.
    const Rect flat = {0, 922, 800, 1078};
    const Rect scaled = {0, 766, 800, 922};
    const Rect frame = {0, 136, 800, 292};
    image->Fill(o | (o << 8) | (o << 16), &flat);
    image->Fill(0, &scaled);
    image->BlitMask(0, 766, image, &flat, image, 0, 448);  // the darkening mask scaled by the opacity
    box->BlitMask(0, 0, image, &frame, image, 0, 292);
    // The flat area changes its role here: it was the grey source for the scaled mask and is now
    // the black laid over the box, so this fill cannot move up.
    image->Fill(0, &flat);
    box->BlitMask(0, 0, image, &flat, image, 0, 766);
}

void MessageWindow::DrawWindow(PixelSurface* surface) {
    PixelSurface* dest = surface != nullptr ? surface : g_app.backSurface;
    if (dest == nullptr || surfaces[kComposed] == nullptr) return;
    const Rect box = {0, 0, 800, 156};
    dest->Blit(windowRect.left, windowRect.top, surfaces[kComposed], &box);
}

void MessageWindow::DrawButtonBar(PixelSurface* dest, int32_t highlighted, int32_t autoOn, int32_t skipOn) {
    if (shown == 0 || dest == nullptr) return;
    PixelSurface* image = style >= 0 && style <= 4 ? surfaces[style] : nullptr;
    if (surfaces[kComposed] != nullptr) {
        // Row 13 of the composed box is screen row 444 + 13 = 457, so this restores the background
        // exactly under the bar.
        const Rect bar = {198, 13, 800, 31};
        dest->Blit(198, 457, surfaces[kComposed], &bar);
    }
    if (image != nullptr) {
        // A replayed scene cannot be saved or loaded: its bar has no such buttons.
        const int32_t first = g_script.replayMode != 0 ? 2 : 0;
        for (int32_t i = first; i < 9; ++i) {
            if (i == highlighted) continue;
            // Button 3 takes picture rows 658 to 676 and lands at x = 198 + 198 = 396. The normal
            // face has its mask at column 128, the lit one at column 192.
            const Rect normal = {0, 604 + 18 * i, 64, 622 + 18 * i};
            dest->BlitMask(198 + 66 * i, 457, image, &normal, image, 128, 604 + 18 * i);
        }
        if (highlighted >= first && highlighted <= 8) {
            int32_t h = highlighted;
            const Rect lit = {64, 604 + 18 * h, 128, 622 + 18 * h};
            dest->BlitMask(198 + 66 * h, 457, image, &lit, image, 192, 604 + 18 * h);
        }
    }
    const Rect back = {0, 0, 96, 64};
    // Restored on every call while the box is shown, so the last indicator frame disappears when
    // auto and skip are both off.
    if (surfaces[kIndicatorBack] != nullptr) dest->Blit(700, 20, surfaces[kIndicatorBack], &back);
    PixelSurface* indicator = surfaces[kIndicatorImage];
    // Auto and skip share the frame counter and deadline; at most one frame step per call.
    auto drawIndicator = [&](uint32_t period, int32_t firstRow) {
        uint32_t now = platform::GetTime();
        if (platform::TimeReached(now, indicatorDeadline + 1)) {
            indicatorFrame = (indicatorFrame + 1) % 4;
            indicatorDeadline = now + period;
        }
        if (indicator == nullptr) return;
        // The four auto frames fill rows 0 to 144 and the skip frames follow them: skip frame 2
        // starts at 144 + 72 = 216.
        int32_t top = firstRow + 36 * indicatorFrame;
        const Rect frame = {0, top, 88, top + 36};
        dest->BlitMask(700, 20, indicator, &frame, indicator, 88, top);
    };
    if (autoOn == 1) drawIndicator(400, 0);
    if (skipOn == 1) drawIndicator(300, 144);
}

void MessageWindow::HideButtonBar(PixelSurface* dest) {
    if (shown == 0 || dest == nullptr) return;
    const Rect bar = {198, 13, 800, 31};
    if (surfaces[kComposed] != nullptr) dest->Blit(198, 457, surfaces[kComposed], &bar);
    const Rect back = {0, 0, 96, 64};
    if (surfaces[kIndicatorBack] != nullptr) dest->Blit(700, 20, surfaces[kIndicatorBack], &back);
}

// LayoutEntry sets the state colours back to the defaults, which DrawGlyph shows as the configured
// ones. While its caches hold the defaults, as at the start, DrawGlyph does no fill, so the fills
// here are what bring new settings to the screen.
void MessageWindow::ApplyConfigColours() {
    textColour = ConfigColour(0);
    shadowColour = ConfigColour(1);
    FillColourSurface(kTextColour, textColour);
    FillColourSurface(kShadowColour, shadowColour);
}
