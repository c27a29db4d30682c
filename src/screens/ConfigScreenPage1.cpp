// Page 1 of the settings screen: input, the option buttons, sliders, font list and preview.
#include <algorithm>
#include <cstring>

#include "app/Application.h"
#include "app/Globals.h"
#include "app/InputManager.h"
#include "app/ProgramEntry.h"
#include "app/SystemSettings.h"
#include "engine/String.h"
#include "engine/Surface.h"
#include "message/FontFamilyTable.h"
#include "message/MessageWindow.h"
#include "message/PlatformGlyphSource.h"
#include "platform/Keys.h"
#include "screens/ConfigScreen.h"

namespace {

// Turns input on the settings page into changes of the system settings and draws the page from
// those same settings. An input step polls first: a pointer move only updates the hover or starts
// a drag, and other input is dispatched by its code. The hovered item links the two halves, since
// keys and pointer both set it and the drawing picks the lit pictures by it. Drawing goes through
// a signature of the visible values, so an unchanged page costs nothing. The text mask is shared
// by the text drawing here and must be black again after each use.
constexpr uint32_t kMaskBlack = 0xFF000000;
// Three pixels left of the bar: the knob picture is 7 pixels wide, so drawn at 456 its middle
// column falls on 459.
constexpr int32_t kKnobLeft = 456;
constexpr int32_t kBarLeft = 459;
// 459 + 256, so a cursor held to the bar gives the positions 0 to 256, both ends included.
constexpr int32_t kBarRight = 715;
constexpr Rect kKnob = {744, 600, 751, 619};
constexpr Rect kKnobLit = {744, 619, 751, 638};
// The knob's mask lies directly right of its picture in the same image, on the same rows.
constexpr int32_t kKnobMaskX = 751;
constexpr const char* kPlainSample = "テキストは、このように表示されます。";
constexpr const char* kSampleName = "ミナ";
constexpr const char* kSampleLine = "「ようこそ、旅の人」";

// The option buttons: item id (also its picture row) and its place on the page.
struct OptionButton {
    // The id also selects the picture: item 5 uses the rows from 600 + 26 * 5 = 730 to 756.
    // Renumbering an item therefore means moving its picture.
    int32_t item;
    int32_t x;
    int32_t y;
};
constexpr OptionButton kOptions[] = {
    {ConfigScreen::kItemFullScreen, 70, 134}, {ConfigScreen::kItemWindow, 218, 134},
    {ConfigScreen::kItemEffectsOn, 70, 214},  {ConfigScreen::kItemEffectsOff, 218, 214},
    {ConfigScreen::kItemSkipUnread, 70, 323}, {ConfigScreen::kItemSkipReadOnly, 218, 323},
    {ConfigScreen::kItemStopSkip, 70, 385},   {ConfigScreen::kItemKeepSkip, 218, 385},
};

// The three buttons at the top: item, place and picture row.
struct TopButton {
    int32_t item;
    int32_t x;
    int32_t row;
};
constexpr TopButton kTopButtons[] = {
    {ConfigScreen::kItemDefaults, 415, 630},
    {ConfigScreen::kItemDeleteAll, 540, 660},
    {ConfigScreen::kItemReturn, 665, 690},
};

// Compares against exact values, so a setting that holds neither value of its pair shows both
// buttons unselected. The display mode differs: whatever is not 1 counts as the window.
bool OptionSelected(int32_t item) {
    const SystemData& d = g_systemSettings.data;
    switch (item) {
        case ConfigScreen::kItemFullScreen: return d.fullScreen == 1;
        case ConfigScreen::kItemWindow: return d.fullScreen != 1;
        case ConfigScreen::kItemEffectsOn: return d.effectMode == kEffectModeAll;
        case ConfigScreen::kItemEffectsOff: return d.effectMode == kEffectModeNone;
        case ConfigScreen::kItemSkipReadOnly: return d.skipUnread == 0;
        case ConfigScreen::kItemSkipUnread: return d.skipUnread == 1;
        case ConfigScreen::kItemKeepSkip: return d.keepSkipAfterChoice == 1;
        case ConfigScreen::kItemStopSkip: return d.keepSkipAfterChoice == 0;
        default: return false;
    }
}

// The arrow-key table: where Up and Down lead from each item. An entry picks between two
// items by a setting, so the cursor lands on the option in force.
int32_t ByFullScreen() { return g_systemSettings.data.fullScreen == 0 ? 1 : 0; }
int32_t ByEffectMode() { return g_systemSettings.data.effectMode == 0 ? 2 : 3; }
int32_t BySkipUnread() { return g_systemSettings.data.skipUnread == 0 ? 4 : 5; }
int32_t ByKeepSkip() { return g_systemSettings.data.keepSkipAfterChoice == 0 ? 7 : 6; }

// One row for each item the vertical arrows can leave. A function pointer, when set, wins over the
// fixed item of the same direction, which is then ignored and written as 0.
struct ArrowRow {
    int32_t item;
    int32_t (*up)();
    int32_t (*down)();
    int32_t upItem;    // used when up is null
    int32_t downItem;  // used when down is null
};
// Down runs through the option pairs 0/1, 2/3, 4/5, 6/7 to item 31, then along 8, 9, 44, 45, 39 to
// 42 and 22 back to 31. Ids that are not listed here restart at the display mode.
const ArrowRow kArrows[] = {
    {0, nullptr, ByEffectMode, 33, 0},  {1, nullptr, ByEffectMode, 33, 0},
    {2, ByFullScreen, BySkipUnread, 0, 0}, {3, ByFullScreen, BySkipUnread, 0, 0},
    {4, ByEffectMode, ByKeepSkip, 0, 0}, {5, ByEffectMode, ByKeepSkip, 0, 0},
    {6, BySkipUnread, nullptr, 0, 31},  {7, BySkipUnread, nullptr, 0, 31},
    {8, ByKeepSkip, nullptr, 0, 9},     {9, nullptr, nullptr, 8, 44},
    {22, nullptr, nullptr, 42, 31},     {31, nullptr, nullptr, 22, 8},
    {33, nullptr, nullptr, 22, 8},      {34, nullptr, nullptr, 22, 8},
    {39, nullptr, nullptr, 45, 40},     {40, nullptr, nullptr, 39, 41},
    {41, nullptr, nullptr, 40, 42},     {42, nullptr, nullptr, 41, 22},
    {44, nullptr, nullptr, 9, 45},      {45, nullptr, nullptr, 44, 39},
};

}  // namespace

