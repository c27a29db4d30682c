// The scene memory: the scenes the player has unlocked, eight to a page over five pages, each
// replayed in the game screen, which comes back here at the scene's end.
#pragma once
#include <cstdint>

#include "app/Screen.h"
#include "engine/Rect.h"

class PixelSurface;
class Surface;

class MemoryScreen : public Screen {
public:
    static constexpr int32_t kCellsPerPage = 8;
    static constexpr int32_t kPageCount = 5;
    static constexpr int32_t kFirstPageButton = 8;
    static constexpr int32_t kBackZone = 13;
    enum State : int32_t { kStateEnter = 0, kStateInput = 7 };

    MemoryScreen() = default;
    MemoryScreen(const MemoryScreen&) = delete;
    MemoryScreen& operator=(const MemoryScreen&) = delete;
    ~MemoryScreen() override;

    void Reset() override { state = kStateEnter; }
    void ReleaseImages() override;
    int Run() override;
    void HandleInput();
    // Acts on the hover id: a page button, the back button, or the replay of a scene.
    void ReplayScene();

    // The number of scenes (the define file's memory texts), and whether scene n can be played.
    static int32_t SceneCount();
    static bool Exists(int32_t scene);
    static bool Unlocked(int32_t scene);
    // The cursor after an arrow key from `cursor` on `page`.
    static int32_t MoveCursor(int32_t cursor, int32_t key, int32_t page);

    int32_t state = kStateEnter;
    int32_t hoverId = -1;
    int32_t cursorId = -1;
    int32_t previousId = -1;
    int32_t page = 0;
    PixelSurface* pageCanvas = nullptr;
    PixelSurface* background = nullptr;
    Surface* pagePicture = nullptr;
    Surface* captionStrips = nullptr;
    Rect screenRect = {0, 0, 800, 600};
    Rect thumbnailArea = {70, 103, 730, 573};

private:
    void LoadImages();
    void RegisterZones();
    void LoadPagePicture();
    void DrawScreen(PixelSurface* surface, int32_t hover);
    void DrawThumbnails(PixelSurface* surface);
    void DrawPageButton(PixelSurface* surface);
    void ChangePage();
    void Redraw();
    void StopSounds();
};
