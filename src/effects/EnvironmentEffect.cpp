/*
 * Runs falling rain, snow and petals over the back surface while a clean picture is kept in
 * screenCopy. Init must create the surfaces before Start copies the back surface and empties the
 * particle tables. Step then pastes the clean picture over the old particles and moves them, and
 * Draw paints flakes and petals at their new places. Rain keeps no particles and is drawn wholly
 * inside Step. Once creation is stopped, Draw ends the effect as soon as no live particle is left.
 */
#include "effects/EnvironmentEffect.h"

#include <algorithm>

#include "app/Application.h"
#include "app/Globals.h"
#include "app/InputManager.h"
#include "engine/Surface.h"
#include "message/MessageWindow.h"
#include "platform/Clock.h"
#include "platform/Random.h"
#include "platform/Window.h"

namespace {

constexpr uintptr_t kLoopTimer = 0;
constexpr Rect kWholeScreen = {0, 0, 800, 600};
constexpr int32_t kScreenWidth = 800;
constexpr int32_t kScreenHeight = 600;

enum class Family { kNone, kRain, kFlakes, kPetals };

// How a rain kind lays out its streaks.
enum class Streaks {
    kStraight,        // one segment of a fixed height
    kSlantRight,      // six segments of 20 stepping right
    kSlantLeft,       // six segments of 20 stepping left
    kRandomStraight,  // one segment of random length and strength
    kRandomRight,     // random length in segments of 20, stepping right
    kRandomLeftAlpha, // as kRandomRight drawn upwards, then the scenery over it all
    kDiagonalAlpha,   // one-pixel squares at 45 degrees, each behind the scenery
};

int Rand() { return platform::Random(); }

}  // namespace

// One row sets a kind's pace and density. For flakes and petals, slots is also the loop bound over
// the particle arrays, so it must not exceed kParticleSlots (256).
struct EnvironmentEffect::KindInfo {
    EnvironmentKind kind;
    Family family;
    uint32_t interval;  // ms between two steps
    int32_t slots;      // particle slots, or streaks a step for rain
    int32_t spawnBelow; // a free slot is filled when (r AND 255) is below this
    Streaks streaks;
    uint32_t colour;
};

// With spawnBelow 1 a free slot fills about once in 256 steps, so 64 free slots give roughly one
// new flake every four steps. Streaks and colour are read for rain alone; the other rows carry
// fillers.
static const EnvironmentEffect::KindInfo kKinds[] = {
    {1, Family::kRain, 10, 10, 0, Streaks::kStraight, 0xFFBB9999u},
    {2, Family::kRain, 10, 100, 0, Streaks::kRandomStraight, 0xFF999999u},
    {8, Family::kRain, 10, 10, 0, Streaks::kSlantRight, 0xFFBB9999u},
    {9, Family::kRain, 10, 10, 0, Streaks::kSlantLeft, 0xFFBB9999u},
    {10, Family::kRain, 10, 100, 0, Streaks::kRandomRight, 0xFF999999u},
    {11, Family::kRain, 10, 100, 0, Streaks::kRandomLeftAlpha, 0xFF999999u},
    {20, Family::kRain, 10, 30, 0, Streaks::kDiagonalAlpha, 0xFF999999u},
    {3, Family::kFlakes, 20, 64, 1, Streaks::kStraight, 0},
    {4, Family::kFlakes, 20, 64, 1, Streaks::kStraight, 0},
    {5, Family::kFlakes, 20, 256, 32, Streaks::kStraight, 0},
    {6, Family::kPetals, 16, 64, 1, Streaks::kStraight, 0},
    {7, Family::kPetals, 16, 256, 16, Streaks::kStraight, 0},
    {21, Family::kPetals, 16, 64, 1, Streaks::kStraight, 0},
};

const EnvironmentEffect::KindInfo* EnvironmentEffect::FindKind(EnvironmentKind wanted) {
    for (const KindInfo& info : kKinds) {
        if (info.kind == wanted) return &info;
    }
    return nullptr;  // 12 to 19 and any other number: nothing is drawn
}