// Gives the left edge of the knob picture, not its centre. The two speeds are stored as waits, so
// a smaller number puts the knob further right.
int32_t ConfigScreen::KnobX(int32_t item) const {
    const SystemData& d = g_systemSettings.data;
    switch (item) {
        // The fastest speed sits at the right end, where the formula alone would fall short.
        case kItemTextSpeed:
            // A text speed of 50 gives 256 * 150 / 200 = 192, so x = 648. At 1 the division would
            // give 254, two pixels short of the end. Capping at 200 keeps a larger stored value
            // from pushing the knob left of the bar.
            return d.textSpeed <= 1 ? kKnobLeft + 256 : kKnobLeft + 256 * (200 - std::min(d.textSpeed, 200)) / 200;
        case kItemAutoSpeed:
            return d.autoSpeed <= 1 ? kKnobLeft + 256 : kKnobLeft + 256 * (50 - std::min(d.autoSpeed, 50)) / 50;
        // Opacity is one pixel per step: 255 puts the knob at 711, one pixel before the end that
        // the speeds reach.
        case kItemOpacity: return kKnobLeft + d.windowOpacity;
        default: return kKnobLeft;
    }
}

// Folds the values into one 64-bit hash by xor and multiply, so their order counts as well. A new
// setting that changes the page's look has to be added here, or changing it would not trigger a
// redraw.
uint64_t ConfigScreen::PageSignature() const {
    const SystemData& d = g_systemSettings.data;
    uint64_t h = 1469598103934665603ull;
    auto mix = [&h](uint64_t v) { h = (h ^ v) * 1099511628211ull; };
    for (uint64_t v : {uint64_t(uint32_t(hovered)), uint64_t(d.fullScreen), uint64_t(d.effectMode),
                       uint64_t(d.skipUnread), uint64_t(d.keepSkipAfterChoice), uint64_t(uint32_t(d.textSpeed)),
                       uint64_t(uint32_t(d.autoSpeed)), uint64_t(d.windowOpacity), uint64_t(uint32_t(listOffset)),
                       uint64_t(uint32_t(faceChanged))}) {
        mix(v);
    }
    for (const char* c = d.fontFace; *c != 0 && c < d.fontFace + sizeof d.fontFace; ++c) mix(uint8_t(*c));
    return h;
}

