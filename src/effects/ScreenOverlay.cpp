#include "effects/ScreenOverlay.h"

#include <cstdio>
#include <cstring>

#include "app/Application.h"
#include "app/Globals.h"
#include "app/InputManager.h"
#include "app/SaveSlots.h"
#include "app/SystemSettings.h"
#include "engine/DisplayDevice.h"
#include "engine/String.h"
#include "engine/Surface.h"
#include "message/MessageWindow.h"
#include "platform/Clock.h"
#include "platform/Random.h"
#include "script/DefineFile.h"

namespace {

constexpr int32_t kScreenHeight = 600;
// Colour passed to BlitKey as the key. Red and blue are equal, so it reads the same in either
// channel order.
constexpr uint32_t kKey = 0x00FF00FF;
constexpr int32_t kCursorSize = 16;
constexpr int32_t kLabelWidth = 112;
constexpr int32_t kBarLength = 400;
constexpr int32_t kBarHeight = 32;
constexpr int32_t kVoiceBarY = 10;
constexpr int32_t kMusicBarY = 42;
// Quick slots are numbered from here in the notice text, so slot 89 prints as 0.
constexpr int32_t kFirstQuickSlot = 89;

// A surface can exist without a picture in it; both that case and a null pointer make the draw
// calls skip their blit.
bool HasPixels(const Surface* surface) { return surface != nullptr && surface->GetInfo().type != 0; }

// Whole levels of 0..100 become 4 pixels each.
int32_t BarLength(uint8_t level) { return (level > 100 ? 100 : level) * kBarLength / 100; }

uint32_t Now() { return platform::GetTime(); }

// The pointer is cleared even when the display is already gone, so a second call does nothing.
void DestroyOwned(Surface*& surface) {
    if (surface != nullptr && g_app.display != nullptr) g_app.display->DestroySurface(surface);
    surface = nullptr;
}

// A PixelSurface pointer cannot bind to a Surface pointer reference, so a copy is destroyed and
// the caller's own pointer is cleared here.
void DestroyOwned(PixelSurface*& surface) {
    Surface* plain = surface;
    DestroyOwned(plain);
    surface = nullptr;
}

}  // namespace

ScreenOverlay::ScreenOverlay() = default;

ScreenOverlay::~ScreenOverlay() { Release(); }

// Needs a display, which Init checks first. The result may be null, and the code that uses a save
// surface tests for that.
PixelSurface* ScreenOverlay::MakeSave(int32_t width, int32_t height) {
    PixelSurface* surface = g_app.display->CreateDrawingSurface(0);
    if (surface != nullptr) surface->Create(width, height);
    return surface;
}

// Can be called again: surfaces that already exist are kept, those that are null are tried anew,
// and the layout is attached afresh. Without a display it returns 1 having set only the blink
// timing.
int ScreenOverlay::Init() {
    timing = &g_defineFile.blinkTiming;
    if (g_app.display == nullptr) return 1;
    auto loadPicture = [](Surface*& picture, const char* name) {
        if (picture != nullptr) return;
        picture = g_app.display->CreateSurface(0);
        // A picture that fails to load is destroyed and left null. Its overlay then stays undrawn,
        // and a later Init tries the load again.
        if (picture != nullptr && g_app.LoadImage(picture, name) != 1) DestroyOwned(picture);
    };
    loadPicture(cursorImage, "anime_cursor");
    if (cursorSave == nullptr) cursorSave = MakeSave(kCursorSize, kCursorSize + 1);
    loadPicture(volumeImage, "p_volume");
    if (volumeSave == nullptr) volumeSave = MakeSave(656, 64);
    if (noticeSave == nullptr) noticeSave = MakeSave(656, 64);
    noticeLayout.Detach();
    noticeLayout.Attach(g_app.display, 400, 32);
    // Only the notice style depends on this; the surfaces made above remain when 0 is returned.
    if (noticeLayout.GetDefaultStyle(&noticeStyle) != kStatusOk) return 0;
    noticeStyle.font.logFont.height = 20;
    noticeStyle.font.logFont.width = 8;
    noticeStyle.font.textColor = 0x00FFFFFF;
    noticeStyle.font.shadowColor = 0xFF000000;
    noticeStyle.font.shadowOn = 1;
    noticeStyle.font.doubleDrawOn = 1;
    noticeLayout.SetStyle(&noticeStyle);
    return 1;
}

