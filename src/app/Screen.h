// The base class of every screen, and the screen table's indexes.
#pragma once
#include <cstdint>

enum ScreenIndex : int32_t {
    kScreenLogo = 0,
    kScreenTitle = 1,
    kScreenTrialMenu = 2,
    kScreenGame = 3,
    kScreenCgGallery = 4,
    kScreenMemory = 5,
    kScreenMusicRoom = 6,
    kScreenConfig = 7,
    kScreenSaveLoad = 8,
    kScreenSeries = 9,
    kScreenNone = 10,
    kScreenEnding = 11,
    kScreenQuit = 12,
    kScreenTableSize = 14,
};

class Screen {
public:
    virtual ~Screen() = default;
    // Puts the screen in its initial state; once at start-up and whenever it must start over.
    virtual void Reset() = 0;
    // Frees the screen's surfaces.
    virtual void ReleaseImages() = 0;
    // One step of the screen's state machine; non-zero asks to be run again at once.
    virtual int Run() = 0;
    virtual int GetState() { return -1; }
    // A return screen, or for the game screen a GameState code.
    virtual void Notify(int) {}
    virtual void ResetHover() {}
    virtual void SetTextWait(int) {}
    virtual void SetLogEntry(int) {}
    // A page, or the save/load screen's mode.
    virtual void SetMode(int) {}
};