// Creates just the surfaces that are still null, so a repeated call keeps what exists. Without a
// display it creates nothing and still returns 1, hence the null tests in the other methods.
int EnvironmentEffect::Init() {
    DisplayDevice* display = g_app.display;
    if (display == nullptr) return 1;
    if (screenCopy == nullptr) {
        screenCopy = display->CreateDrawingSurface(0);
        if (screenCopy != nullptr) screenCopy->Create(kScreenWidth, kScreenHeight);
    }
    if (windowArea == nullptr) {
        const Rect& w = g_messageWindow.windowRect;
        windowArea = display->CreateDrawingSurface(0);
        if (windowArea != nullptr) windowArea->Create(w.right - w.left, w.bottom - w.top);
    }
    auto sprites = [display](Surface*& surface, const char* name) {
        if (surface != nullptr) return;
        surface = display->CreateSurface(0);
        if (surface != nullptr) g_app.LoadImage(surface, name);
    };
    sprites(snowSprites, "ef_snow");
    sprites(largePetalSprites, "p_rosel");
    sprites(smallPetalSprites, "p_roses");
    if (alphaImage == nullptr) alphaImage = display->CreateDrawingSurface(0);
    return 1;
}

void EnvironmentEffect::Release() {
    if (g_app.display != nullptr) {
        Surface* surfaces[] = {screenCopy, windowArea, snowSprites, largePetalSprites, smallPetalSprites, alphaImage};
        for (Surface* surface : surfaces) {
            if (surface != nullptr) g_app.display->DestroySurface(surface);
        }
    }
    screenCopy = nullptr;
    windowArea = nullptr;
    snowSprites = nullptr;
    largePetalSprites = nullptr;
    smallPetalSprites = nullptr;
    alphaImage = nullptr;
}

// Everything from the message window's top downwards is excluded across the full width. A top of
// 430 leaves rows 0 to 429, a top past 600 leaves the whole screen, and a negative top gives an
// empty area.
Rect EnvironmentEffect::DrawArea() const {
    Rect area = kWholeScreen;
    area.bottom = std::clamp(g_messageWindow.windowRect.top, 0, kScreenHeight);
    return area;
}

void EnvironmentEffect::ClearParticles() {
    std::fill(std::begin(flakes), std::end(flakes), Flake{});
    std::fill(std::begin(petals), std::end(petals), Petal{});
}

void EnvironmentEffect::SetLoopTimer(uint32_t ms) {
    if (g_app.mainWindow == nullptr) return;
    platform::KillTimer(g_app.mainWindow, kLoopTimer);
    platform::SetTimer(g_app.mainWindow, kLoopTimer, ms);
}

// The screen copy lines up with the back surface pixel for pixel, so one clipped rectangle is both
// source and target. With the window's top at 430, a flake at y 425 restores rows 425 to 429.
void EnvironmentEffect::RestoreRect(const Rect& rect) {
    PixelSurface* back = g_app.backSurface;
    if (back == nullptr || screenCopy == nullptr) return;
    const Rect area = DrawArea();
    Rect r = {std::max(rect.left, area.left), std::max(rect.top, area.top), std::min(rect.right, area.right),
              std::min(rect.bottom, area.bottom)};
    if (r.left >= r.right || r.top >= r.bottom) return;
    back->Blit(r.left, r.top, screenCopy, &r);
}

// Needs the old kind and the still filled tables, so it must run before Start changes either.
// Positions are truncated just as DrawSprite truncates them, which makes the restored square match
// the drawn one.
void EnvironmentEffect::EraseDrawn() {
    const KindInfo* info = FindKind(kind);
    if (info == nullptr) return;
    switch (info->family) {
        case Family::kRain: RestoreRect(DrawArea()); break;
        case Family::kFlakes:
            for (const Flake& f : flakes) {
                if (!f.alive) continue;
                const int32_t x = static_cast<int32_t>(f.x), y = static_cast<int32_t>(f.y);
                RestoreRect({x, y, x + 16, y + 16});
            }
            break;
        case Family::kPetals:
            for (const Petal& p : petals) {
                if (!p.alive) continue;
                const int32_t x = static_cast<int32_t>(p.x), y = static_cast<int32_t>(p.y);
                const int32_t size = p.small ? 16 : 24;
                RestoreRect({x, y, x + size, y + size});
            }
            break;
        case Family::kNone: break;
    }
}

