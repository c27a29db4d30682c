// Movie playback slots. Until movies land nothing plays.
#pragma once
#include <cstdint>

class MoviePlayer {
public:
    virtual ~MoviePlayer() = default;
    // Attenuation in hundredths of a decibel for every slot (slot −1) or one slot.
    void SetVolume(int32_t, int = -1) {}
    // 1 while a movie plays in any slot.
    int IsPlaying() const { return 0; }
};