// Updates the hover before BeginDrag, which decides by the hovered item. The input is not consumed
// here, and a true result tells the caller to skip its own handling for this step.
bool ConfigScreen::PollPointerMove() {
    g_input.Poll();
    if (!g_input.MouseMoved(g_app.mainWindow)) return false;
    previous = hovered;
    hovered = cursor = g_input.ZoneAt(g_app.mainWindow);
    BeginDrag();
    return true;
}

void ConfigScreen::HandleInputPage1() {
    if (PollPointerMove()) return;
    const int32_t code = g_input.Current();
    switch (code) {
        case kInputLeftButton:
        case platform::VK_RETURN: Activate(); break;
        case kInputRightButton:
        case platform::VK_ESCAPE:
            // Hands the chosen font to the message window before the screen is left.
            g_messageWindow.SetBaseFace(g_systemSettings.data.fontFace);
            Leave();
            break;
        case platform::VK_PRIOR:
        case platform::VK_NEXT:
            // The step can run past either end of the list, and also below zero; WrapListOffset
            // brings it back into range. The page keys move by 5, the wheel by 1.
            listOffset = WrapListOffset(listOffset + (code == platform::VK_PRIOR ? -kListStep : kListStep),
                                        g_fontFamilies.count);
            g_input.Consume();
            break;
        case kInputWheelForward:
        case kInputWheelBack:
            listOffset = WrapListOffset(listOffset + (code == kInputWheelForward ? -1 : 1), g_fontFamilies.count);
            g_input.Consume();
            break;
        case 'F':
        case 'W':
            HandleDisplayKey(code);
            g_input.Consume();
            break;
        case platform::VK_UP:
        case platform::VK_DOWN:
        case platform::VK_LEFT:
        case platform::VK_RIGHT: MoveCursor(code); break;
        default:
            if (cursor == -1) {
                // With nothing under the cursor yet, the zone below a resting pointer is taken up,
                // so an item lights without the pointer having to move.
                hovered = cursor = g_input.ZoneAt(g_app.mainWindow);
            } else {
                previous = cursor;
            }
            break;
    }
}

// Up and Down follow the arrow table; Left and Right depend on the item: a slider changes its
// value, an option switches to its partner, a top button moves round the ring. On other items Left
// and Right do nothing, but the key is consumed all the same.
void ConfigScreen::MoveCursor(int32_t key) {
    const bool vertical = key == platform::VK_UP || key == platform::VK_DOWN;
    // A negative value means the cursor stays where it is, as after a slider change.
    int32_t next = -2;
    if (vertical) {
        next = ByFullScreen();  // from nowhere, or an item the table does not list
        for (const ArrowRow& row : kArrows) {
            if (row.item != hovered) continue;
            if (key == platform::VK_UP) {
                next = row.up != nullptr ? row.up() : row.upItem;
            } else {
                next = row.down != nullptr ? row.down() : row.downItem;
            }
        }
    } else if (hovered == kItemTextSpeed || hovered == kItemAutoSpeed || hovered == kItemOpacity) {
        ChangeSlider(hovered, key == platform::VK_LEFT ? -1 : 1);
    } else if (hovered >= 0 && hovered <= 7) {
        // Flipping the lowest bit swaps 0 with 1, 2 with 3, 4 with 5 and 6 with 7, so the pairs
        // must keep an even id followed by the next odd one.
        next = hovered ^ 1;  // the other button of its pair
    } else if (hovered == kItemReturn || hovered == kItemDefaults || hovered == kItemDeleteAll) {
        // The three top buttons form a ring: Right goes 31 → 33 → 34 → 31.
        static constexpr int32_t kRing[] = {kItemReturn, kItemDefaults, kItemDeleteAll};
        int32_t at = hovered == kItemReturn ? 0 : hovered == kItemDefaults ? 1 : 2;
        // Left adds 2 instead of subtracting 1, which keeps the index from going negative: from
        // item 31 it is (0 + 2) % 3 = 2, item 34.
        next = kRing[(at + (key == platform::VK_RIGHT ? 1 : 2)) % 3];
    }
    if (next >= 0) {
        previous = cursor;
        cursor = hovered = next;
    }
    g_input.Consume();
}

