// Drawing over the game picture (click-wait cursor, volume indicator, animations, tint).
// Until the overlay lands its drawing steps do nothing.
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
    void CursorOff() { cursorOn = 0; }
    // Restores the picture under the cursor (null: the back surface) and turns it off.
    void EraseCursor(PixelSurface*) { cursorOn = 0; }
    void DrawCursor() {}
    int DrawVolume() { return 0; }
    int DrawQuickNotice() { return 0; }
    void DrawFullAnimes() {}
    void DrawKutiAnimes() {}
    // Blinking of one layer, or of every layer for −1.
    void StopBlink(int32_t) {}
    // The picture under the indicator and the notice, after a screen composed a new one.
    void SaveVolumeBackground(PixelSurface*) {}
    void SaveNoticeBackground(PixelSurface*) {}

    bool volumeShown = false;
    int32_t cursorX = 0;
    int32_t cursorY = 0;
    int32_t cursorOn = 0;

    // The stage's blinking and the background's looping animations; nothing until they land.
    void StartBlink(int32_t, const char*, const void*, int32_t) {}
    void ClearFullAnimes() {}
};