void ScreenOverlay::Release() {
    for (BlinkSlot& slot : blinks) DestroyOwned(slot.open);
    for (LipMotion& motion : lipMotion) DestroyOwned(motion.closed);
    for (LipMotion& motion : groupLipMotion) DestroyOwned(motion.closed);
    DestroyOwned(cursorImage);
    DestroyOwned(cursorSave);
    DestroyOwned(volumeImage);
    DestroyOwned(volumeSave);
    DestroyOwned(noticeSave);
    noticeLayout.Detach();
    cursorOn = 0;
    volumeShown = false;
    noticeOn = 0;
    // The stage's surfaces go with the script: nothing may point at them any more.
    for (int32_t i = 0; i < kLayerSlots; ++i) blinkOn[i] = 0;
    for (int32_t i = 0; i < kLipSlots; ++i) {
        lipPending[i] = groupLipPending[i] = 0;
        lipMotion[i].open = groupLipMotion[i].open = 0;
    }
    ClearFullAnimes();
}

// ---- Blinking ----

void ScreenOverlay::StartBlink(int32_t layer, const char* name, Surface* layerSurface, int32_t layerX) {
    // A bad layer or an empty name leaves a running blink as it is, while a name without an entry,
    // or a null surface, stops the layer's blink.
    if (layer < 0 || layer >= kLayerSlots || name == nullptr || name[0] == 0) return;
    const MepachiEntry* entry = g_defineFile.FindMepachi(name);
    if (entry == nullptr || layerSurface == nullptr) {
        StopBlink(layer);
        return;
    }
    BlinkSlot& slot = blinks[layer];
    slot.surface = layerSurface;
    slot.frameX = entry->frameX;
    slot.frameY = entry->frameY;
    slot.frameWidth = entry->frameWidth;
    slot.frameHeight = entry->frameHeight;
    // The mask is looked up in the right half of the layer surface, at the same offset as the eyes
    // have in the left half. With a width of 800 and offsetX 100 the mask starts at x 500.
    slot.maskX = layerSurface->Width() / 2 + entry->offsetX;
    slot.maskY = entry->offsetY;
    slot.screenX = layerX + entry->offsetX;
    // The layer's top edge is taken as 600 - frameY, and the eyes lie offsetY below it. With
    // frameY 500 and offsetY 120 they are drawn at y 220.
    slot.screenY = kScreenHeight - entry->frameY + entry->offsetY;
    CopyTextCut(slot.name, name);
    // Zero means no blink is under way. The next due pass raises it to 1, which is what makes
    // DrawBlinkFrame keep a fresh copy of the open eyes.
    slot.counter = 0;
    int32_t period = 0;
    if (timing != nullptr) {
        const int32_t range = timing->randomRange;
        // A base of 3000 and a range of 2000 give 3000 to 4999 ms. A range of 0 must skip the
        // remainder, which would divide by zero.
        period = timing->basePeriod + (range > 0 ? platform::Random() % range : 0);
    }
    // This name ignores the timing and starts its next blink after 1 ms; DrawBlinks repeats the
    // same rule when a blink ends.
    if (CompareTextNoCase(name, "s014") == 0) period = 1;
    slot.period = period < 1 ? 1 : period;
    slot.nextTime = Now() + static_cast<uint32_t>(slot.period);
    blinkOn[layer] = 1;
}

void ScreenOverlay::StopAllBlinks() {
    for (int32_t i = 0; i < kLayerSlots; ++i) {
        // A blink cut short puts the open eyes back.
        if (blinkOn[i] != 0 && blinks[i].counter != 0) DrawBlinkFrame(i, 0);
        blinkOn[i] = 0;
        blinks[i].counter = 0;
    }
}