// A kind of -1 skips the erasing, because the back surface is then taken as the new clean picture.
// The running kind, its particles and its timer stay as they are.
void EnvironmentEffect::Start(EnvironmentKind newKind) {
    PixelSurface* back = g_app.backSurface;
    // Particles already on the screen must not become part of the clean picture.
    if (newKind != -1 && kind != 0) EraseDrawn();
    if (back != nullptr && screenCopy != nullptr) screenCopy->Blit(0, 0, back, &kWholeScreen);
    if (newKind == -1) return;
    kind = newKind;
    creationStopped = 0;
    ClearParticles();
    SetLoopTimer(kRunningTimer);
}

// The back surface must hold no particles at this moment, because whatever it shows becomes the
// picture used for erasing.
void EnvironmentEffect::RefreshScreenCopy() {
    if (kind == 0) return;
    Start(-1);
}

// The paste covers the whole screen, message window included, and relies on Step having kept the
// window's current pixels in the copy.
void EnvironmentEffect::Stop() {
    if (kind == 0) return;
    kind = 0;
    if (g_app.backSurface != nullptr && screenCopy != nullptr) g_app.backSurface->Blit(0, 0, screenCopy, &kWholeScreen);
    if (g_app.display != nullptr) g_app.display->Present(nullptr);
    // Zero means that no step is scheduled, so the first Step of the next effect acts at once.
    nextStepTime = 0;
    ClearParticles();
    creationStopped = 0;
    SetLoopTimer(kIdleTimer);
}

void EnvironmentEffect::StopWithoutRestore() {
    const bool wasRunning = kind != 0;
    kind = 0;
    nextStepTime = 0;
    ClearParticles();
    creationStopped = 0;
    if (wasRunning) SetLoopTimer(kIdleTimer);
}

void EnvironmentEffect::LoadAlpha(const char* name) {
    if (alphaImage != nullptr && name != nullptr) g_app.LoadImage(alphaImage, name);
}

void EnvironmentEffect::Step() {
    if (kind == 0) return;
    PixelSurface* back = g_app.backSurface;
    // The screen copy always carries the current message window.
    const Rect& w = g_messageWindow.windowRect;
    if (back != nullptr && windowArea != nullptr && screenCopy != nullptr) {
        // The window's pixels go from the back surface through windowArea into the copy. This
        // happens before the time check, so changed text reaches the copy even when no step is
        // due.
        windowArea->Blit(0, 0, back, &w);
        const Rect whole = {0, 0, w.right - w.left, w.bottom - w.top};
        screenCopy->Blit(w.left, w.top, windowArea, &whole);
    }
    const uint32_t now = platform::GetTime();
    if (nextStepTime != 0 && !platform::TimeReached(now, nextStepTime)) return;
    const KindInfo* info = FindKind(kind);
    if (info == nullptr) return;
    switch (info->family) {
        case Family::kRain: StepRain(*info); break;
        case Family::kFlakes: StepFlakes(*info); break;
        case Family::kPetals: StepPetals(*info); break;
        case Family::kNone: break;
    }
    // Counted from now, not from the missed due time, so a delay is not made up by a burst. With
    // interval 20, a step due at 100 but run at 130 is followed by one at 150.
    nextStepTime = now + info->interval;
}

