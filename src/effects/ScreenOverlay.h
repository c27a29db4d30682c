// Drawing over the finished game picture: the click-wait cursor, the volume indicator, the
// quick save/load notice, the blinking of character layers, lip-sync frames, the looping
// animations of a background, and the colour-mode tint of each of these rectangles.
#pragma once
#include <cstdint>

#include "engine/Rect.h"
#include "engine/TextLayout.h"

class PixelSurface;
class Surface;
struct BlinkTiming;
struct ScenarioState;

class ScreenOverlay {
public:
    static constexpr int32_t kLayerSlots = 20;
    static constexpr int32_t kLipSlots = 20;
    static constexpr int32_t kLoopSlots = 10;
    static constexpr int32_t kNameSize = 260;
    static constexpr uint32_t kCursorPeriod = 400;
    static constexpr uint32_t kVolumeShowTime = 3000;
    static constexpr int32_t kLipDelay = 70;
    static constexpr Rect kVolumeRect = {144, 10, 656, 74};
    static constexpr Rect kNoticeRect = {10, 10, 410, 32};
    // A blink shows each frame of its sequence for this long.
    static constexpr uint32_t kBlinkFrameTime = 60;
    // A speaking mouth opens and closes at this pace.
    static constexpr uint32_t kLipFrameTime = 120;

    struct BlinkSlot {
        Surface* surface;
        int32_t frameX, frameY, frameWidth, frameHeight;
        int32_t maskX, maskY;
        int32_t screenX, screenY;
        char name[kNameSize];
        int32_t counter;
        uint32_t nextTime;  // when the next blink (or its next frame) is due
        int32_t period;     // ms between two blinks
        PixelSurface* open; // the open eyes as the screen showed them when the blink began
    };
    struct LipSlot {
        Surface* surface;
        int32_t frameX, frameY, frameWidth, frameHeight;
        int32_t maskX, maskY;
        int32_t screenX, screenY;
        int32_t counter;
    };
    // How a registered mouth moves: the closed mouth as the screen showed it when the frame
    // opened, whether the open frame is on the screen, and when it changes next.
    struct LipMotion {
        PixelSurface* closed;
        uint32_t start;
        uint32_t next;
        int32_t open;
    };
    struct LoopSlot {
        Surface* surface;
        int32_t frameX, frameY, frameWidth, frameHeight;
        int32_t maskX, maskY;
        int32_t screenX, screenY;
        int32_t frameCount;
        int32_t frameTime;
        int32_t pause;
        int32_t randomPause;
        uint32_t pauseEnd;
        int32_t counter;
    };

    ScreenOverlay();
    ScreenOverlay(const ScreenOverlay&) = delete;
    ScreenOverlay& operator=(const ScreenOverlay&) = delete;
    virtual ~ScreenOverlay();

    // Creates the pictures, save surfaces and notice layout; 0 when the layout's default style
    // cannot be read.
    int Init();
    void Release();

    // Blink data of character layers; StopBlink(−1) stops every layer.
    void StartBlink(int32_t layer, const char* name, Surface* layerSurface, int32_t layerX);
    void StopBlink(int32_t layer);
    // Stops every layer's blinking and nothing else: the stage is no longer on the screen.
    void StopAllBlinks();
    void SetBlinkTiming(const BlinkTiming& timing);
    // One blink step of every blinking layer (the game screen's pass).
    void DrawBlinks();

    // The click-wait cursor's place, and starting it on a surface (null: the back surface).
    void SetCursorPos(int32_t x, int32_t y) {
        cursorX = x;
        cursorY = y;
    }
    void StartCursor(PixelSurface* surface);
    void DrawCursor();
    void CursorOff() { cursorOn = 0; }
    // Restores the picture under the cursor (null: the back surface) and turns it off.
    void EraseCursor(PixelSurface* surface);

