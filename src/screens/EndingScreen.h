// The ending: the staff roll scrolls up a middle column over darkened backgrounds that change
// every 16 seconds, with music track 6, and the end logo rises from the bottom near the end.
// Any click or key fades to black and returns to the title menu.
#pragma once
#include <cstdint>

#include "app/Screen.h"

class PixelSurface;
class Surface;

class EndingScreen : public Screen {
public:
    static constexpr int32_t kRollEntries = 230;
    static constexpr int32_t kEmptyRow = 49;
    static constexpr int32_t kRowHeight = 50;
    static constexpr int32_t kRollLength = 9500;
    static constexpr int32_t kRollMs = 170000;
    static constexpr int32_t kHoldMs = 180000;
    static constexpr int32_t kBackgroundMs = 16000;
    static constexpr int32_t kBackgroundSlots = 13;
    static constexpr int32_t kLoadedBackgrounds = 11;
    static constexpr int32_t kEndingTrack = 6;
    enum Step : int32_t { kStepStart = 0, kStepRolling = 1, kStepFinished = 2, kStepLeave = 3 };

    EndingScreen() = default;
    EndingScreen(const EndingScreen&) = delete;
    EndingScreen& operator=(const EndingScreen&) = delete;
    ~EndingScreen() override;

    void Reset() override { step = kStepStart; }
    void ReleaseImages() override;
    int Run() override;

    void BuildRollTable();
    void DrawStaffRoll(PixelSurface* target, uint32_t now);
    void DrawBackground(PixelSurface* target, uint32_t now);
    void DrawEndLogo(PixelSurface* target, uint32_t now);
    void Frame();

    // Milliseconds since the start, held to 0 … kHoldMs: a stalled or jumping clock can neither
    // index past the tables nor overflow the scroll arithmetic.
    int32_t Elapsed(uint32_t now) const;
    static int32_t ScrollPosition(int32_t elapsed);
    static int32_t BackgroundNumber(int32_t elapsed);
    // The logo's top edge, or 600 (below the screen) before it starts to rise.
    static int32_t LogoTop(int32_t elapsed);
    static const char* BackgroundName(int32_t number);

    int32_t fadeStep = 0;
    uint32_t startTime = 0;
    uint32_t lastFrameTime = 0;
    uint32_t rollTable[kRollEntries] = {};
    int32_t rollLength = 0;
    Surface* staffPicture = nullptr;
    Surface* backgrounds[kBackgroundSlots] = {};
    Surface* endLogo = nullptr;
    PixelSurface* composition = nullptr;
    int32_t step = kStepStart;
    int32_t currentBackground = -1;

private:
    void Start();
    void Leave();
};
