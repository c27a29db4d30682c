// The music room: six track buttons that play the soundtrack looped, a stop button and a back
// button over one picture, with the mouse or the arrow keys.
#pragma once
#include <cstdint>

#include "app/Screen.h"
#include "engine/Rect.h"

class PixelSurface;

class MusicRoomScreen : public Screen {
public:
    static constexpr int32_t kTrackCount = 6;
    static constexpr int32_t kBackButton = 6;
    static constexpr int32_t kStopButton = 7;
    enum State : int32_t { kStateLoad = 0, kStateSetUp = 1, kStateInput = 3 };

    MusicRoomScreen() = default;
    MusicRoomScreen(const MusicRoomScreen&) = delete;
    MusicRoomScreen& operator=(const MusicRoomScreen&) = delete;
    ~MusicRoomScreen() override;

    void Reset() override { state = kStateLoad; }
    void ReleaseImages() override;
    int Run() override;
    void HandleInput();
    // Acts on the hovered button.
    void Activate();
    void Draw(PixelSurface* surface, int32_t hovered);

    // The selection after an arrow key: Up and Down walk 0, 1, … 5, stop, back and round
    // again; Left and Right swap stop and back and keep a track button.
    static int32_t NextSelection(int32_t selection, int32_t key);

    int32_t state = kStateLoad;
    int32_t hoverId = -1;
    int32_t selection = -1;
    int32_t previousId = -1;
    int32_t playingItem = -1;
    PixelSurface* background = nullptr;
    PixelSurface* picture = nullptr;
    Rect screenRect = {0, 0, 800, 600};

private:
    void Enter();
    void SetZones();
    void DrawPlaying(PixelSurface* surface);
};