// Draws the line solid, then blends the clean picture back over it, so a higher level makes a
// fainter streak. With the window lower down, a streak at y -30 of height 120 is cut to rows 0 to
// 89.
void EnvironmentEffect::DrawStreak(int32_t x, int32_t y, int32_t height, uint32_t colour, int32_t level) {
    PixelSurface* back = g_app.backSurface;
    if (back == nullptr || screenCopy == nullptr) return;
    // A segment that reaches past the drawing area is cut at its edge, never framed along it.
    const Rect area = DrawArea();
    Rect r = {x, std::max(y, area.top), x + 1, std::min(y + height, area.bottom)};
    if (x < area.left || x >= area.right || r.top >= r.bottom) return;
    back->FrameRect(colour, &r);
    back->BlendLevel(r.left, r.top, screenCopy, &r, level);
}

// No streak outlives a step: the whole area is restored and the streaks are placed afresh, which
// leaves nothing for Draw to paint.
void EnvironmentEffect::StepRain(const KindInfo& info) {
    PixelSurface* back = g_app.backSurface;
    RestoreRect(DrawArea());
    const uint32_t colour = info.colour;
    for (int32_t i = 0; i < info.slots; ++i) {
        const int32_t x = Rand() % 800;
        const int32_t y = Rand() % 550 - 50;
        switch (info.streaks) {
            case Streaks::kStraight: DrawStreak(x, y, 120, colour, 125); break;
            case Streaks::kSlantRight:
                for (int32_t s = 0; s < 6; ++s) DrawStreak(x + s, y + 20 * s, 20, colour, 125);
                break;
            case Streaks::kSlantLeft:
                for (int32_t s = 0; s < 6; ++s) DrawStreak(x + 5 - s, y + 20 * s, 20, colour, 125);
                break;
            case Streaks::kRandomStraight: {
                const int32_t height = (Rand() & 127) + 40;
                const int32_t level = (Rand() & 127) + 100;
                DrawStreak(x, y, height, colour, level);
                break;
            }
            case Streaks::kRandomRight:
            case Streaks::kRandomLeftAlpha: {
                // The division gives 2 to 8 segments. Kind 11 counts them from the bottom: with
                // three, the row offsets are 60, 40 and 20 while x grows, so the streak leans the
                // other way.
                const int32_t segments = ((Rand() & 127) + 40) / 20;
                const int32_t level = (Rand() & 127) + 100;
                for (int32_t s = 0; s < segments; ++s) {
                    const int32_t down = info.streaks == Streaks::kRandomRight ? s : segments - s;
                    DrawStreak(x + s, y + 20 * down, 20, colour, level);
                }
                break;
            }
            case Streaks::kDiagonalAlpha: {
                // 47 has its 16 bit clear, so lengths fall in 20 to 35 or 52 to 67, with none in
                // between.
                const int32_t length = (Rand() & 47) + 20;
                const int32_t level = (Rand() & 127) + 60;
                // DrawStreak clips by itself, but the mask blit below gets the raw column, so the
                // loop must end at the right edge.
                for (int32_t s = 0; s < length && x + s < 800; ++s) {
                    const int32_t px = x + s, py = y + length - s;
                    DrawStreak(px, py, 1, colour, level);
                    const Rect area = DrawArea();
                    if (back != nullptr && alphaImage != nullptr && py >= area.top && py < area.bottom) {
                        const Rect square = {px, py, px + 1, py + 1};
                        // Pastes clean scenery back over the pixel as the alpha image directs.
                        // That image is laid out like the screen, so target, source and mask
                        // positions are equal.
                        back->BlitMask(px, py, screenCopy, &square, alphaImage, px, py);
                    }
                }
                break;
            }
        }
    }
    if (info.streaks == Streaks::kRandomLeftAlpha && back != nullptr && alphaImage != nullptr) {
        const Rect area = DrawArea();
        back->BlitMask(0, 0, screenCopy, &area, alphaImage, 0, 0);
    }
    g_updateRects.Add(kWholeScreen);
}

