// Drawing over the game picture (click-wait cursor, volume indicator, animations, tint).
#pragma once

class ScreenOverlay {
public:
    virtual ~ScreenOverlay() = default;
    int Init() { return 1; }
    void Release() {}
    // Arms the volume indicator for 3000 ms.
    void ShowVolume() { volumeShown = true; }
    void HideVolume() { volumeShown = false; }
    void HideQuickNotice() {}

    bool volumeShown = false;
};
