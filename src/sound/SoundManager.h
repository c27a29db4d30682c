// The sound device and its channels. Until sound lands the game runs silently, as it does
// without a sound device.
#pragma once

class SoundManager {
public:
    virtual ~SoundManager() = default;
};