// A live flake is erased at its old place before it moves, since that place is not stored
// elsewhere. An erase may also cut into overlapping neighbours, which Draw repaints. A newly made
// flake first moves at the following step.
void EnvironmentEffect::StepFlakes(const KindInfo& info) {
    for (int32_t i = 0; i < info.slots; ++i) {
        Flake& f = flakes[i];
        if (f.alive) {
            const int32_t x = static_cast<int32_t>(f.x), y = static_cast<int32_t>(f.y);
            const Rect old = {x, y, x + 16, y + 16};
            g_updateRects.Add(old);
            RestoreRect(old);
            f.x += f.vx;
            f.y += f.vy;
            // Kinds 3 and 4 turn back at the left edge instead of leaving. At x 0.3 with speed
            // -0.5, a kind 3 flake reaches -0.2, gets speed 0.1 and drifts right from then on.
            const bool gone = f.y >= 600 || f.x >= 800 || (kind != 3 && f.x < -15);
            if (gone) {
                f.alive = 0;
            } else if (kind == 3 && f.x < 0) {
                f.vx = 0.1f;
            } else if (kind == 4 && f.x < 1) {
                f.vx = 0.1f;
            }
            continue;
        }
        // creationStopped keeps free slots empty but leaves live flakes falling, so the table
        // drains by itself.
        if ((Rand() & 255) >= info.spawnBelow || creationStopped) continue;
        f.x = static_cast<float>(Rand() % 800);
        f.y = -16.0f;
        if (kind == 5) {
            // Kind 5 drifts right by up to 2.9 and falls 10.0 to 16.9 pixels a step. Its variant
            // is not set, because DrawFlakes derives it from the fall speed.
            f.vx = static_cast<float>(Rand() % 30) / 10.0f;
            f.vy = static_cast<float>(Rand() % 70) / 10.0f + 10.0f;
        } else {
            f.vx = static_cast<float>(Rand() % 10 - 5) / 10.0f;
            f.vy = static_cast<float>(Rand() % 20) / 10.0f + (kind == 3 ? 1.0f : 0.7f);
            f.variant = kind == 3 ? 1 : 0;
        }
        f.alive = 1;
    }
}

void EnvironmentEffect::StepPetals(const KindInfo& info) {
    const bool storm = kind == 7;
    for (int32_t i = 0; i < info.slots; ++i) {
        Petal& p = petals[i];
        if (p.alive) {
            const int32_t x = static_cast<int32_t>(p.x), y = static_cast<int32_t>(p.y);
            const int32_t size = p.small ? 16 : 24;
            const Rect old = {x, y, x + size, y + size};
            g_updateRects.Add(old);
            RestoreRect(old);
            // Outside the storm, 14 cells are held for several steps: 14 * 8 = 112 for small
            // petals and 14 * 2 = 28 for large ones. DrawPetals divides by the same 8 and 2, so
            // these numbers must change together.
            if (!storm) p.frame = (p.frame + 1) % (p.small ? 112 : 28);
            p.x += p.vx;
            p.y += p.vy;
            if (p.y >= 600 || p.x >= 800) {
                p.alive = 0;
            } else {
                if (p.x < (storm ? 0.0f : 1.0f)) p.vx = 0.1f;
                if (storm) p.frame = (p.frame + 1) % 14;
            }
            continue;
        }
        if ((Rand() & 255) >= info.spawnBelow || creationStopped) continue;
        p.x = static_cast<float>(Rand() % 800);
        p.y = -16.0f;
        if (storm) {
            p.vx = static_cast<float>(Rand() % 30 - 15) / 10.0f;
            p.vy = static_cast<float>(Rand() % 30) / 10.0f + 8.0f;
        } else {
            p.vx = static_cast<float>(Rand() % 50 - 25) / 10.0f;
            p.vy = static_cast<float>(Rand() % 20) / 10.0f + 5.0f;
        }
        p.frame = Rand() % 14;
        p.small = (Rand() & 3) == 0 ? 1 : 0;
        if (p.small) {
            if (storm) {
                p.vy += 1.0f;
            } else {
                p.vx = static_cast<float>(Rand() % 6 - 3) / 10.0f;
                p.vy = static_cast<float>(Rand() % 10) / 10.0f + 1.0f;
            }
        }
        p.alive = 1;
    }
}

