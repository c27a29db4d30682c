// The trial version's start menu: new game, load and quit over the picture "p_trialmenu".
// No path of the program switches to it; it is kept working for a trial build.
#pragma once
#include <cstdint>

#include "app/Screen.h"

class PixelSurface;

class TrialMenuScreen : public Screen {
public:
    static constexpr int32_t kItemCount = 3;
    static constexpr int32_t kYesZone = 3;
    static constexpr int32_t kNoZone = 4;
    enum State : int32_t { kStateEnter = 0, kStateMenu = 1, kStateDialog = 13 };

    ~TrialMenuScreen() override;
    void Reset() override { state = kStateEnter; }
    void ReleaseImages() override;
    int Run() override;
    void ResetHover() override { hoverId = keyCursor = previousHover = -1; }

    void HandleInput();
    void Activate();
    void DrawHighlight(PixelSurface* surface, int32_t item);
    void RegisterZones();
    void ShowQuitDialog();
    void HandleDialog();

    int32_t hoverId = -1;
    int32_t keyCursor = -1;
    int32_t previousHover = -1;
    int32_t state = kStateEnter;
    PixelSurface* menuPicture = nullptr;
    PixelSurface* dialogPicture = nullptr;
};
