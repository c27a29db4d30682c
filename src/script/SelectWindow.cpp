/*
 * Shows a list of choices over the current picture and tracks which one the mouse is on. Open must
 * come first: it sets the count, the area and the text styles and keeps a copy of the picture.
 * SetChoice then stores a text, places its hot zone and stamps its plate into that copy. DrawHover
 * puts the copy back and paints the choices over it, which wipes the previous highlight. Close
 * frees the texts and surfaces and disables the zones.
 */
#include "script/SelectWindow.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

#include "app/Application.h"
#include "app/Globals.h"
#include "app/InputManager.h"
#include "engine/DisplayDevice.h"
#include "engine/Surface.h"
#include "message/MessageWindow.h"
#include "message/PlatformGlyphSource.h"
#include "platform/MessageBox.h"

namespace {

constexpr int32_t kPlateHeight = 56;
constexpr int32_t kNormalPlateRow = 0;
constexpr int32_t kHighlightPlateRow = 56;
// The plate picture is a stack of strips 56 pixels high that carries its own masks: the normal and
// highlighted plates share the mask at 112, while the plate stamped into the screen copy uses the
// one at 224.
constexpr int32_t kPlateMaskRow = 112;
constexpr int32_t kScreenPlateRow = 168;
constexpr int32_t kScreenPlateMaskRow = 224;
constexpr int32_t kPlateWidth = 584;
constexpr int32_t kScreenPlateWidth = 586;
constexpr int32_t kTextHeight = 20;
constexpr uint32_t kMaskBlack = 0xFF000000;
constexpr uint32_t kShadowColour = 0xFF444444;

// Every pixel of the surface, top byte included.
void FillWhole(PixelSurface* surface, uint32_t value) {
    if (!surface) return;
    auto* pixels = static_cast<uint32_t*>(surface->Lock());
    if (!pixels) return;
    for (int32_t y = 0; y < surface->Height(); ++y) {
        // The pointer counts 32-bit pixels, so Pitch is used here as pixels per row, not bytes.
        std::fill_n(pixels + static_cast<size_t>(y) * static_cast<size_t>(surface->Pitch()), surface->Width(), value);
    }
    surface->Unlock();
}

}  // namespace

void SelectWindow::RowsFor(int32_t n, int32_t* first, int32_t* step) {
    // 2 to 4 as the game has always placed them; 1, 5 and 6 centred on the same middle row.
    switch (n) {
        case 1: *first = 225; *step = 0; break;
        case 2: *first = 140; *step = 170; break;
        case 3: *first = 120; *step = 100; break;
        case 4: *first = 90; *step = 90; break;
        case 5: *first = 75; *step = 75; break;
        default: *first = 60; *step = 66; break;
    }
}

