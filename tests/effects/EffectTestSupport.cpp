/*
 * Support for effect tests that run without real time passing: a display that logs each present,
 * helpers that read and write single pixels, and a fixture that plays an effect and measures it.
 * SetUp publishes the display and its primary surface through the globals the effects use, then
 * Play runs an effect while Present records every frame. Time comes from a manual clock, so
 * durations are exact. TearDown must undo the globals, because they outlive each test.
 */
#include "effects/EffectTestSupport.h"

#include <cstdlib>

#include "app/Application.h"
#include "app/Globals.h"
#include "app/InputManager.h"
#include "app/SystemSettings.h"
#include "platform/Clock.h"

int RecordingDisplay::Present(const Rect* rect) {
    PresentRecord record{platform::GetTime(), rect != nullptr ? *rect : Rect{0, 0, 800, 600}, 0};
    if (target != nullptr) {
        auto* shown = static_cast<const uint32_t*>(GetPrimary()->Lock());
        auto* wanted = static_cast<const uint32_t*>(target->Lock());
        // Sampling every 4th row and column compares 200 × 150 = 30,000 pixels, so a distance of 0
        // proves only that the sampled pixels match.
        for (int y = 0; y < 600; y += 4) {
            for (int x = 0; x < 800; x += 4) {
                uint32_t a = shown[y * GetPrimary()->Pitch() + x];
                uint32_t b = wanted[y * target->Pitch() + x];
                for (int shift = 0; shift < 24; shift += 8) {
                    record.distance += static_cast<uint64_t>(std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF)));
                }
            }
        }
    }
    // The record is stored before the callback so that the index passed is its own, and the clock
    // moves last, so a record's time excludes its own drawTime.
    presents.push_back(record);
    if (onPresent) onPresent(static_cast<int>(presents.size()) - 1);
    if (drawTime != 0) platform::AdvanceManualClock(drawTime);
    return kStatusOk;
}

uint32_t PixelAt(PixelSurface* surface, int x, int y) {
    auto* pixels = static_cast<uint32_t*>(surface->Lock());
    // Pitch counts pixels here, not bytes, because it indexes a uint32_t pointer.
    uint32_t value = pixels[y * surface->Pitch() + x];
    surface->Unlock();
    return value;
}

void SetPixel(PixelSurface* surface, int x, int y, uint32_t pixel) {
    auto* pixels = static_cast<uint32_t*>(surface->Lock());
    pixels[y * surface->Pitch() + x] = pixel;
    surface->Unlock();
}

void FillPixels(PixelSurface* surface, const std::function<uint32_t(int x, int y)>& pattern) {
    auto* pixels = static_cast<uint32_t*>(surface->Lock());
    for (int y = 0; y < surface->Height(); ++y) {
        for (int x = 0; x < surface->Width(); ++x) pixels[y * surface->Pitch() + x] = pattern(x, y);
    }
    surface->Unlock();
}

bool Near(uint32_t a, uint32_t b, int tolerance) {
    // Stopping at bit 24 leaves the top byte out, so 0xFF102030 and 0x00102030 count as equal.
    for (int shift = 0; shift < 24; shift += 8) {
        if (std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF)) > tolerance) return false;
    }
    return true;
}

uint32_t Blended(uint32_t destination, uint32_t source, int level) {
    uint32_t out = 0;
    for (int shift = 0; shift < 24; shift += 8) {
        uint32_t d = (destination >> shift) & 0xFF;
        uint32_t s = (source >> shift) & 0xFF;
        // The shift divides by 256 while the weights add up to 255, so even a full level darkens
        // slightly: 255 × 255 >> 8 = 254.
        out |= ((s * static_cast<uint32_t>(level) + d * (255 - static_cast<uint32_t>(level))) >> 8) << shift;
    }
    return out;
}

void EffectTest::SetUp() {
    platform::UseManualClock(kStart);
    display = new RecordingDisplay;
    DisplayDesc desc{kDisplayDescSize, 0, 0, 800, 600, 24, nullptr};
    ASSERT_EQ(display->Init(&desc), kStatusOk);
    g_app.display = display;
    g_app.backSurface = display->GetPrimary();
    back = g_app.backSurface;
    back->Fill(0x00604020, nullptr);  // kOld in Windows order
    ASSERT_EQ(PixelAt(back, 0, 0), kOld);
    g_systemSettings.data.effectMode = 0;
    g_updateRects.count = 0;
    g_updateRects.fullScreen = 0;
    g_effectPlayer.ruleLoader = nullptr;
    g_effectPlayer.Init();
    fresh = MakeSurface(kNew);
    display->target = fresh;
}

void EffectTest::TearDown() {
    // The globals let go of the display and its surfaces before the delete, which frees both.
    g_app.display = nullptr;
    g_app.backSurface = nullptr;
    g_effectPlayer.workSurface = nullptr;
    g_effectPlayer.image = nullptr;
    delete display;
    platform::UseRealClock();
}

PixelSurface* EffectTest::MakeSurface(uint32_t pixel, int width, int height) {
    PixelSurface* surface = display->CreateDrawingSurface(0);
    EXPECT_EQ(surface->Create(width, height), kStatusOk);
    FillPixels(surface, [pixel](int, int) { return pixel; });
    return surface;
}

uint32_t EffectTest::Play(EffectNumber number, const EffectParams* params) {
    // Clearing first makes onPresent indices start at 0 for each play.
    display->presents.clear();
    waitsBefore_ = g_effectPlayer.framesWaited;
    uint32_t before = platform::GetTime();
    EXPECT_EQ(g_effectPlayer.Start(fresh, number, params), 1);
    // Unsigned subtraction survives the clock's wrap: from 0xFFFFFFD0 to 0x34 gives 100.
    return platform::GetTime() - before;
}

bool EffectTest::BackIs(uint32_t pixel, int tolerance) {
    auto* pixels = static_cast<uint32_t*>(back->Lock());
    bool same = true;
    for (int y = 0; y < 600 && same; ++y) {
        for (int x = 0; x < 800; ++x) {
            if (!Near(pixels[y * back->Pitch() + x], pixel, tolerance)) {
                // The flag ends the outer loop too, so a mismatch still reaches Unlock.
                same = false;
                break;
            }
        }
    }
    back->Unlock();
    return same;
}
