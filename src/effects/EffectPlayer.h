// The screen-transition player: changes the back surface from what it shows to a new picture,
// frame by frame, and plays the shake, flash and colour fade. Blocks until the effect is over.
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>

#include "engine/Rect.h"

class PixelSurface;

// Code of a transition or screen effect; numbers without a handler play as a cut.
using EffectNumber = int32_t;

// Parameter block of the shake (70), flash (71), colour fade (72) and rule image (50).
struct EffectParams {
    int32_t values[8];
    char imageName[260];
};
static_assert(sizeof(EffectParams) == 292, "parameter block layout");
static_assert(offsetof(EffectParams, imageName) == 32, "parameter block layout");

class EffectPlayer {
public:
    static constexpr int kTableSize = 88;
    static constexpr int kCutHandler = 41;

    // Loads a picture by name into a surface; 1 on success (failures show their own message).
    using ImageLoader = int (*)(PixelSurface* surface, const char* name);

    virtual ~EffectPlayer() = default;

    // Creates the work surface on the application's display device.
    int Init();
    // Plays `number` from the back surface to `image`. 0 without an image, else 1.
    int Start(PixelSurface* image, EffectNumber number, const EffectParams* params = nullptr,
              const Rect* sourceRect = nullptr, const Rect* destRect = nullptr);
    int Run(int32_t x, int32_t y, const EffectParams* params, const Rect* presentRect);
    void StartTimer();
    // Ends one frame: music service, sleep to the next tick, one window message.
    void WaitFrame();

    // Handler index (0 to 41) of a number, after no mode is applied.
    static int HandlerOf(EffectNumber number);
    // The number that `mode` plays for `number`.
    static EffectNumber ApplyMode(EffectNumber number, int mode);
    // True when `mode` drops the effect without drawing anything.
    static bool ModeDrops(EffectNumber number, int mode) { return mode == 2 && (number == 70 || number == 71); }
    // The colour a flash (71) or a colour fade (72) leaves screen-blended over the picture it
    // played on (Windows order); false for every other number.
    static bool LastingColour(EffectNumber number, const EffectParams* params, uint32_t* colour);
    static int ReadEffectMode();

    PixelSurface* image = nullptr;
    PixelSurface* workSurface = nullptr;
    Rect rect = {0, 0, 800, 600};
    int32_t effectNumber = 0;
    // What the last Run played: the number, 0 for a cut, −1 when it was dropped.
    int32_t playedNumber = -1;
    uint32_t nextTick = 0;
    int32_t frameInterval = 100;

    // Where the rule image of effect 50 comes from; tests hand in pictures made in code.
    ImageLoader ruleLoader = nullptr;
    // Frames ended by WaitFrame since Init (each one music service and at most one message).
    int32_t framesWaited = 0;
    // Called at every frame's end, before its wait: tests look at the picture between frames.
    std::function<void()> frameHook;

private:
    struct Play {
        int32_t x;
        int32_t y;
        const EffectParams* params;
        const Rect* presentRect;
    };
    using Handler = void (EffectPlayer::*)(const Play& play, int32_t variant);
    struct HandlerEntry {
        Handler play;
        int32_t variant;
        bool needsParams;
    };
    static const HandlerEntry kHandlers[kCutHandler + 1];

    // Shared steps.
    void Present(const Rect* area);
    void PresentScreen();
    bool GiveWorkPixels();
    void FreeWorkPixels();
    PixelSurface* CopyOfBack();
    void DestroyTemporary(PixelSurface* surface);
    void CopyWhole(PixelSurface* source);

    // The simple transitions.
    void PlayCut(const Play& play, int32_t variant);
    void PlayDissolve(const Play& play, int32_t stepsPerFrame);
    void PlayCrossFade(const Play& play, int32_t number);
    void PlayStillBlend(const Play& play, int32_t level);
    void PlayBlinds(const Play& play, int32_t vertical);
    void PlayRandomTiles(const Play& play, int32_t variant);
    void PlayStripSweeps(const Play& play, int32_t variant);
    void PlayCentreSplit(const Play& play, int32_t variant);
    void PlayStaggeredSplit(const Play& play, int32_t variant);
    void DrawSplitBand(const Play& play, PixelSurface* old, int32_t d, int32_t top, int32_t bottom);
    void PlayStripWipe(const Play& play, int32_t variant);
    void PlayPush(const Play& play, int32_t number);

    // Soft-edge and rule-image transitions.
    void PlayDiagonalWipe(const Play& play, int32_t variant);
    void PlaySoftWipe(const Play& play, int32_t number);
    void PlayRuleImage(const Play& play, int32_t variant);
    void PlayRule(const Play& play, PixelSurface* rule);
    void PlaySoftBlinds(const Play& play, int32_t number);

    // Image-processing transitions and screen effects.
    void PlayBlur(const Play& play, int32_t number);
    void PlayRotation(const Play& play, int32_t number);
    void TurnAndBlend(PixelSurface* back, float angle, int32_t x, int32_t y, int32_t level);
    void PlayMosaic(const Play& play, int32_t number);
    void PlayShake(const Play& play, int32_t variant);
    void PlayFlash(const Play& play, int32_t variant);
    void PlayColourFade(const Play& play, int32_t variant);
};
