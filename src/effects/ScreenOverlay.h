// Drawing over the game picture (click-wait cursor, volume indicator, animations, tint).
#pragma once
#include <cstdint>

class PixelSurface;

class ScreenOverlay {
public:
    virtual ~ScreenOverlay() = default;
    int Init() { return 1; }
    void Release() {}
    // Arms the volume indicator for 3000 ms.
    void ShowVolume() { volumeShown = true; }
    void HideVolume() { volumeShown = false; }
    void HideQuickNotice() {}
    // The click-wait cursor's place, and starting it on a surface (null: the back surface).
    void SetCursorPos(int32_t x, int32_t y) {
        cursorX = x;
        cursorY = y;
    }
    void StartCursor(PixelSurface*) { cursorOn = 1; }
    // Blinking, lip-sync and looping animations of the stage, and the backgrounds kept under
    // the indicator and the notice; they draw nothing until the animations exist.
    void StartBlink(int32_t, const char*, const void*, int32_t) {}
    void StopBlink(int32_t) {}
    void DrawKutiAnimes() {}
    void ClearFullAnimes() {}
    void SaveVolumeBackground(PixelSurface*) {}
    void SaveNoticeBackground(PixelSurface*) {}

    bool volumeShown = false;
    int32_t cursorX = 0;
    int32_t cursorY = 0;
    int32_t cursorOn = 0;
};