// Unlike StopAllBlinks, this leaves the eyes as last drawn and keeps the counter. The value -1
// also takes the volume indicator off the screen; other numbers out of range are ignored.
void ScreenOverlay::StopBlink(int32_t layer) {
    if (layer == -1) {
        for (int32_t i = 0; i < kLayerSlots; ++i) blinkOn[i] = 0;
        HideVolume();
        return;
    }
    if (layer >= 0 && layer < kLayerSlots) blinkOn[layer] = 0;
}

// The timing pointer refers to the global entry, so copying into it is enough. A layer already
// waiting keeps its due time and uses the new values when its next interval is chosen.
void ScreenOverlay::SetBlinkTiming(const BlinkTiming& value) {
    if (timing == nullptr) timing = &g_defineFile.blinkTiming;
    g_defineFile.blinkTiming = value;
}

// Frame 0 puts back the open eyes kept when the blink began; frames 1 and 2 lie side by side
// at the entry's frame position and are drawn through the layer's own mask of the eye area.
void ScreenOverlay::DrawBlinkFrame(int32_t layer, int32_t frame) {
    BlinkSlot& slot = blinks[layer];
    PixelSurface* back = g_app.backSurface;
    if (back == nullptr || slot.frameWidth < 1 || slot.frameHeight < 1) return;
    const Rect area = {slot.screenX, slot.screenY, slot.screenX + slot.frameWidth, slot.screenY + slot.frameHeight};
    const Rect kept = {0, 0, slot.frameWidth, slot.frameHeight};
    // Step 1 is the one moment when the back surface still shows the open eyes of this blink.
    // Copying at a later step would keep half-closed eyes and put those back at the end.
    if (frame != 0 && slot.counter == 1 && g_app.display != nullptr) {
        if (slot.open == nullptr) slot.open = g_app.display->CreateDrawingSurface(0);
        // The copy surface is reused from blink to blink and is made anew only when another entry
        // needs a different size.
        if (slot.open != nullptr && (slot.open->Width() != slot.frameWidth || slot.open->Height() != slot.frameHeight)) {
            slot.open->Create(slot.frameWidth, slot.frameHeight);
        }
        if (slot.open != nullptr) slot.open->Blit(0, 0, back, &area);
    }
    if (frame == 0) {
        if (slot.open != nullptr) back->Blit(area.left, area.top, slot.open, &kept);
        g_updateRects.Add(area);
        return;
    }
    // The open eyes go back first because the next frame is masked: pixels outside its mask would
    // otherwise still show the frame before.
    if (slot.open != nullptr) back->Blit(area.left, area.top, slot.open, &kept);
    if (HasPixels(slot.surface)) {
        // With frameX 0 and frameWidth 120, frame 1 is cut from x 0 and frame 2 from x 120.
        const int32_t left = slot.frameX + (frame - 1) * slot.frameWidth;
        const Rect source = {left, slot.frameY, left + slot.frameWidth, slot.frameY + slot.frameHeight};
        back->BlitMask(area.left, area.top, slot.surface, &source, slot.surface, slot.maskX, slot.maskY);
    }
    TintRect(g_scenarioState, area);
    g_updateRects.Add(area);
}

void ScreenOverlay::DrawBlinks() {
    if (g_systemSettings.data.g_animeMepachiEnable == 0) return;
    // One reading of the clock serves all layers in this pass.
    const uint32_t now = Now();
    for (int32_t layer = 0; layer < kLayerSlots; ++layer) {
        BlinkSlot& slot = blinks[layer];
        if (blinkOn[layer] == 0 || !platform::TimeReached(now, slot.nextTime)) continue;
        // The counter is raised before it is used, so a blink runs through steps 1 to 4 and shows
        // frames 1, 2, 1, 0. With steps 60 ms apart the eyes are open again about 180 ms after
        // they began to close.
        ++slot.counter;
        DrawBlinkFrame(layer, blinkSequence[slot.counter]);
        if (slot.counter >= 4) {
            slot.counter = 0;
            int32_t period = timing != nullptr ? timing->basePeriod : 0;
            if (timing != nullptr && timing->randomRange > 0) period += platform::Random() % timing->randomRange;
            if (CompareTextNoCase(slot.name, "s014") == 0 || period < 1) period = 1;
            slot.period = period;
            // Counted from now and not from the missed due time, so a late pass does not set off a
            // row of catch-up blinks.
            slot.nextTime = now + static_cast<uint32_t>(period);
        } else {
            slot.nextTime = now + kBlinkFrameTime;
        }
    }
}

