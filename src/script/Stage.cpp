// The stage: background and 20 character layers composed on the back canvas, the colour fill,
// the colour modes, and the rebuild of a saved stage.
#include <cstring>

#include "app/Application.h"
#include "app/Globals.h"
#include "app/SaveSlots.h"
#include "app/SystemSettings.h"
#include "effects/EffectPlayer.h"
#include "effects/ScreenOverlay.h"
#include "engine/DisplayDevice.h"
#include "engine/Surface.h"
#include "message/MessageWindow.h"
#include "platform/Clock.h"
#include "script/DefineFile.h"
#include "script/FlagArithmetic.h"
#include "script/Script.h"

namespace {

constexpr int kSkipState = 6;
constexpr int32_t kScreenWidth = 800;
constexpr int32_t kScreenHeight = 600;
// Marks a saved layer 0 as a colour fill. A saved character has its own layer number as kind, so
// on layer 0 the value 12 cannot be mistaken for one.
constexpr uint8_t kFillKind = 12;
// Where CgMidAuto puts the centre of a picture, by position; 10 to 19 share the last.
constexpr int32_t kAutoCentres[Script::kLayerCount] = {175, 287, 400, 512, 625, 200, 327, 466, 600, 700,
                                                      600, 600, 600, 600, 600, 600, 600, 600, 600, 600};

// Surface objects stay allocated after their picture is released, so a pointer test alone does not
// tell whether there is something to draw.
bool HasPixels(const Surface* surface) { return surface != nullptr && surface->GetInfo().type != 0; }

bool ValidLayer(int32_t layer) { return layer >= 0 && layer < Script::kLayerCount; }

}  // namespace

// Resets the record and releases the picture but keeps the surface object, which SetLayer loads
// into again. The saved scenario state is not touched, and RestoreStage depends on that.
void Script::ClearLayer(int32_t layer) {
    if (!ValidLayer(layer)) return;
    layers[layer] = LayerRecord{};
    // A mouth still to be drawn for this picture would land on whatever takes its place.
    g_screenOverlay.DropLipFrames(layerSurfaces[layer]);
    if (layerSurfaces[layer]) layerSurfaces[layer]->Release();
}

// Loads a new background and, once that has worked, takes the characters off, both from the live
// layers and from the saved state. An empty name returns 0 before anything changes. A failed load
// also returns 0, but by then the old picture has been released, while the characters stay.
int Script::SetBackground(const char* name) {
    if (name == nullptr || name[0] == 0) return 0;
    g_screenOverlay.DropLipFrames(backgroundSurface);
    if (backgroundSurface) backgroundSurface->Release();
    SetStringFlag(backgroundName, kStageNameSize, name);
    if (!backgroundSurface || g_app.LoadImage(backgroundSurface, name) != 1) return 0;
    int32_t cg = g_defineFile.FindCgName(name);
    // The range test guards the index, as the lookup may give a number without an entry. The
    // settings are marked changed only when a picture is seen for the first time.
    if (cg >= 0 && cg < kCgCount && g_systemSettings.data.cgSeen[cg] == 0) {
        g_systemSettings.data.cgSeen[cg] = 1;
        MarkSettingsChanged();
    }
    for (int32_t i = 0; i < kLayerCount; ++i) ClearLayer(i);
    g_screenOverlay.StopBlink(-1);
    ScenarioState& state = g_scenarioState;
    for (int32_t i = 0; i < kLayerCount; ++i) {
        state.layerKind[i] = 0;
        state.layerName[i][0] = 0;
        state.layerX[i] = 0;
    }
    return 1;
}

// Removes the background from the saved state and the surface; the characters and the back canvas
// stay as they are.
int Script::ClearBackground() {
    g_scenarioState.bgName[0] = 0;
    g_scenarioState.bgIsFill = 0;
    g_screenOverlay.DropLipFrames(backgroundSurface);
    if (backgroundSurface) backgroundSurface->Release();
    g_screenOverlay.ClearFullAnimes();
    return 1;
}

