// A display that records every present (time, rectangle and a measure of the frame), and a
// fixture that plays effects on it with the manual clock.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <vector>

#include "app/Globals.h"
#include "engine/DisplayDevice.h"
#include "effects/EffectPlayer.h"

struct PresentRecord {
    uint32_t time;
    Rect area;
    uint64_t distance;  // sum of channel differences from the new picture, every 4th pixel
};

class RecordingDisplay : public Display32 {
public:
    int Present(const Rect* rect) override;

    std::vector<PresentRecord> presents;
    PixelSurface* target = nullptr;       // the picture the distance is measured against
    uint32_t drawTime = 0;                // manual-clock ms each present takes
    std::function<void(int index)> onPresent;
};

// Pixel access for tests (surface order 0x00RRGGBB).
uint32_t PixelAt(PixelSurface* surface, int x, int y);
void SetPixel(PixelSurface* surface, int x, int y, uint32_t pixel);
void FillPixels(PixelSurface* surface, const std::function<uint32_t(int x, int y)>& pattern);
// Each channel of a and b differs by at most `tolerance`.
bool Near(uint32_t a, uint32_t b, int tolerance);
// (s × level + d × (255 − level)) >> 8 per channel.
uint32_t Blended(uint32_t destination, uint32_t source, int level);

class EffectTest : public ::testing::Test {
protected:
    static constexpr uint32_t kStart = 100000;
    static constexpr uint32_t kOld = 0x00204060;
    static constexpr uint32_t kNew = 0x00F0C090;

    void SetUp() override;
    void TearDown() override;
    // An 800×600 drawing surface of the display.
    PixelSurface* MakeSurface(uint32_t pixel, int width = 800, int height = 600);
    // Plays `number` from the back surface to `fresh`; returns the manual-clock ms it took.
    uint32_t Play(EffectNumber number, const EffectParams* params = nullptr);
    int32_t Waits() const { return g_effectPlayer.framesWaited - waitsBefore_; }
    bool BackIs(uint32_t pixel, int tolerance = 0);

    RecordingDisplay* display = nullptr;
    PixelSurface* back = nullptr;
    PixelSurface* fresh = nullptr;

private:
    int32_t waitsBefore_ = 0;
};
