// The box: pictures, composition of the frame and darkening, the button bar and indicator,
// and drawing one glyph from the mask onto the screen.
#include "app/Application.h"
#include "app/Globals.h"
#include "app/SystemSettings.h"
#include "engine/Surface.h"
#include "message/MessageWindow.h"

uint32_t MessageWindow::ConfigColour(int32_t entry) {
    const ArgbColour& c = g_systemSettings.data.colours[entry & 3];
    return static_cast<uint32_t>(c.red) | (static_cast<uint32_t>(c.green) << 8) | (static_cast<uint32_t>(c.blue) << 16);
}

int32_t MessageWindow::ConfigAlpha(int32_t entry) { return g_systemSettings.data.colours[entry & 3].alpha; }

void MessageWindow::LoadPictures() {}

void MessageWindow::DrawGlyph(PixelSurface* dest, const GlyphInfo& glyph, int32_t logIndex, int32_t logPage) {
    if (dest == nullptr) return;
    if (g_app.g_antiAlias == 1) {
        int32_t first = logPage == 0 ? 0 : 2;
        // Glyphs of the default colours show the configured ones, also after a coloured glyph.
        if (shadowColourCache != glyph.shadowColour) {
            FillColourSurface(kShadowColour, glyph.shadowColour == defaultShadowColour ? ConfigColour(first + 1)
                                                                                      : glyph.shadowColour);
            shadowColourCache = glyph.shadowColour;
        }
        if (textColourCache != glyph.textColour) {
            FillColourSurface(kTextColour, glyph.textColour == defaultTextColour ? ConfigColour(first) : glyph.textColour);
            textColourCache = glyph.textColour;
        }
        (void)logIndex;
    }
}

void MessageWindow::ToggleVisible(PixelSurface*) { shown = shown != 0 ? 0 : 1; }

void MessageWindow::RestartReveal(PixelSurface* surface) {
    revealCursor = glyphs;
    DrawWindow(surface);
}

void MessageWindow::CaptureBackground(PixelSurface*) {}
void MessageWindow::ComposeFrame() {}
void MessageWindow::DrawWindow(PixelSurface*) {}
void MessageWindow::DrawButtonBar(PixelSurface*, int32_t, int32_t, int32_t) {}

void MessageWindow::ApplyConfigColours() {
    textColour = ConfigColour(0);
    shadowColour = ConfigColour(1);
    FillColourSurface(kTextColour, textColour);
    FillColourSurface(kShadowColour, shadowColour);
}