// A picture holds its colours in the left half and its mask in the right, so the visible width is
// half the surface. A surface 600 wide centred on 400 gets x = 400 - 150 = 250. Pictures stand on
// the bottom edge: 450 high gives y = 150, and one taller than the screen starts at 0. A blink
// entry for the name sets y by its frameY instead.
int Script::SetLayer(int32_t layer, int32_t centreX, const char* name) {
    if (!ValidLayer(layer) || name == nullptr || name[0] == 0) return 0;
    Surface* surface = layerSurfaces[layer];
    if (!surface) return 0;
    g_screenOverlay.DropLipFrames(surface);
    surface->Release();
    // The record is changed only after a successful load, so a failure leaves the old position and
    // name in it.
    if (g_app.LoadImage(surface, name) != 1) return 0;
    LayerRecord& record = layers[layer];
    const int32_t visible = surface->Width() / 2;
    const int32_t height = surface->Height();
    record.x = centreX - visible / 2;
    const MepachiEntry* blink = g_defineFile.FindMepachi(name);
    if (blink) {
        record.y = kScreenHeight - blink->frameY;
    } else {
        record.y = height <= kScreenHeight ? kScreenHeight - height : 0;
    }
    SetStringFlag(record.name, kStageNameSize, name);
    return 1;
}

// Loads with a dummy centre of 0 and then replaces x. On layer 0 a visible width of 300 gives 175
// - 150 = 25. A picture wider than the screen starts at 0. When loading fails, the x already in
// the record is returned.
int32_t Script::SetLayerAuto(int32_t layer, const char* name) {
    if (!ValidLayer(layer)) return 0;
    g_screenOverlay.DrawKutiAnimes();
    if (SetLayer(layer, 0, name) != 1) return layers[layer].x;
    const int32_t visible = layerSurfaces[layer]->Width() / 2;
    LayerRecord& record = layers[layer];
    if (visible > kScreenWidth) {
        record.x = 0;
    } else if (layer == 2) {
        record.x = (kScreenWidth - visible) / 2;
    } else {
        record.x = kAutoCentres[layer] - visible / 2;
    }
    return record.x;
}

void Script::DrawBackground() {
    g_defineFile.SetupFullAnime(backgroundName, backgroundSurface);
    if (!backCanvas || !HasPixels(backgroundSurface)) return;
    backCanvas->Blit(0, 0, backgroundSurface, nullptr);
}

// Draws one character with the right half of its surface as the mask, then starts its blinking. It
// takes x from the caller but y from the record.
void Script::DrawLayer(int32_t layer, int32_t x) {
    if (!ValidLayer(layer) || !backCanvas) return;
    Surface* picture = layerSurfaces[layer];
    if (!HasPixels(picture)) return;
    const int32_t half = picture->Width() / 2;
    const LayerRecord& record = layers[layer];
    if (x >= 0) {
        Rect source = {0, 0, half, picture->Height()};
        backCanvas->BlitMask(x, record.y, picture, &source, picture, half, 0);
    } else {
        // The part left of the screen is cut off, picture and mask alike.
        const int64_t cut = -static_cast<int64_t>(x);
        // With x = -50 and a half width of 300, columns 50 to 299 are drawn at 0 and the mask
        // starts at 350. A picture wholly off the left side is not drawn. The cut is 64-bit
        // because the lowest 32-bit x has no positive counterpart.
        if (cut < half) {
            Rect source = {static_cast<int32_t>(cut), 0, half, picture->Height()};
            backCanvas->BlitMask(0, record.y, picture, &source, picture, static_cast<int32_t>(half + cut), 0);
        }
    }
    // Blinking gets the uncut x, not the 0 at which a cropped picture was drawn.
    g_screenOverlay.StartBlink(layer, record.name, picture, x);
}

// The background covers the old content, and layers follow in rising order, so a higher number
// lies in front. This changes only the back canvas; ShowStage brings it to the screen.
void Script::ComposeStage() {
    DrawBackground();
    for (int32_t i = 0; i < kLayerCount; ++i) DrawLayer(i, layers[i].x);
}