    // The volume indicator, shown for 3000 ms after F1 to F4.
    void SaveVolumeBackground(PixelSurface* surface);
    void ShowVolume();
    int DrawVolume();
    void HideVolume();

    // The quick save/load notice (kind 1 save, else load) of a save slot.
    void SaveNoticeBackground(PixelSurface* surface);
    int DrawQuickNotice();
    void HideQuickNotice();
    // "Quick Save 4 : 2004/07/09 21:05" for slot 93 saved then; empty for a slot not in use.
    static void NoticeText(int32_t kind, int32_t slot, char* out, int32_t size);

    // Lip-sync frames of the speaker's pictures: registered for a line, then moving while the
    // line speaks (AnimateKutiAnimes each pass), finished when the line is over.
    void AddKutiAnime(int32_t slot, const char* name, Surface* layerSurface, int32_t layerX);
    void AddKutiAnimeInGroup(int32_t slot, const char* name, Surface* surface, int32_t x, const char* group);
    // Finishes the registered frames: every mouth closed again, nothing left pending.
    void DrawKutiAnimes();
    // One pass: while `speaking`, from the first-frame delay on, the lip frame and the closed
    // mouth take turns; otherwise every mouth is closed.
    void AnimateKutiAnimes(bool speaking);
    // Puts the closed mouth back wherever the open frame is on the screen.
    void CloseMouths();
    // Forgets the pending frames drawn from `surface`: its picture is gone from the stage.
    void DropLipFrames(const Surface* surface);

    // Looping animations of the background.
    void AddFullAnime(int32_t slot, const char* name, Surface* surface, int32_t x);
    void DrawFullAnimes();
    void ClearFullAnimes();

    // The colour mode of the scenario on a rectangle of the back surface.
    static void TintRect(const ScenarioState& state, const Rect& rect);

    BlinkSlot blinks[kLayerSlots] = {};
    int32_t blinkOn[kLayerSlots] = {};
    int32_t blinkSequence[5] = {0, 1, 2, 1, 0};
    const BlinkTiming* timing = nullptr;

    Surface* cursorImage = nullptr;
    PixelSurface* cursorSave = nullptr;
    int32_t cursorX = 0;
    int32_t cursorY = 0;
    uint32_t cursorNext = 0;
    int32_t cursorFrame = 0;
    int32_t cursorOn = 0;
    int32_t cursorBase = 0;

    Surface* volumeImage = nullptr;
    PixelSurface* volumeSave = nullptr;
    uint32_t volumeDeadline = 0;
    bool volumeShown = false;

    TextStyle noticeStyle = {};
    PixelSurface* noticeSave = nullptr;
    TextLayout noticeLayout;
    uint32_t noticeDeadline = 0;
    int32_t noticeOn = 0;
    int32_t noticeKind = 0;
    int32_t noticeSlot = 0;

    LipSlot lips[kLipSlots] = {};
    int32_t lipPending[kLipSlots] = {};
    // The background's frames keep slots of their own, so they never take a layer's.
    LipSlot groupLips[kLipSlots] = {};
    int32_t groupLipPending[kLipSlots] = {};
    int32_t lipDelay = kLipDelay;
    uint32_t lipStart[kLipSlots] = {};
    LipMotion lipMotion[kLipSlots] = {};
    LipMotion groupLipMotion[kLipSlots] = {};

    LoopSlot loops[kLoopSlots] = {};
    int32_t loopOn[kLoopSlots] = {};
    uint32_t loopNext[kLoopSlots] = {};

private:
    // Draws a frame of `surface` to (x, y) of the back surface, through its mask when the mask
    // position is not (0, 0); then tints and reports the rectangle.
    void DrawFrame(Surface* surface, const Rect& source, int32_t x, int32_t y, int32_t maskX, int32_t maskY);
    void DrawBlinkFrame(int32_t layer, int32_t frame);
    void ShowLip(const LipSlot& lip, LipMotion& motion, bool open);
    static PixelSurface* MakeSave(int32_t width, int32_t height);
};