// Moves one slider by a single step. The speeds subtract the delta, so Right takes a text speed of
// 50 to 49, a shorter wait.
void ConfigScreen::ChangeSlider(int32_t item, int32_t delta) {
    SystemData& d = g_systemSettings.data;
    // Left slows the text down (a longer wait) and makes the box clearer.
    if (item == kItemTextSpeed) d.textSpeed = std::clamp(d.textSpeed - delta, 1, 200);
    if (item == kItemAutoSpeed) d.autoSpeed = std::clamp(d.autoSpeed - delta, 1, 50);
    // The sum is formed as an int and clamped before the cast; otherwise 255 + 1 would wrap round
    // to 0 and turn the box clear.
    if (item == kItemOpacity) d.windowOpacity = static_cast<uint8_t>(std::clamp(d.windowOpacity + delta, 0, 255));
}

// Serves both pages, whose slider ids do not overlap. It only switches the state.
void ConfigScreen::BeginDrag() {
    const int32_t code = g_input.Current();
    if (code != kInputLeftButton && code != kInputDrag) return;
    if (hovered == kItemTextSpeed || hovered == kItemAutoSpeed || hovered == kItemOpacity) state = kStateDragPage1;
    if (hovered >= kItemSlider0 && hovered < kItemSlider0 + kMixerRows) state = kStateDragPage2;
}

void ConfigScreen::DragSlider(int32_t item) {
    int x = 0, y = 0;
    platform::GetCursorPos(g_app.mainWindow, &x, &y);
    // Only x counts and it is clamped, so the value holds at the end of the bar when the pointer
    // runs past it. A cursor at x = 587 gives v = 128.
    const int32_t v = std::clamp(x, kBarLeft, kBarRight) - kBarLeft;
    SystemData& d = g_systemSettings.data;
    if (item == kItemTextSpeed) d.textSpeed = TextSpeedAt(v);
    if (item == kItemAutoSpeed) d.autoSpeed = AutoSpeedAt(v);
    // The 257 positions have to fit a byte: 256 becomes 255, and both 0 and 1 become 0.
    if (item == kItemOpacity) d.windowOpacity = static_cast<uint8_t>(std::max(v - 1, 0));
    DrawHoverPicture();
}

// Redraws in layers: background, page state, preview, hover mark. The mark comes last because it
// covers the normal picture of the hovered item.
void ConfigScreen::DrawHoverPicture() {
    PixelSurface* back = g_app.backSurface;
    if (back == nullptr) return;
    const uint64_t signature = PageSignature();
    const bool previewDue = faceChanged != 0 || opacityShown != g_systemSettings.data.windowOpacity;
    // A step that changes nothing on the page draws nothing.
    if (drawnValid && signature == drawnSignature && !previewDue) return;
    if (page1Image != nullptr) {
        // Stops at 444, where the preview strip begins; DrawPreview restores that strip itself
        // when it has to be redrawn.
        const Rect top = {20, 0, 800, 444};
        back->Blit(20, 0, page1Image, &top);
    }
    DrawPageState(back);
    DrawPreview(back, false);
    DrawHoverMark(back);
    // Hashed again because drawing changes hashed values: DrawPreview clears faceChanged and
    // DrawFontList may wrap listOffset. Storing the earlier hash would cause one more redraw.
    drawnSignature = PageSignature();
    drawnValid = true;
}

// Needs page1Image loaded; DrawPageState checks this before calling.
void ConfigScreen::DrawOptionButtons(PixelSurface* surface) {
    for (const OptionButton& b : kOptions) {
        const int32_t column = OptionSelected(b.item) ? 480 : 240;
        const Rect picture = {column, 600 + 26 * b.item, column + 120, 626 + 26 * b.item};
        surface->Blit(b.x, b.y, page1Image, &picture);
    }
}

void ConfigScreen::DrawKnob(PixelSurface* surface, int32_t x, int32_t y, bool lit) {
    const Rect& knob = lit ? kKnobLit : kKnob;
    surface->BlitMask(x, y, page1Image, &knob, page1Image, kKnobMaskX, knob.top);
}

void ConfigScreen::DrawKnobs(PixelSurface* surface) {
    DrawKnob(surface, KnobX(kItemTextSpeed), 151, false);
    DrawKnob(surface, KnobX(kItemAutoSpeed), 196, false);
    DrawKnob(surface, KnobX(kItemOpacity), 389, false);
}