// ---- Click-wait cursor ----

void ScreenOverlay::StartCursor(PixelSurface* surface) {
    if (surface == nullptr) surface = g_app.backSurface;
    cursorNext = Now() + kCursorPeriod;
    cursorFrame = 0;
    cursorOn = 1;
    // The background is taken at the current cursor position, so SetCursorPos has to come first.
    // Moving the cursor afterwards would put these pixels back in the wrong place.
    if (surface != nullptr && cursorSave != nullptr) {
        const Rect area = {cursorX, cursorY, cursorX + kCursorSize, cursorY + kCursorSize + 1};
        cursorSave->Blit(0, 0, surface, &area);
    }
    cursorBase = 0;
}

void ScreenOverlay::DrawCursor() {
    PixelSurface* back = g_app.backSurface;
    if (g_messageWindow.shown == 0 || cursorOn == 0 || !HasPixels(cursorImage) || back == nullptr) return;
    const uint32_t now = Now();
    // Adding the period to the old due time keeps the rhythm steady. Due at 1000 and drawn at
    // 1100, the next change is at 1400; drawn at 1900, that time is already past and the count
    // restarts at 2300.
    if (platform::TimeReached(now, cursorNext)) {
        cursorFrame ^= 1;
        cursorNext += kCursorPeriod;
        if (!platform::TimeReached(cursorNext, now)) cursorNext = now + kCursorPeriod;
    }
    const Rect saved = {0, 0, kCursorSize, kCursorSize};
    // The cursor is drawn through a mask, so the clean background must return first or both frames
    // would show on top of each other.
    if (cursorSave != nullptr) back->Blit(cursorX, cursorY, cursorSave, &saved);
    // The picture holds two frames at x 0 and 16, followed by their masks at x 32 and 48; frame 1
    // therefore uses left 16 and mask x 48.
    const int32_t left = kCursorSize * cursorFrame;
    const Rect frame = {left, 0, left + kCursorSize, kCursorSize};
    back->BlitMask(cursorX, cursorY, cursorImage, &frame, cursorImage, left + 2 * kCursorSize, 0);
}

// The saved pixels are put back whatever cursorOn says, so this relies on an earlier StartCursor
// at the same position.
void ScreenOverlay::EraseCursor(PixelSurface* surface) {
    if (surface == nullptr) surface = g_app.backSurface;
    const Rect saved = {0, 0, kCursorSize, kCursorSize};
    if (surface != nullptr && cursorSave != nullptr) surface->Blit(cursorX, cursorY, cursorSave, &saved);
    cursorOn = 0;
}

// ---- Volume indicator ----

void ScreenOverlay::SaveVolumeBackground(PixelSurface* surface) {
    // Must run while the indicator is not on the surface, or the indicator itself becomes part of
    // the background that is restored later.
    if (surface != nullptr && volumeSave != nullptr) volumeSave->Blit(0, 0, surface, &kVolumeRect);
}

// Calling this while the indicator is visible only moves the deadline; the saved background is
// left alone.
void ScreenOverlay::ShowVolume() {
    volumeDeadline = Now() + kVolumeShowTime;
    volumeShown = true;
}

