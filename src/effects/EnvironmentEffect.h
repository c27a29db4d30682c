// The rain, snow and petal particle layer.
#pragma once

class EnvironmentEffect {
public:
    virtual ~EnvironmentEffect() = default;
    int Init() { return 1; }
    void Release() {}
    void Start(int) {}
    void Stop() {}
};