void Script::ApplyColorMode(PixelSurface* surface, int32_t type, uint8_t r, uint8_t g, uint8_t b) {
    if (!surface) return;
    // Red goes into the lowest byte: r 255, g 128, b 0 gives 0x000080FF. Modes 3 and 4 do not use
    // the colour.
    const uint32_t colour = static_cast<uint32_t>(r) | static_cast<uint32_t>(g) << 8 | static_cast<uint32_t>(b) << 16;
    switch (type) {
        case 1: surface->MultiplyColor(colour, nullptr); break;
        case 2: surface->ScreenColor(colour, nullptr); break;
        case 3: surface->Sepia(nullptr); break;
        case 4: surface->GreyWeighted(nullptr); break;
        default: break;
    }
}

// Tints a copy, so the back canvas keeps its true colours and repeated calls do not tint twice.
// Without a valid mode or a usable copy it returns the back canvas itself. The result belongs to
// the script and is overwritten by the next tinted call.
PixelSurface* Script::TintedCanvas() {
    const ScenarioState& state = g_scenarioState;
    if (!backCanvas || state.colorMode < 1 || state.colorMode > 4) return backCanvas;
    if (!tintCanvas && g_app.display) tintCanvas = g_app.display->CreateDrawingSurface(0);
    if (!tintCanvas) return backCanvas;
    if (tintCanvas->Width() != backCanvas->Width() || tintCanvas->Height() != backCanvas->Height()) {
        if (tintCanvas->Create(backCanvas->Width(), backCanvas->Height()) != kStatusOk) return backCanvas;
    }
    tintCanvas->Blit(0, 0, backCanvas, nullptr);
    ApplyColorMode(tintCanvas, state.colorMode, state.colorModeRgb[0], state.colorModeRgb[1], state.colorModeRgb[2]);
    return tintCanvas;
}

PixelSurface* Script::ShownPicture() {
    if (effectShown != 0 && effectPicture) return effectPicture;
    return TintedCanvas();
}

void Script::StageShown() {
    effectShown = 0;
    if (effectPicture) effectPicture->Release();
}

void Script::ShowStage(int32_t effect) {
    if (g_app.GetCurrentScreenState() == kSkipState) effect = 0;
    StageShown();
    g_effectPlayer.Start(TintedCanvas(), effect, nullptr);
    if (shownCopy && backCanvas) shownCopy->Blit(0, 0, backCanvas, nullptr);
    Refresh(nullptr);
}

int Script::ColorFill(uint8_t r, uint8_t g, uint8_t b, int32_t milliseconds, int32_t effect) {
    const uint32_t colour = static_cast<uint32_t>(r) | static_cast<uint32_t>(g) << 8 | static_cast<uint32_t>(b) << 16;
    if (backCanvas) backCanvas->Fill(colour, nullptr);
    // The fill hides the characters: nothing of them may blink or speak on it.
    g_screenOverlay.StopAllBlinks();
    g_screenOverlay.DropLipFrames(backgroundSurface);
    for (Surface* layer : layerSurfaces) g_screenOverlay.DropLipFrames(layer);
    if (backgroundSurface && backgroundSurface->Create(kScreenWidth, kScreenHeight) == kStatusOk) {
        backgroundSurface->Fill(colour, nullptr);
    }
    StageShown();
    if (milliseconds == 0) {
        if (g_app.GetCurrentScreenState() == kSkipState) effect = 0;
        g_effectPlayer.Start(backCanvas, effect, nullptr);
    } else {
        // A dissolve in 16 steps that blocks the main thread, also while skipping.
        PixelSurface* back = g_app.backSurface;
        const Rect whole = {0, 0, kScreenWidth, kScreenHeight};
        for (int32_t step = 0; step < 16 && back && backCanvas; ++step) {
            back->DissolveStep(0, 0, backCanvas, &whole, step);
            if (g_app.display) g_app.display->Present(&whole);
            // The fade blocks the loop; the music stream must not run dry meanwhile.
            g_app.PumpMusic();
            platform::Sleep(static_cast<uint32_t>(milliseconds / 16));
        }
        g_effectPlayer.Start(backCanvas, 0, nullptr);
    }
    Refresh(nullptr);
    return 1;
}