// Returns 1 when the indicator was drawn in this pass, including the pass that ends it, and 0 when
// there was nothing to draw.
int ScreenOverlay::DrawVolume() {
    PixelSurface* back = g_app.backSurface;
    if (!volumeShown || !HasPixels(volumeImage) || back == nullptr) return 0;
    const VolumeSettings& levels = g_systemSettings.data.volumes;
    const int32_t voice = BarLength(levels.voiceLevel);
    const int32_t music = BarLength(levels.musicLevel);
    // The bars are keyed: the picture under them comes back first, so a shorter bar leaves
    // nothing of the longer one behind.
    const Rect saved = {0, 0, kVolumeRect.right - kVolumeRect.left, kVolumeRect.bottom - kVolumeRect.top};
    if (volumeSave != nullptr) back->Blit(kVolumeRect.left, kVolumeRect.top, volumeSave, &saved);
    const int32_t x = kVolumeRect.left;
    const int32_t barX = x + kLabelWidth;
    const Rect label = {0, 0, kLabelWidth, 64};
    back->BlitKey(x, kVolumeRect.top, volumeImage, &label, kKey);
    // The picture has the filled bar in its upper 32 rows and the empty bar in the lower 32, both
    // right of the label. Level 75 gives length 300: x 112 to 412 comes from the filled row, and
    // 412 to 512 from the empty one. Levels 0 and 100 skip the part that would have no width.
    auto bar = [&](int32_t length, int32_t y) {
        const Rect filled = {kLabelWidth, 0, kLabelWidth + length, kBarHeight};
        const Rect empty = {kLabelWidth + length, kBarHeight, kLabelWidth + kBarLength, 2 * kBarHeight};
        if (length > 0) back->BlitKey(barX, y, volumeImage, &filled, kKey);
        if (length < kBarLength) back->BlitKey(barX + length, y, volumeImage, &empty, kKey);
    };
    bar(voice, kVoiceBarY);
    bar(music, kMusicBarY);
    // The extra 1 keeps the indicator up through the deadline itself. Hiding comes after the
    // drawing, so it also removes what this pass has just drawn.
    if (platform::TimeReached(Now(), volumeDeadline + 1)) HideVolume();
    return 1;
}

// The old flag is remembered so that a call while nothing is shown does not paste an outdated
// background over the screen.
void ScreenOverlay::HideVolume() {
    const bool wasShown = volumeShown;
    volumeShown = false;
    PixelSurface* back = g_app.backSurface;
    if (!wasShown || back == nullptr || volumeSave == nullptr) return;
    const Rect saved = {0, 0, kVolumeRect.right - kVolumeRect.left, kVolumeRect.bottom - kVolumeRect.top};
    back->Blit(kVolumeRect.left, kVolumeRect.top, volumeSave, &saved);
    g_updateRects.Add(kVolumeRect);
}

// ---- Quick save/load notice ----

void ScreenOverlay::SaveNoticeBackground(PixelSurface* surface) {
    if (surface != nullptr && noticeSave != nullptr) noticeSave->Blit(0, 0, surface, &kNoticeRect);
}

// The text is empty when the slot is out of range or not in use, which DrawQuickNotice takes as
// nothing to show. A size below 1 leaves the buffer untouched.
void ScreenOverlay::NoticeText(int32_t kind, int32_t slot, char* out, int32_t size) {
    if (size < 1) return;
    out[0] = 0;
    if (slot < 0 || slot >= SaveSlots::kSlotCount || g_saveSlots.slots[slot].used != 1) return;
    const SaveTime& t = g_saveSlots.slots[slot].saveTime;
    // The output is cut to fit the buffer and still ends with a zero.
    std::snprintf(out, static_cast<size_t>(size), "%s%d : %04d/%02d/%02d %02d:%02d",
                  kind == 1 ? "Quick Save " : "Quick Load ", slot - kFirstQuickSlot, t.year, t.month, t.day, t.hour,
                  t.minute);
}

int ScreenOverlay::DrawQuickNotice() {
    PixelSurface* back = g_app.backSurface;
    // The notice is driven by public fields: noticeKind, noticeSlot and noticeDeadline must be set
    // along with noticeOn by whoever turns it on.
    if (noticeOn == 0 || back == nullptr) return 0;
    char text[96];
    NoticeText(noticeKind, noticeSlot, text, sizeof text);
    if (text[0] == 0) return 0;
    noticeLayout.ClearSurface();
    noticeLayout.ResetAndRender(text);
    PixelSurface* drawn = noticeLayout.GetSurface();
    const Rect area = {0, 0, kNoticeRect.right - kNoticeRect.left, kNoticeRect.bottom - kNoticeRect.top};
    // The layout renders to a surface of its own; only its top left 400 by 22 pixels, the size of
    // kNoticeRect, are copied, leaving out those in the key colour.
    if (drawn != nullptr) back->BlitKey(kNoticeRect.left, kNoticeRect.top, drawn, &area, kKey);
    if (platform::TimeReached(Now(), noticeDeadline + 1)) HideQuickNotice();
    return 1;
}

