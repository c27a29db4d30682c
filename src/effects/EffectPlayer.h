// The screen-transition player.
#pragma once

class EffectPlayer {
public:
    virtual ~EffectPlayer() = default;
    int Init() { return 1; }
};