// Renders the text into the mask, then pushes a plain white surface through it, so the mask alone
// shapes the letters. What lies beyond the given area is cut off. A font that cannot be selected
// draws nothing and leaves the mask untouched.
void ConfigScreen::DrawWhiteText(PixelSurface* surface, const char* face, int32_t height, int32_t width, int32_t x,
                                 int32_t y, const char* text, int32_t areaWidth, int32_t areaHeight) {
    if (textMask == nullptr || textColour == nullptr || text == nullptr) return;
    PlatformGlyphSource font(textMask->GetDC());
    LogFont logFont = styleA.font.logFont;
    logFont.height = height;
    logFont.width = width;
    CopyTextCut(logFont.faceName, face);
    if (font.SelectFont(logFont) != 1) return;
    g_messageWindow.DrawAntiAliasedText(&font, 0, 0, text, textMask);
    textColour->Fill(0x00FFFFFF, nullptr);
    const Rect area = {0, 0, areaWidth, areaHeight};
    surface->BlitMask(x, y, textColour, &area, textMask, 0, 0);
    // The next text is drawn into the same mask, so letters left here would show through it.
    textMask->Fill(kMaskBlack, nullptr);
    font.ReleaseFont();
}

void ConfigScreen::DrawFontList(PixelSurface* surface) {
    if (page1Image != nullptr) {
        const Rect list = {500, 272, 764, 338};
        surface->Blit(500, 272, page1Image, &list);
    }
    const int32_t count = g_fontFamilies.count;
    listOffset = WrapListOffset(listOffset, count);
    // Also keeps the remainder below from dividing by zero. The background is restored before this
    // point, so old rows are gone.
    if (count <= 0) return;  // nothing installed: the list stays empty
    for (int32_t k = 0; k < kFontRows; ++k) {
        // With fewer families than rows the names repeat: 3 families at offset 2 show 2, 0, 1, 2.
        // Each name is drawn in its own face.
        const char* name = g_fontFamilies.names[(listOffset + k) % count].CStr();
        DrawWhiteText(surface, name, 16, 8, 504, 274 + 16 * k, name, 222, 20);
    }
}

void ConfigScreen::DrawPageState(PixelSurface* surface) {
    if (surface == nullptr || page1Image == nullptr) return;
    const Rect upNormal = {600, 600, 672, 622}, upLit = {672, 600, 744, 622};
    const Rect downNormal = {600, 622, 672, 644}, downLit = {672, 622, 744, 644};
    surface->Blit(419, 279, page1Image, hovered == kItemListUp ? &upLit : &upNormal);
    surface->Blit(419, 309, page1Image, hovered == kItemListDown ? &downLit : &downNormal);
    for (const TopButton& b : kTopButtons) {
        const int32_t column = hovered == b.item ? 120 : 0;
        const Rect picture = {column, b.row, column + 120, b.row + 30};
        surface->Blit(b.x, 15, page1Image, &picture);
    }
    DrawOptionButtons(surface);
    const char* face = g_systemSettings.data.fontFace;
    // The chosen font's name, written in that font at the size of the message style.
    DrawWhiteText(surface, face, styleA.font.logFont.height, styleA.font.logFont.width, 503, 242, face, 300, 24);
    DrawKnobs(surface);
    DrawFontList(surface);
}

void ConfigScreen::DrawHoverMark(PixelSurface* surface) {
    if (page1Image == nullptr) return;
    for (const OptionButton& b : kOptions) {
        if (b.item != hovered) continue;
        const Rect picture = {360, 600 + 26 * b.item, 480, 626 + 26 * b.item};
        surface->Blit(b.x, b.y, page1Image, &picture);
    }
    if (hovered == kItemTextSpeed || hovered == kItemAutoSpeed || hovered == kItemOpacity) {
        const int32_t y = hovered == kItemTextSpeed ? 151 : hovered == kItemAutoSpeed ? 196 : 389;
        DrawKnob(surface, KnobX(hovered), y, true);
    }
    if (hovered >= kItemFontRow0 && hovered <= kItemFontRow3) {
        const int32_t k = hovered - kItemFontRow0;
        const Rect row = {503, 274 + 16 * k, 762, 290 + 16 * k};
        // The blend works on the pixels already there, so the list must be drawn first, and afresh
        // each time, or the tint would build up. Item 41 is k = 2 and covers the rows 306 to 322.
        surface->ColorDodgeColor(row.left, row.top, 0x00FF0080, &row);
    }
}