void ScreenOverlay::HideQuickNotice() {
    const bool wasOn = noticeOn != 0;
    noticeOn = 0;
    PixelSurface* back = g_app.backSurface;
    if (!wasOn || back == nullptr || noticeSave == nullptr) return;
    const Rect area = {0, 0, kNoticeRect.right - kNoticeRect.left, kNoticeRect.bottom - kNoticeRect.top};
    back->Blit(kNoticeRect.left, kNoticeRect.top, noticeSave, &area);
    // The reported area is larger than the restored one: it spans both the notice and the volume
    // indicator's rectangle.
    g_updateRects.Add(Rect{10, 10, 656, 74});
}

// ---- Lip-sync frames ----

void ScreenOverlay::AddKutiAnime(int32_t slot, const char* name, Surface* layerSurface, int32_t layerX) {
    if (slot < 0 || slot >= kLipSlots || name == nullptr || name[0] == 0) return;
    const KutiEntry* entry = g_defineFile.FindKuti(name);
    if (entry == nullptr || layerSurface == nullptr) {
        lipPending[slot] = 0;
        return;
    }
    LipSlot& lip = lips[slot];
    lip = LipSlot{layerSurface,
                  entry->frameX,
                  entry->frameY,
                  entry->frameWidth,
                  entry->frameHeight,
                  layerSurface->Width() / 2 + entry->offsetX,
                  entry->offsetY,
                  layerX + entry->offsetX,
                  kScreenHeight - entry->frameY + entry->offsetY,
                  0};
    lipStart[slot] = Now() + static_cast<uint32_t>(lipDelay);
    lipMotion[slot].start = lipMotion[slot].next = lipStart[slot];
    lipMotion[slot].open = 0;
    lipPending[slot] = 1;
}

void ScreenOverlay::AddKutiAnimeInGroup(int32_t slot, const char* name, Surface* surface, int32_t x,
                                        const char* group) {
    if (slot < 0 || slot >= kLipSlots || name == nullptr || name[0] == 0) return;
    const KutiEntry* entry = g_defineFile.FindKutiInGroup(name, group != nullptr ? group : "");
    if (entry == nullptr || surface == nullptr) {
        groupLipPending[slot] = 0;
        return;
    }
    groupLips[slot] = LipSlot{surface, entry->frameX, entry->frameY, entry->frameWidth, entry->frameHeight, 0, 0,
                              x + entry->offsetX, entry->offsetY, 0};
    groupLipMotion[slot].start = groupLipMotion[slot].next = Now() + static_cast<uint32_t>(lipDelay);
    groupLipMotion[slot].open = 0;
    groupLipPending[slot] = 1;
}

void ScreenOverlay::DrawFrame(Surface* surface, const Rect& source, int32_t x, int32_t y, int32_t maskX,
                              int32_t maskY) {
    PixelSurface* back = g_app.backSurface;
    if (back == nullptr || !HasPixels(surface)) return;
    if (maskX != 0 || maskY != 0) {
        back->BlitMaskOverMultiply(x, y, surface, &source, surface, maskX, maskY);
    } else {
        back->Blit(x, y, surface, &source);
    }
    // The screen area has the size of the source. It is tinted after the blit because TintRect
    // changes the pixels already on the back surface.
    const Rect area = {x, y, x + (source.right - source.left), y + (source.bottom - source.top)};
    TintRect(g_scenarioState, area);
    g_updateRects.Add(area);
}

