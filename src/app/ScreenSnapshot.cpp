// The picture kept under the game screen's dialogs and log view, and the game picture rebuilt
// from it on the way back.
#include "app/Application.h"
#include "app/Globals.h"
#include "effects/ScreenOverlay.h"
#include "engine/Surface.h"
#include "message/MessageWindow.h"
#include "script/Script.h"
#include "script/SelectWindow.h"

void Application::SnapshotScreen() {
    g_screenOverlay.HideVolume();
    g_screenOverlay.HideQuickNotice();
    g_screenOverlay.CloseMouths();
    if (workSurfaces[0] == nullptr || backSurface == nullptr) return;
    const Rect whole = {0, 0, 800, 600};
    workSurfaces[0]->Blit(0, 0, backSurface, &whole);
}

PixelSurface* Application::RedrawMessageWindow() {
    PixelSurface* picture = workSurfaces[0];
    // The stage as shown: with a colour mode on, the box and the indicator patch keep the tint.
    PixelSurface* stage = g_script.ShownPicture();
    g_messageWindow.CaptureBackground(stage);
    if (picture == nullptr || g_selectWindow.open) return picture;
    const Rect& box = g_messageWindow.windowRect;
    if (stage != nullptr) picture->Blit(box.left, box.top, stage, &box);
    g_messageWindow.LayoutEntry(0);
    g_messageWindow.RestartReveal(picture);
    while (g_messageWindow.RevealGlyph(picture, 0, 0) == 1) {
    }
    g_screenOverlay.StartCursor(picture);
    return picture;
}
