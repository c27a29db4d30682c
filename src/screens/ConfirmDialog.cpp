/*
 * Draws a yes/no box over a darkened surface and turns input into an answer. It keeps no state of
 * its own: the caller passes the surfaces and pointers to its cursors. Compose must run before
 * DrawButtons, because it stores the finished box in the picture and DrawButtons starts from that
 * copy. RegisterZones sets up the two ids that HandleMenuInput compares with the zone under the
 * mouse.
 */
#include "screens/ConfirmDialog.h"

#include "app/Application.h"
#include "app/Globals.h"
#include "app/InputManager.h"
#include "app/ProgramEntry.h"
#include "engine/Rect.h"
#include "engine/Surface.h"
#include "platform/Keys.h"

namespace {

// Rects hold left, top, right, bottom. The box is 240 by 130, its mask lies directly below it, and
// the work area from x 260 to 500 has the same size.
constexpr Rect kBox = {0, 0, 240, 130};
constexpr int32_t kMaskY = 130;
constexpr Rect kWorkArea = {260, 0, 500, 130};
constexpr Rect kYesNormal = {0, 260, 72, 283};
constexpr Rect kNoNormal = {0, 283, 72, 306};
constexpr Rect kYesHighlighted = {72, 260, 144, 283};
constexpr Rect kNoHighlighted = {72, 283, 144, 306};
constexpr int32_t kStripX = 288;
constexpr int32_t kStripY = 269;
constexpr int32_t kYesX = 307;
constexpr int32_t kNoX = 421;
constexpr int32_t kButtonY = 321;

}  // namespace

void ConfirmDialog::Compose(PixelSurface* surface, PixelSurface* picture, int32_t stripY) {
    if (surface == nullptr) return;
    // Darkens what is already there, so a second call without a redraw in between darkens twice.
    // It also happens when the picture is null.
    surface->MultiplyColor(0x88888888, nullptr);
    if (picture == nullptr) return;
    surface->BlitMask(kBoxX, kBoxY, picture, &kBox, picture, 0, kMaskY);
    const Rect strip = {144, stripY, 368, stripY + 30};
    surface->Blit(kStripX, kStripY, picture, &strip);
    const Rect shown = {kBoxX, kBoxY, kBoxX + 240, kBoxY + 130};
    // Copied last, so that the work area holds the box together with its message strip.
    picture->Blit(kWorkArea.left, kWorkArea.top, surface, &shown);
}

void ConfirmDialog::DrawButtons(PixelSurface* surface, PixelSurface* picture, bool yesHighlighted, bool noHighlighted) {
    if (surface == nullptr || picture == nullptr) return;
    // Putting the stored box back wipes the highlight of the previous call.
    surface->Blit(kBoxX, kBoxY, picture, &kWorkArea);
    surface->Blit(kYesX, kButtonY, picture, &kYesNormal);
    surface->Blit(kNoX, kButtonY, picture, &kNoNormal);
    if (yesHighlighted) surface->Blit(kYesX, kButtonY, picture, &kYesHighlighted);
    if (noHighlighted) surface->Blit(kNoX, kButtonY, picture, &kNoHighlighted);
}

void ConfirmDialog::RegisterZones(int yesId, int noId) {
    g_input.DisableAllZones();
    g_input.SetHotZone(yesId, kYesZone.x, kYesZone.y, kYesZone.width, kYesZone.height);
    g_input.SetHotZone(noId, kNoZone.x, kNoZone.y, kNoZone.width, kNoZone.height);
}

ConfirmDialog::MenuAnswer ConfirmDialog::HandleMenuInput(const Cursors& c, int32_t yesId, int32_t noId,
                                                         int32_t alsoFullScreen, bool* changed) {
    g_input.Poll();
    *changed = false;
    if (g_input.MouseMoved(g_app.mainWindow)) {
        *c.previousHover = *c.hoverId;
        *c.hoverId = *c.keyCursor = g_input.ZoneAt(g_app.mainWindow);
        *changed = *c.hoverId != *c.previousHover;
        return kNoAnswer;
    }
    int32_t code = g_input.Current();
    if (alsoFullScreen != 0 && code == alsoFullScreen) code = 'F';
    switch (code) {
        case kInputLeftButton:
        case platform::VK_RETURN:
            return (*c.hoverId == yesId || *c.hoverId == noId) ? kAnswerHovered : kNoAnswer;
        case kInputRightButton:
        case platform::VK_ESCAPE:
            return kAnswerNo;
        // With two buttons all four arrows do the same: from yes to no, and from no or nothing
        // (-1) to yes.
        case platform::VK_LEFT:
        case platform::VK_UP:
        case platform::VK_RIGHT:
        case platform::VK_DOWN:
            *c.previousHover = *c.keyCursor;
            *c.keyCursor = *c.keyCursor == yesId ? noId : yesId;
            *c.hoverId = *c.keyCursor;
            *changed = true;
            return kNoAnswer;
        case platform::VK_PRIOR:
        case platform::VK_NEXT:
        case kInputWheelForward:
        case kInputWheelBack:
            *changed = true;
            return kNoAnswer;
        case 'F':
        case 'W':
            HandleDisplayKey(code);
            return kNoAnswer;
        default:
            if (*c.keyCursor == -1) {
                *c.hoverId = *c.keyCursor = g_input.ZoneAt(g_app.mainWindow);
                *changed = *c.hoverId != *c.previousHover;
            } else {
                *c.previousHover = *c.keyCursor;
            }
            return kNoAnswer;
    }
}

void ConfirmDialog::StepMenuCursor(const Cursors& c, int32_t delta, int32_t count) {
    *c.previousHover = *c.keyCursor;
    // Only the sign of delta counts. With 5 items, +1 from 4 gives 0 and -1 from 0 gives 4; from
    // -1 the step lands on 0 or 4.
    if (delta < 0) {
        *c.keyCursor = *c.keyCursor <= 0 ? count - 1 : *c.keyCursor - 1;
    } else {
        *c.keyCursor = *c.keyCursor >= count - 1 ? 0 : *c.keyCursor + 1;
    }
    *c.hoverId = *c.keyCursor;
}
