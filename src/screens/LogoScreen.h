// The first screen: the logo picture, then the warning picture, each held for a fixed time from
// the start of its cross-fade; then the title menu. It takes no input.
#pragma once
#include <cstdint>

#include "app/Screen.h"

class PixelSurface;

class LogoScreen : public Screen {
public:
    static constexpr uint32_t kHoldTime = 3000;
    static constexpr int32_t kCrossFade = 21;

    ~LogoScreen() override;
    void Reset() override {
        state = 0;
        step = 0;
    }
    void ReleaseImages() override;
    int Run() override;
    void Step();

    uint32_t deadline = 0;
    int32_t step = 0;
    PixelSurface* logoPicture = nullptr;
    PixelSurface* warningPicture = nullptr;
    int32_t state = 0;
};