// Slot 0 is the back canvas, which also stands in for a slot with no surface yet. Only a number
// out of range gives null, so callers must test for that.
PixelSurface* Script::CgSurface(int32_t slot) {
    if (slot < 0 || slot >= kCgLoadSurfaceCount) return nullptr;
    if (slot == 0 || !cgLoadSurfaces[slot]) return backCanvas;
    return cgLoadSurfaces[slot];
}

// Gives the message window, the volume display and the notice the same picture to lie on; null
// means the application's back surface.
void Script::Refresh(PixelSurface* surface) {
    if (!surface) surface = g_app.backSurface;
    g_messageWindow.CaptureBackground(surface);
    g_screenOverlay.SaveVolumeBackground(surface);
    g_screenOverlay.SaveNoticeBackground(surface);
}

void Script::SetMessageWindowStyle(int32_t style) {
    // Only a style the window has is kept, so the settings file never holds another.
    if (style >= 0 && style <= 4) {
        g_messageWindow.SetStyle(style);
        g_systemSettings.data.windowStyle = style;
    }
    // The box lies over the picture as shown, colour mode and all.
    g_messageWindow.CaptureBackground(ShownPicture());
}

// Greys the back canvas in place, unlike TintedCanvas, so the colours are gone until the stage is
// composed again.
void Script::RestoreCanvasFilter(int32_t flag) {
    if (!backCanvas) return;
    if (flag != 0) {
        backCanvas->GreyAverage(nullptr);
    } else {
        backCanvas->GreyWeighted(nullptr);
    }
}

int Script::RestoreStage() {
    ScenarioState& state = g_scenarioState;
    for (int32_t i = 0; i < kLayerCount; ++i) ClearLayer(i);
    g_screenOverlay.StopBlink(-1);
    g_screenOverlay.DrawKutiAnimes();
    // A save without a background shows none, not the picture of the game played before it.
    if (backCanvas) backCanvas->Fill(0, nullptr);
    int result = 1;
    char name[kStageNameSize];
    SetStringFlag(name, kStageNameSize, state.bgName);
    if (backgroundSurface) backgroundSurface->Release();
    backgroundName[0] = 0;
    if (name[0] != 0) {
        if (backgroundSurface && g_app.LoadImage(backgroundSurface, name) == 1) {
            SetStringFlag(backgroundName, kStageNameSize, name);
        } else {
            // The rest of the stage is still rebuilt; the caller learns the picture is missing.
            result = 0;
        }
    }
    DrawBackground();
    for (int32_t i = 0; i < kLayerCount; ++i) {
        char layerName[sizeof state.layerName[0] + 1];
        std::memcpy(layerName, state.layerName[i], sizeof state.layerName[i]);
        layerName[sizeof state.layerName[i]] = 0;
        if (state.layerKind[i] == i && layerName[0] != 0) {
            SetLayer(i, state.layerX[i], layerName);
            layers[i].x = state.layerX[i];
            layers[i].y = state.layerY[i];
        } else if (i == 0 && state.layerKind[0] == kFillKind) {
            const auto* rgb = reinterpret_cast<const uint8_t*>(state.layerName[0]);
            ColorFill(rgb[0], rgb[1], rgb[2], 0, 0);
        }
    }
    for (int32_t i = 0; i < kLayerCount; ++i) DrawLayer(i, layers[i].x);
    const int32_t style = g_systemSettings.data.windowStyle;
    if (style >= 0 && style <= 4) g_messageWindow.SetStyle(style);
    StageShown();
    PixelSurface* shown = TintedCanvas();
    Refresh(shown);
    g_effectPlayer.Start(shown, 0, nullptr);
    if (shownCopy && backCanvas) shownCopy->Blit(0, 0, backCanvas, nullptr);
    return result;
}
