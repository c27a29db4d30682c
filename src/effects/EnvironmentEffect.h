// The rain, snow and petal particle layer. It draws straight into the back surface and keeps a
// copy of the clean picture (the screen copy), which erases old particles, makes rain
// translucent and restores the screen when the effect stops.
#pragma once
#include <cstdint>

#include "engine/Rect.h"

class PixelSurface;
class Surface;

// 0 = no effect running; the kinds are listed in EnvironmentEffect.cpp's table.
using EnvironmentKind = int32_t;

class EnvironmentEffect {
public:
    static constexpr int32_t kParticleSlots = 256;
    static constexpr uint32_t kRunningTimer = 10;  // ms, window timer 0 while an effect runs
    static constexpr uint32_t kIdleTimer = 25;     // ms, after it stopped

    struct Flake {
        float x;
        float y;
        float vx;  // pixels per step
        float vy;
        int32_t variant;  // which snow sprite, 0 or 1
        int32_t alive;
    };
    struct Petal {
        float x;
        float y;
        float vx;
        float vy;
        int32_t frame;  // animation counter
        int32_t small;
        int32_t alive;
    };

    EnvironmentEffect() = default;
    EnvironmentEffect(const EnvironmentEffect&) = delete;
    EnvironmentEffect& operator=(const EnvironmentEffect&) = delete;
    virtual ~EnvironmentEffect() { Release(); }

    // Creates the screen copy, the window area, the sprite surfaces (loading "ef_snow",
    // "p_rosel", "p_roses") and the empty alpha image. 1.
    int Init();
    void Release();
    // Copies the back surface into the screen copy; a kind of −1 stops there. Otherwise the
    // kind runs from empty particle tables.
    void Start(EnvironmentKind newKind);
    // Advances the effect once its step interval has passed; carries the message window into
    // the screen copy at every call.
    void Step();
    // Draws the live particles; after StopCreating, stops the effect once nothing is left.
    void Draw();
    // Restores the screen from the screen copy and presents it; nothing while idle.
    void Stop();
    // Ends the effect and leaves the back surface as it is.
    void StopWithoutRestore();
    // No new particles; the falling ones go on.
    void StopCreating() { creationStopped = 1; }
    void LoadAlpha(const char* name);
    // The back surface became a new picture (a stage show): it is the new clean picture.
    void RefreshScreenCopy();
    bool Running() const { return kind != 0; }

    EnvironmentKind kind = 0;
    PixelSurface* screenCopy = nullptr;
    PixelSurface* windowArea = nullptr;
    Surface* snowSprites = nullptr;
    Surface* largePetalSprites = nullptr;
    Surface* smallPetalSprites = nullptr;
    uint32_t nextStepTime = 0;
    Flake flakes[kParticleSlots] = {};
    Petal petals[kParticleSlots] = {};
    int32_t creationStopped = 0;
    PixelSurface* alphaImage = nullptr;

    // One row of the kind table: family, step interval, slots and streak layout.
    struct KindInfo;
    static const KindInfo* FindKind(EnvironmentKind kind);

private:
    // Particles never reach the message window's rectangle: the window's text is drawn between
    // steps and would be erased with them.
    Rect DrawArea() const;
    void ClearParticles();
    void SetLoopTimer(uint32_t ms);
    // Pastes the clean picture back where the effect drew last.
    void EraseDrawn();
    void RestoreRect(const Rect& rect);
    void DrawSprite(Surface* sprites, const Rect& source, int32_t maskX, int32_t maskY, float x, float y);
    void StepRain(const KindInfo& info);
    void StepFlakes(const KindInfo& info);
    void StepPetals(const KindInfo& info);
    void DrawStreak(int32_t x, int32_t y, int32_t height, uint32_t colour, int32_t level);
    int DrawFlakes(const KindInfo& info);
    int DrawPetals(const KindInfo& info);
};
