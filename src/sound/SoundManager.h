// The sound device and its channels. Until sound lands the game runs silently, as it does
// without a sound device.
#pragma once
#include <cstdint>

class SoundManager {
public:
    virtual ~SoundManager() = default;
    // 1 while the channel of `handle` plays; nothing plays without a sound device.
    int IsPlaying(int32_t) const { return 0; }
    // Queues a track to follow the playing one; an empty name clears the queue.
    void QueueNext(int32_t, const char*, int32_t, int32_t) {}
};