// Prepares everything that depends on the number of choices and the area, but no texts; SetChoice
// refuses an index until the count is set here. Surfaces left from an earlier Open are reused and
// only given their new size.
void SelectWindow::Open(PixelSurface* surface, const Rect* givenArea, int32_t n) {
    if (!surface || !givenArea || n < 1 || n > kMaxChoices) return;
    DisplayDevice* display = g_app.display;
    if (!display) return;
    area = *givenArea;
    const int32_t width = area.right - area.left;
    const int32_t height = area.bottom - area.top;
    textLayout.Detach();
    textLayout.Attach(display, width, height);

    if (textLayout.GetDefaultStyle(&normalStyle) != kStatusOk) return;
    FontRecord& font = normalStyle.font;
    font.logFont.height = 20;
    font.logFont.width = 10;
    const char* face = g_messageWindow.faces[g_messageWindow.selectedFace].CStr();
    if (face && face[0]) {
        std::strncpy(font.logFont.faceName, face, sizeof font.logFont.faceName - 1);
        // strncpy writes no terminator when the name fills the buffer, so the last byte is set by
        // hand.
        font.logFont.faceName[sizeof font.logFont.faceName - 1] = 0;
    }
    font.textColor = 0x00FFFFFF;
    font.shadowColor = 0;
    font.shadowOn = 1;
    font.doubleDrawOn = 1;
    textLayout.SetStyle(&normalStyle);

    if (!textSurface) textSurface = display->CreateDrawingSurface(1);
    if (textSurface) {
        textSurface->Release();
        textSurface->Create(width, height);
        // This surface serves as the mask for smoothed text and has to start black, or old content
        // would show through as letters.
        FillWhole(textSurface, kMaskBlack);
    }
    if (!colourSurface) colourSurface = display->CreateDrawingSurface(0);
    if (colourSurface) {
        colourSurface->Release();
        colourSurface->Create(width, height);
    }
    if (!platePicture) {
        platePicture = display->CreateSurface(0);
        if (platePicture) g_app.LoadImage(platePicture, "p_select");
    }

    hoverStyle = normalStyle;
    hoverStyle.font.textColor = 0x00FFFFFF;

    if (!screenCopy) screenCopy = display->CreateDrawingSurface(0);
    if (screenCopy) {
        screenCopy->Release();
        screenCopy->Create(800, 600);
        // Taken before any plate or text is drawn; DrawHover relies on this copy to restore the
        // picture.
        screenCopy->Blit(0, 0, surface, nullptr);
    }
    count = n;
    open = 1;
    // Turns off zones 12 to 17, so a shorter list does not keep zones of a longer one; SetChoice
    // sets those in use.
    g_input.DisableZones(kFirstZone, kFirstZone + kMaxChoices - 1);
    lastHover = kNoHover;
}

// Rows are screen coordinates and only x follows the area. With three choices, index 2 gets y =
// 120 + 2 * 100 = 320; its plate starts 19 above at 301 and its hot zone covers 310 to 350.
void SelectWindow::SetChoice(int32_t i, const char* text) {
    if (i < 0 || i >= count || i >= kMaxChoices || !text) return;
    int32_t first = 0;
    int32_t step = 0;
    RowsFor(count, &first, &step);
    Choice& choice = choices[i];
    choice.x = area.left + 70;
    choice.y = first + step * i;
    // The entry owns its copy of the text. The old one is freed before `text` is read, so `text`
    // must not be this entry's own string.
    delete[] choice.text;
    size_t length = std::strlen(text);
    choice.text = new (std::nothrow) char[length + 1];
    if (!choice.text) {
        platform::MessageBox(nullptr, "メモリ確保に失敗しました", g_app.identity.CStr(), platform::MB_ICONEXCLAMATION);
        std::exit(0);
    }
    std::memcpy(choice.text, text, length + 1);
    g_input.SetHotZone(kFirstZone + i, choice.x, choice.y - 10, kZoneWidth, 40);
    if (screenCopy && platePicture) {
        Rect plate = {0, kScreenPlateRow, kScreenPlateWidth, kScreenPlateRow + kPlateHeight};
        // The plate goes into the copy, not onto the screen, so it comes back whenever DrawHover
        // restores the picture.
        screenCopy->BlitMask(choice.x - 30, choice.y - 19, platePicture, &plate, platePicture, 0, kScreenPlateMaskRow);
    }
}

// Sets zones that cover just the text line, 20 pixels from y, where SetChoice makes them 40 high
// starting 10 above it. Needs the positions SetChoice stored.
void SelectWindow::RegisterZones() {
    for (int32_t i = 0; i < count && i < kMaxChoices; ++i) {
        g_input.SetHotZone(kFirstZone + i, choices[i].x, choices[i].y, kZoneWidth, kTextHeight);
    }
}

void SelectWindow::DrawPlate(PixelSurface* surface, const Choice& choice, int32_t plateRow) {
    if (!platePicture) return;
    Rect plate = {0, plateRow, kPlateWidth, plateRow + kPlateHeight};
    surface->BlitMask(choice.x - 30, choice.y - 19, platePicture, &plate, platePicture, 0, kPlateMaskRow);
}