// Redraws the strip below 444 only when the opacity or the font has changed, unless forced. With
// no surface given it draws to the back surface.
void ConfigScreen::DrawPreview(PixelSurface* surface, bool force) {
    PixelSurface* dest = surface != nullptr ? surface : g_app.backSurface;
    const SystemData& d = g_systemSettings.data;
    if (dest == nullptr) return;
    if (!force && faceChanged == 0 && opacityShown == d.windowOpacity) return;
    // Both markers are settled before drawing, so the early returns below do not leave the preview
    // due on every step.
    opacityShown = d.windowOpacity;
    faceChanged = 0;
    if (page1Image != nullptr) {
        const Rect box = {0, 444, 800, 600};
        dest->Blit(0, 444, page1Image, &box);
    }
    if (styleImage != nullptr) {
        // The text box as the game composes it, on the screen's own copy of its picture.
        const uint32_t o = d.windowOpacity;
        const Rect flat = {0, 604, 800, 760};
        const Rect scaled = {0, 760, 800, 916};
        const Rect frame = {0, 136, 800, 292};
        // A grey of the opacity's level: 128 gives 0x00808080.
        styleImage->Fill(o | (o << 8) | (o << 16), &flat);
        styleImage->Fill(0, &scaled);
        // Pushes the grey through the box's mask at row 448, which yields a mask weakened by the
        // opacity at row 760. The target was cleared first, so nothing from the previous opacity
        // remains.
        styleImage->BlitMask(0, 760, styleImage, &flat, styleImage, 0, 448);
        dest->BlitMask(0, 444, styleImage, &frame, styleImage, 0, 292);
        // The flat area is used a second time, now as the black that the weakened mask lays over
        // the frame. Refilling it earlier would spoil that mask.
        styleImage->Fill(0, &flat);
        dest->BlitMask(0, 444, styleImage, &flat, styleImage, 0, 760);
    }
    if (g_app.g_antiAlias == 1) {
        if (textMask == nullptr || textColour == nullptr) return;
        PlatformGlyphSource font(textMask->GetDC());
        LogFont logFont = savedStyleA.font.logFont;
        CopyTextCut(logFont.faceName, d.fontFace);
        if (font.SelectFont(logFont) != 1) return;
        struct Line {
            const char* text;
            int32_t x, y;
        };
        const Line lines[] = {{kSampleName, 20, 458}, {kSampleLine, 20, 488}};
        const Rect area = {0, 0, 220, 40};
        for (const Line& line : lines) {
            g_messageWindow.DrawAntiAliasedText(&font, 0, 0, line.text, textMask);
            // Entry 1 goes first, one pixel right and down, and entry 0 on top of it, which gives
            // a shadow. One rendered mask serves both passes.
            for (int32_t entry : {1, 0}) {
                const ArgbColour& c = d.colours[entry];
                // Red sits in the lowest byte, so pure red is 0x000000FF.
                textColour->Fill(static_cast<uint32_t>(c.red) | (uint32_t{c.green} << 8) | (uint32_t{c.blue} << 16),
                                 nullptr);
                const int32_t shift = entry == 1 ? 1 : 0;
                dest->BlitMaskAlpha(line.x + shift, line.y + shift, textColour, &area, textMask, 0, 0,
                                    c.alpha / 255.0f);
            }
            textMask->Fill(kMaskBlack, nullptr);
        }
        font.ReleaseFont();
        return;
    }
    if (!layoutReady) return;
    // The shadow is switched on in a copy, and styleA is set again after rendering, so the layout
    // does not keep the preview's style.
    TextStyle shadowed = styleA;
    shadowed.font.shadowOn = 1;
    layoutA.SetStyle(&shadowed);
    layoutA.ClearAndRender(kPlainSample);
    layoutA.SetStyle(&styleA);
    PixelSurface* rendered = layoutA.GetSurface();
    if (rendered == nullptr) return;
    const Rect line = {0, 0, 640, 20};
    dest->BlitKey(420, 460, rendered, &line, TextLayout::kDefaultColourKey);
}
