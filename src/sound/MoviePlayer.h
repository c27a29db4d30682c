// The movie player: ten playback slots, each a movie graph whose picture is shown over the main
// window, slot 0 over the whole client area or any slot in a rectangle; once or looping.
#pragma once
#include <cstdint>

#include "platform/Movie.h"
#include "platform/Window.h"

// One playback slot: its graph, whether a movie is rendered in it, whether that movie plays and
// whether it starts again when it ends.
struct MovieSlot {
    int32_t active = 0;
    platform::MovieGraph graph = nullptr;
    uint8_t playing = 0;
    uint8_t looping = 0;
};

// A movie area: x, y, width and height in client pixels.
struct MovieArea {
    int32_t x;
    int32_t y;
    int32_t width;
    int32_t height;
};

class MoviePlayer {
public:
    static constexpr int32_t kSlotCount = 10;
    static constexpr int32_t kPathSize = 260;
    static constexpr int32_t kFailed = platform::kMovieFailed;

    MoviePlayer() = default;
    MoviePlayer(const MoviePlayer&) = delete;
    MoviePlayer& operator=(const MoviePlayer&) = delete;
    virtual ~MoviePlayer() { Shutdown(1); }

    // 0 on success (also when already initialised); 1 when a graph could not be made (the
    // player is then shut down again).
    int32_t Init(platform::WindowHandle window);
    // Makes the ten graphs; 0, or the failure of the first that could not be made.
    int32_t CreateGraphs();
    // Slot 0 over the whole client area. While slot 0 plays, it is stopped and the new movie is
    // refused (kFailed). The full-screen flag is accepted and changes nothing: the picture
    // always covers the client area of the window as it is.
    int32_t PlayFull(const char* path, int32_t fullScreen);
    // The slot (0..9; others are refused) in the area, clipped to the client area. A movie
    // rendered in the slot before is released first.
    int32_t PlayRect(const char* path, const MovieArea& area, int32_t slot);
    // Hides and stops the slot's movie when one is rendered; always clears the slot's loop flag.
    void Stop(int32_t slot);
    // Takes one pending event of every playing slot: at the end of its stream a looping slot
    // starts again from its beginning, another one stops. Returns IsPlaying.
    int Poll();
    // 1 while a movie plays in any slot.
    int IsPlaying() const;
    int IsSlotPlaying(int32_t slot) const;
    // Attenuation (hundredths of a decibel, -10,000 … 0) for every active slot (slot -1) or
    // one slot; 0 for an attenuation outside the range or when a graph refuses it, else 1.
    int SetVolume(int32_t attenuation, int32_t slot = -1);
    // Rates of 0 or below are ignored.
    void SetRate(double rate, int32_t slot);
    void Pause(int32_t slot);
    void Run(int32_t slot);
    // Hides every slot's picture; with flag 1 the pictures also leave the window.
    void HideAll(int32_t flag);
    // Frees every slot's graph.
    void ReleaseAll();
    void Shutdown(int32_t flag);

    // The loop flag: the next movie started plays looping (in its slot) until stopped.
    uint8_t loopFlag = 0;

    platform::WindowHandle window = nullptr;
    MovieSlot slots[kSlotCount];
    char lastPath[kPathSize] = {};
    int32_t initialised = 0;
    int64_t duration = 0;  // of the last movie started in a rectangle, 100-ns units

private:
    static bool ValidSlot(int32_t slot) { return slot >= 0 && slot < kSlotCount; }
    int32_t Start(const char* path, const MovieArea& area, int32_t slot);
};

// The movie attenuation for a music level of 0..100: level × 50 − 5,000, and −9,999 for 0.
int32_t MovieAttenuation(int musicLevel);