// With smoothing on, the text is rendered as a mask through which flat colours are blitted;
// otherwise TextLayout renders it and the colour key leaves out its background. Both copy a strip
// 20 pixels high, so further lines would not appear.
void SelectWindow::DrawText(PixelSurface* surface, const Choice& choice, const TextStyle& style) {
    if (!choice.text) return;
    const int32_t width = area.right - area.left;
    if (g_app.g_antiAlias == 1) {
        if (!textSurface || !colourSurface) return;
        PlatformGlyphSource font(textSurface->GetDC());
        LogFont logFont = style.font.logFont;
        if (font.SelectFont(logFont) != 1) return;
        g_messageWindow.DrawAntiAliasedText(&font, 0, 0, choice.text, textSurface);
        Rect line = {0, 0, width, kTextHeight};
        FillWhole(colourSurface, kShadowColour);
        // The shadow goes first, one pixel right and down, so that the text colour covers it where
        // they overlap.
        surface->BlitMask(choice.x + 1, choice.y + 1, colourSurface, &line, textSurface, 0, 0);
        FillWhole(colourSurface, 0xFF000000 | ColourToPixel(style.font.textColor));
        surface->BlitMask(choice.x, choice.y, colourSurface, &line, textSurface, 0, 0);
        // The next choice draws into the same mask, so this text has to be wiped first.
        FillWhole(textSurface, kMaskBlack);
        font.ReleaseFont();
        return;
    }
    textLayout.SetStyle(&style);
    textLayout.ClearAndRender(choice.text);
    PixelSurface* rendered = textLayout.GetSurface();
    if (!rendered) return;
    Rect line = {0, 0, width, kTextHeight};
    surface->BlitKey(choice.x, choice.y, rendered, &line, TextLayout::kDefaultColourKey);
}

// `highlight` matters only with smoothing on. Without it no plate is drawn here, since the copy
// already holds them, and the hovered style applies to Draw as well.
void SelectWindow::DrawChoices(PixelSurface* surface, int32_t hoverId, bool highlight) {
    for (int32_t i = 0; i < count && i < kMaxChoices; ++i) {
        const bool hovered = kFirstZone + i == hoverId;
        if (g_app.g_antiAlias == 1) {
            const bool lit = highlight && hovered;
            DrawPlate(surface, choices[i], lit ? kHighlightPlateRow : kNormalPlateRow);
            DrawText(surface, choices[i], lit ? hoverStyle : normalStyle);
        } else {
            DrawText(surface, choices[i], hovered ? hoverStyle : normalStyle);
        }
    }
}

void SelectWindow::Draw(PixelSurface* surface, int32_t hoverId) {
    if (!surface || !screenCopy || count <= 0) return;
    DrawChoices(surface, hoverId, false);
}

void SelectWindow::DrawHover(PixelSurface* surface, int32_t hoverId) {
    if (!surface || !screenCopy || count <= 0) return;
    // An unchanged hover needs no repainting, only the area marked for update. The value -1 is
    // excepted and repaints each time.
    if (hoverId == lastHover && lastHover != -1) {
        g_updateRects.Add(area);
        return;
    }
    lastHover = hoverId;
    surface->Blit(0, 0, screenCopy, nullptr);
    DrawChoices(surface, hoverId, true);
    g_updateRects.Add(area);
}

// Also runs from the destructor. Texts and pointers are reset after being freed, so a second call
// finds nothing left to free.
void SelectWindow::Close() {
    for (Choice& choice : choices) {
        delete[] choice.text;
        choice = Choice{};
    }
    DisplayDevice* display = g_app.display;
    auto destroy = [display](auto*& surface) {
        if (surface && display) display->DestroySurface(surface);
        surface = nullptr;
    };
    destroy(screenCopy);
    destroy(textSurface);
    destroy(colourSurface);
    destroy(platePicture);
    textLayout.Detach();
    count = 0;
    open = 0;
    g_input.DisableZones(kFirstZone, kFirstZone + kMaxChoices - 1);
}