// The open frame goes over the closed mouth as the screen shows it, which is kept to be put
// back: the picture under the mouth may be the stage, a flash's white or a tinted screen.
void ScreenOverlay::ShowLip(const LipSlot& lip, LipMotion& motion, bool open) {
    PixelSurface* back = g_app.backSurface;
    if (back == nullptr || lip.frameWidth < 1 || lip.frameHeight < 1 || (motion.open != 0) == open) return;
    const Rect area = {lip.screenX, lip.screenY, lip.screenX + lip.frameWidth, lip.screenY + lip.frameHeight};
    const Rect kept = {0, 0, lip.frameWidth, lip.frameHeight};
    if (!open) {
        if (motion.closed != nullptr) back->Blit(area.left, area.top, motion.closed, &kept);
        g_updateRects.Add(area);
        motion.open = 0;
        return;
    }
    if (!HasPixels(lip.surface) || g_app.display == nullptr) return;
    if (motion.closed == nullptr) motion.closed = g_app.display->CreateDrawingSurface(0);
    if (motion.closed == nullptr) return;
    if (motion.closed->Width() != lip.frameWidth || motion.closed->Height() != lip.frameHeight) {
        if (motion.closed->Create(lip.frameWidth, lip.frameHeight) != kStatusOk) return;
    }
    motion.closed->Blit(0, 0, back, &area);
    const Rect source = {lip.frameX, lip.frameY, lip.frameX + lip.frameWidth, lip.frameY + lip.frameHeight};
    DrawFrame(lip.surface, source, lip.screenX, lip.screenY, lip.maskX, lip.maskY);
    motion.open = 1;
}

void ScreenOverlay::CloseMouths() {
    for (int32_t i = 0; i < kLipSlots; ++i) {
        ShowLip(lips[i], lipMotion[i], false);
        ShowLip(groupLips[i], groupLipMotion[i], false);
    }
}

void ScreenOverlay::AnimateKutiAnimes(bool speaking) {
    if (!speaking || g_systemSettings.data.g_animeKutiEnable == 0) {
        CloseMouths();
        return;
    }
    const uint32_t now = Now();
    // The background first, then the characters standing on it.
    for (LipSlot* table : {groupLips, lips}) {
        const bool layers = table == lips;
        int32_t* pending = layers ? lipPending : groupLipPending;
        LipMotion* motions = layers ? lipMotion : groupLipMotion;
        for (int32_t i = 0; i < kLipSlots; ++i) {
            LipMotion& motion = motions[i];
            if (pending[i] != 1 || !platform::TimeReached(now, motion.start) || !platform::TimeReached(now, motion.next)) {
                continue;
            }
            ++table[i].counter;
            ShowLip(table[i], motion, motion.open == 0);
            motion.next = now + kLipFrameTime;
        }
    }
}

void ScreenOverlay::DrawKutiAnimes() {
    CloseMouths();
    // Also with lip-sync off: turned on later, it must not move the mouth of a line gone by.
    for (int32_t i = 0; i < kLipSlots; ++i) {
        lips[i].counter = groupLips[i].counter = 0;
        // Every slot is finished, layers 10 to 19 and later background frames too.
        lipPending[i] = groupLipPending[i] = 0;
    }
}

void ScreenOverlay::DropLipFrames(const Surface* surface) {
    if (surface == nullptr) return;
    // The picture leaves the stage: no closed mouth of it goes back over what comes next.
    for (int32_t i = 0; i < kLipSlots; ++i) {
        if (lips[i].surface == surface) lipPending[i] = lipMotion[i].open = 0;
        if (groupLips[i].surface == surface) groupLipPending[i] = groupLipMotion[i].open = 0;
    }
}

// ---- Loop animations ----

void ScreenOverlay::AddFullAnime(int32_t slot, const char* name, Surface* surface, int32_t x) {
    if (slot < 0 || slot >= kLoopSlots || name == nullptr || name[0] == 0) return;
    const FullAnimeEntry* entry = g_defineFile.FindFullAnime(slot, name);
    // An unknown name leaves the slot's present animation running. At least one frame is required
    // because DrawFullAnimes takes a remainder by frameCount.
    if (entry == nullptr || entry->frameCount < 1) return;
    const uint32_t now = Now();
    LoopSlot& loop = loops[slot];
    // A null surface is accepted here; DrawFrame then draws nothing for the slot.
    loop.surface = surface;
    loop.frameX = entry->frameX;
    loop.frameY = entry->frameY;
    loop.frameWidth = entry->frameWidth;
    loop.frameHeight = entry->frameHeight;
    loop.maskX = entry->maskX;
    loop.maskY = entry->maskY;
    loop.screenX = x + entry->offsetX;
    loop.screenY = kScreenHeight - entry->frameY + entry->offsetY;
    loop.frameCount = entry->frameCount;
    loop.frameTime = entry->frameTime;
    loop.pause = entry->pause;
    loop.randomPause = entry->randomPause;
    loop.counter = 0;
    loopNext[slot] = now + static_cast<uint32_t>(loop.frameTime);
    // A random start delay below randomPause holds the slot back; it is neither stepped nor drawn
    // before pauseEnd.
    loop.pauseEnd = now + (loop.randomPause > 0 ? static_cast<uint32_t>(platform::Random() % loop.randomPause) : 0);
    loopOn[slot] = 1;
}

