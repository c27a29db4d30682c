// The title menu: nine items over the title picture, chosen with the mouse or the keys, with
// the title music and the quit question.
#pragma once
#include <cstdint>

#include "app/Screen.h"
#include "engine/Rect.h"

class PixelSurface;

class TitleScreen : public Screen {
public:
    static constexpr int32_t kItemCount = 9;
    static constexpr int32_t kQuitItem = 8;
    static constexpr int32_t kYesZone = 9;
    static constexpr int32_t kNoZone = 10;
    static constexpr int32_t kTitleTrack = 5;
    enum State : int32_t { kStateFirst = 0, kStateReturn = 1, kStateMenu = 31, kStateDialog = 32 };

    ~TitleScreen() override;
    void Reset() override { state = kStateFirst; }
    void ReleaseImages() override;
    int Run() override;
    void ResetHover() override { hoverId = keyCursor = previousHover = -1; }

    void HandleInput();
    void Activate();
    void DrawHighlight(PixelSurface* surface, int32_t item);
    void RegisterZones();
    void ShowQuitDialog();
    void HandleDialog();
    void DrawDialogButtons(PixelSurface* surface, int32_t highlighted);
    // 1 when the item's screen exists; the others do nothing until their screens are built.
    static int ItemAvailable(int32_t item);

    int32_t hoverId = -1;
    int32_t keyCursor = -1;
    int32_t previousHover = -1;
    int32_t state = kStateFirst;
    PixelSurface* menuPicture = nullptr;
    PixelSurface* workPicture = nullptr;
    Rect menuRect = {40, 212, 296, 530};
    PixelSurface* dialogPicture = nullptr;

private:
    // The menu shown again with the cross-fade; the overlay takes it as its background.
    void ShowMenu();
    void ClearMusic();
};