// The sheet holds both picture and mask, so clipping must move both origins by the same amount. At
// x -5 a 16-pixel sprite draws 11 columns from screen column 0, starting 5 columns into source and
// mask.
void EnvironmentEffect::DrawSprite(Surface* sprites, const Rect& source, int32_t maskX, int32_t maskY, float fx,
                                   float fy) {
    PixelSurface* back = g_app.backSurface;
    if (back == nullptr || sprites == nullptr) return;
    const int32_t x = static_cast<int32_t>(fx), y = static_cast<int32_t>(fy);
    const int32_t w = source.right - source.left, h = source.bottom - source.top;
    const Rect area = DrawArea();
    const int32_t left = std::max(x, area.left), top = std::max(y, area.top);
    const int32_t right = std::min(x + w, area.right), bottom = std::min(y + h, area.bottom);
    if (left >= right || top >= bottom) return;
    const Rect cut = {source.left + left - x, source.top + top - y, source.left + right - x, source.top + bottom - y};
    back->BlitMask(left, top, sprites, &cut, sprites, maskX + left - x, maskY + top - y);
    g_updateRects.Add({x, y, x + w, y + h});
}

// Counts live flakes, even those clipped away, because Draw takes zero to mean that the table is
// empty.
int EnvironmentEffect::DrawFlakes(const KindInfo& info) {
    int drawn = 0;
    for (int32_t i = 0; i < info.slots; ++i) {
        const Flake& f = flakes[i];
        if (!f.alive) continue;
        const int32_t variant = kind == 5 ? (f.vy < 15.0f ? 0 : 1) : f.variant;
        // Each variant is one row of the sheet, with the mask in columns 0 to 15 and the picture
        // in columns 16 to 31.
        const Rect source = {16, 16 * variant, 32, 16 * variant + 16};
        DrawSprite(snowSprites, source, 0, 16 * variant, f.x, f.y);
        ++drawn;
    }
    return drawn;
}

int EnvironmentEffect::DrawPetals(const KindInfo& info) {
    PixelSurface* back = g_app.backSurface;
    int drawn = 0;
    for (int32_t i = 0; i < info.slots; ++i) {
        const Petal& p = petals[i];
        if (!p.alive) continue;
        const int32_t cell = kind == 7 ? p.frame : p.frame / (p.small ? 8 : 2);
        if (p.small) {
            DrawSprite(smallPetalSprites, {16 * cell, 0, 16 * cell + 16, 16}, 16 * cell, 16, p.x, p.y);
            if (kind == 21 && back != nullptr && alphaImage != nullptr) {
                // Small petals pass behind what the alpha image marks.
                const Rect area = DrawArea();
                const int32_t x = static_cast<int32_t>(p.x), y = static_cast<int32_t>(p.y);
                const Rect r = {std::max(x, area.left), std::max(y, area.top), std::min(x + 16, area.right),
                                std::min(y + 16, area.bottom)};
                if (r.left < r.right && r.top < r.bottom) back->BlitMask(r.left, r.top, screenCopy, &r, alphaImage, r.left, r.top);
            }
        } else {
            DrawSprite(largePetalSprites, {24 * cell, 0, 24 * cell + 24, 24}, 24 * cell, 24, p.x, p.y);
        }
        ++drawn;
    }
    return drawn;
}

void EnvironmentEffect::Draw() {
    if (kind == 0) return;
    const KindInfo* info = FindKind(kind);
    int drawn = 0;
    if (info != nullptr && info->family == Family::kFlakes) drawn = DrawFlakes(*info);
    if (info != nullptr && info->family == Family::kPetals) drawn = DrawPetals(*info);
    // Rain and unknown kinds leave drawn at 0, so after StopCreating they end at the next Draw,
    // while flakes and petals fall out first.
    if (creationStopped && drawn == 0) Stop();
}