void ScreenOverlay::DrawFullAnimes() {
    if (g_scenarioState.animeFull == 0 || g_systemSettings.data.g_animeFullEnable == 0) return;
    const uint32_t now = Now();
    for (int32_t i = 0; i < kLoopSlots; ++i) {
        LoopSlot& loop = loops[i];
        // During a pause the slot is left out entirely, so its last drawn frame stays unless
        // something else draws over it.
        if (loopOn[i] != 1 || loop.frameCount < 1 || !platform::TimeReached(now, loop.pauseEnd)) continue;
        if (platform::TimeReached(now, loopNext[i])) {
            ++loop.counter;
            // With 4 frames the counter goes 0, 1, 2, 3 and then reaches 4, which ends the round
            // and sets the pause.
            if (loop.counter >= loop.frameCount) {
                uint32_t pause = static_cast<uint32_t>(loop.pause);
                if (loop.randomPause > 0) pause += static_cast<uint32_t>(platform::Random() % loop.randomPause);
                loop.pauseEnd = now + pause;
                // The pause is added before the frame time, so frame 0 still gets its full time
                // once the pause is over.
                loopNext[i] = loop.pauseEnd + static_cast<uint32_t>(loop.frameTime);
            } else {
                loopNext[i] = now + static_cast<uint32_t>(loop.frameTime);
            }
            // Wrapping happens before drawing, so the pass that starts the pause still draws frame
            // 0, and that is the frame seen while waiting.
            loop.counter %= loop.frameCount;
        }
        // Frames are stacked downwards: with frameY 40 and a height of 100, frame 2 starts at row
        // 240.
        const int32_t top = loop.frameY + loop.counter * loop.frameHeight;
        const Rect source = {loop.frameX, top, loop.frameX + loop.frameWidth, top + loop.frameHeight};
        // The mask moves down along with the frame, but a position of (0, 0) means no mask and has
        // to stay so. Without the test, frame 1 of an unmasked loop would get a mask row equal to
        // its height and be drawn through it.
        const int32_t maskY = loop.maskX != 0 || loop.maskY != 0 ? loop.maskY + loop.counter * loop.frameHeight : 0;
        DrawFrame(loop.surface, source, loop.screenX, loop.screenY, loop.maskX, maskY);
    }
}

// Slot data is left in place; AddFullAnime fills the fields again before it sets the flag.
void ScreenOverlay::ClearFullAnimes() {
    for (int32_t i = 0; i < kLoopSlots; ++i) loopOn[i] = 0;
}

// ---- Tint ----

void ScreenOverlay::TintRect(const ScenarioState& state, const Rect& rect) {
    PixelSurface* back = g_app.backSurface;
    if (back == nullptr) return;
    // Entry 0 goes into the lowest byte: 0x10, 0x20, 0x30 become 0x00302010.
    const uint32_t colour = static_cast<uint32_t>(state.colorModeRgb[0]) |
                            static_cast<uint32_t>(state.colorModeRgb[1]) << 8 |
                            static_cast<uint32_t>(state.colorModeRgb[2]) << 16;
    // Modes 1 and 2 use the colour, 3 and 4 ignore it, and any other value leaves the rectangle as
    // drawn.
    switch (state.colorMode) {
        case 1: back->MultiplyColor(colour, &rect); break;
        case 2: back->ScreenColor(colour, &rect); break;
        case 3: back->Sepia(&rect); break;
        case 4: back->GreyWeighted(&rect); break;
        default: break;
    }
}
