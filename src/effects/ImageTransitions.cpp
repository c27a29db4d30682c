// The transitions that work on pixels (blur, rotations, mosaics) and the three screen
// effects (shake, flash, colour fade).
#include <algorithm>
#include <cstdint>

#include "app/Application.h"
#include "app/Globals.h"
#include "effects/EffectPlayer.h"
#include "effects/EffectSupport.h"
#include "platform/Clock.h"
#include "platform/Random.h"

namespace {

struct Rotation {
    int32_t frames;
    int32_t firstStep;
    int32_t stepChange;
    int32_t levelStep;
};

// Paired rows differ in direction alone. levelStep times frames ends at 240 or 248, short of the
// pure new picture, so PlayRotation finishes with a plain copy.
Rotation RotationOf(int32_t number) {
    switch (number) {
        case 33: return {15, -10, -3, 16};
        case 34: return {15, 10, 3, 16};
        case 35: return {31, -10, -2, 8};
        default: return {31, 10, 2, 8};
    }
}

// Every second column and row within five pixels on each side (the far side exclusive), mean
// rounded up.
void BlurInto(const uint32_t* source, uint32_t* target, int32_t w, int32_t h, int32_t sourcePitch, int32_t targetPitch) {
    for (int32_t y = 0; y < h; ++y) {
        int32_t y0 = std::max(y - 5, 0);
        int32_t y1 = std::min(y + 5, h);
        for (int32_t x = 0; x < w; ++x) {
            int32_t x0 = std::max(x - 5, 0);
            int32_t x1 = std::min(x + 5, w);
            uint32_t red = 0, green = 0, blue = 0;
            for (int32_t yy = y0; yy < y1; yy += 2) {
                // Pitches count pixels here, not bytes. Source and target must be different
                // pictures, because neighbours are still read after a pixel's result is written.
                const uint32_t* row = source + static_cast<size_t>(yy) * static_cast<size_t>(sourcePitch);
                for (int32_t xx = x0; xx < x1; xx += 2) {
                    uint32_t p = row[xx];
                    red += (p >> 16) & 0xFF;
                    green += (p >> 8) & 0xFF;
                    blue += p & 0xFF;
                }
            }
            // Equals the number of samples taken: an inner pixel spans 10 each way, giving 5 * 5 =
            // 25, while x 0 spans 5 and takes columns 0, 2 and 4. x1 stays above x0 and y1 above
            // y0, so count is at least 1.
            uint32_t count = static_cast<uint32_t>(((x1 - x0 + 1) / 2) * ((y1 - y0 + 1) / 2));
            red = (red + count - 1) / count;
            green = (green + count - 1) / count;
            blue = (blue + count - 1) / count;
            target[static_cast<size_t>(y) * static_cast<size_t>(targetPitch) + x] = 0xFF000000u | red << 16 | green << 8 | blue;
        }
    }
}

// Screen-blend colour (0x00BBGGRR) with the top byte the blends ignore.
uint32_t Colour(uint32_t red, uint32_t green, uint32_t blue) {
    return 0xFF000000u | (blue & 0xFF) << 16 | (green & 0xFF) << 8 | (red & 0xFF);
}

// One shake offset: the even values from -amplitude to amplitude - 2; 0 keeps the axis still.
int32_t ShakeOffset(int32_t amplitude) {
    if (amplitude == 0) return 0;
    // The 64-bit arithmetic keeps the doubling from overflowing, and the clamp leaves room for
    // adding the play position. Amplitude 4 gives -4, -2, 0 or 2.
    int64_t r = platform::Random();
    int64_t offset = (r % amplitude) * 2 - amplitude;
    return static_cast<int32_t>(std::clamp<int64_t>(offset, -(1 << 20), 1 << 20));
}

}  // namespace

// Passes from the old picture to the new one through a blurred mix of both, by cross-fades for
// number 30 and by dissolves otherwise.
void EffectPlayer::PlayBlur(const Play& play, int32_t) {
    PixelSurface* back = g_app.backSurface;
    const int32_t w = back->Width();
    const int32_t h = back->Height();
    PixelSurface* faint = CopyOfBack();
    PixelSurface* blurred = CopyOfBack();
    const uint32_t* from = faint != nullptr ? static_cast<const uint32_t*>(faint->Lock()) : nullptr;
    uint32_t* to = blurred != nullptr ? static_cast<uint32_t*>(blurred->Lock()) : nullptr;
    bool ready = from != nullptr && to != nullptr;
    if (ready) {
        faint->Unlock();
        // The old picture with a trace of the new one, blurred.
        faint->BlendLevel(0, 0, image, nullptr, 15);
        from = static_cast<const uint32_t*>(faint->Lock());
        ready = from != nullptr;
    }
    if (ready) {
        BlurInto(from, to, w, h, faint->Pitch(), blurred->Pitch());
        faint->Unlock();
        blurred->Unlock();
    }
    // The work surface is requested for number 30 alone, through the short circuit. A failure here
    // falls back to the cut, so the new picture still appears.
    if (!ready || (effectNumber == 30 && !GiveWorkPixels())) {
        FreeWorkPixels();
        DestroyTemporary(faint);
        DestroyTemporary(blurred);
        PlayCut(play, 0);
        return;
    }
    frameInterval = 100;
    StartTimer();
    if (effectNumber == 30) {
        for (int32_t i = 1; i <= 15; ++i) {
            // Each frame starts again from the kept old picture, so the levels 16 to 240 do not
            // pile up on earlier blends.
            back->Blit(0, 0, workSurface, nullptr);
            back->BlendLevel(play.x, play.y, blurred, nullptr, 16 * i);
            PresentScreen();
            WaitFrame();
        }
        back->Blit(play.x, play.y, blurred, nullptr);
        PresentScreen();
        // Levels 4 to 252 stop short of the pure picture, so a plain copy finishes it. With the 15
        // frames before, that makes 78 frames of 100 ms, about 7.8 seconds.
        for (int32_t i = 1; i <= 63; ++i) {
            back->Blit(play.x, play.y, blurred, nullptr);
            back->BlendLevel(play.x, play.y, image, &rect, 4 * i);
            PresentScreen();
            WaitFrame();
        }
        back->Blit(play.x, play.y, image, &rect);
        PresentScreen();
        FreeWorkPixels();
    } else {
        // No copy follows the last step, so the 16 steps together must cover the whole picture.
        for (PixelSurface* source : {blurred, image}) {
            for (int32_t step = 0; step < 16; ++step) {
                back->DissolveStep(play.x, play.y, source, nullptr, step);
                PresentScreen();
                WaitFrame();
            }
        }
    }
    DestroyTemporary(faint);
    DestroyTemporary(blurred);
}

// The new picture is blended over each band of rows as soon as the turn has drawn it, while
// those rows are still in the cache; the rows the turn does not reach are blended after it.
void EffectPlayer::TurnAndBlend(PixelSurface* back, float angle, int32_t x, int32_t y, int32_t level) {
    auto* turned = dynamic_cast<Surface32*>(workSurface);
    auto* canvas = dynamic_cast<Surface32*>(back);
    if (turned == nullptr || canvas == nullptr) {
        workSurface->Rotate(back, angle, 0);
        back->BlendLevel(x, y, image, &rect, level);
        return;
    }
    struct Blend {
        Surface32* canvas;
        PixelSurface* image;
        const Rect* rect;
        int32_t x, y, level, done;
    } blend{canvas, image, &rect, x, y, level, 0};
    // The callback captures nothing and reaches its data through the context pointer. done
    // remembers just the end of the latest band, so the bands must arrive from the top down
    // without gaps.
    turned->RotateInBands(back, angle, [](void* context, int32_t top, int32_t bottom) {
        auto* b = static_cast<Blend*>(context);
        b->canvas->BlendLevelRows(b->x, b->y, b->image, b->rect, b->level, top, bottom);
        b->done = bottom;
    }, &blend);
    // Blends the rows below the last band. If no band came, done is still 0 and the whole picture
    // is blended here.
    canvas->BlendLevelRows(x, y, image, &rect, level, blend.done, INT32_MAX);
}

void EffectPlayer::PlayRotation(const Play& play, int32_t number) {
    PixelSurface* back = g_app.backSurface;
    Rotation spin = RotationOf(number);
    if (!GiveWorkPixels()) {
        FreeWorkPixels();
        PlayCut(play, 0);
        return;
    }
    frameInterval = 4;
    StartTimer();
    int32_t step = spin.firstStep;
    for (int32_t i = 1; i <= spin.frames; ++i) {
        // The turn speeds up because step and its factor both grow in size: number 33 starts with
        // -10 * 2 = -20 and -13 * 3 = -39 degrees, and 0.01745 is about pi / 180. The angle is
        // absolute, applied to the work surface's picture and not to the last frame.
        float angle = static_cast<float>(step * (i + 1)) * 0.01745f;
        // Corners the turned picture leaves uncovered keep what earlier frames drew there.
        TurnAndBlend(back, angle, play.x, play.y, spin.levelStep * i);
        PresentScreen();
        WaitFrame();
        step += spin.stepChange;
    }
    back->Blit(play.x, play.y, image, &rect);
    PresentScreen();
    FreeWorkPixels();
}

void EffectPlayer::PlayMosaic(const Play& play, int32_t number) {
    struct Phase {
        int32_t sizes[8];
        int32_t count;
    };
    // The first index picks the coarse or fine series, the second the old or new picture. Unused
    // sizes are zero, and count keeps the loops off them.
    static constexpr Phase kPhases[2][2] = {
        {{{8, 16, 32, 64}, 4}, {{128, 64, 32, 16, 8}, 5}},
        {{{2, 4, 8, 16, 32, 64, 128, 256}, 8}, {{256, 128, 64, 32, 16, 8, 4}, 7}},
    };
    PixelSurface* back = g_app.backSurface;
    PixelSurface* old = CopyOfBack();
    if (old == nullptr) {
        PlayCut(play, 0);
        return;
    }
    const bool fine = number == 61;
    const Phase& oldPhase = kPhases[fine ? 1 : 0][0];
    const Phase& newPhase = kPhases[fine ? 1 : 0][1];
    Rect area{0, 0, 800, 600};
    frameInterval = fine ? 160 : 30;
    StartTimer();
    for (int32_t i = 0; i < oldPhase.count; ++i) {
        back->Mosaic(oldPhase.sizes[i], &area, 1, 0, 0);
        PresentScreen();
        WaitFrame();
        // The sharp picture is put back once the frame has been shown, so the next block size is
        // computed from real pixels and not from blocks.
        back->Blit(play.x, play.y, old, nullptr);
    }
    back->Blit(play.x, play.y, image, &rect);
    if (fine) frameInterval = 100;
    // The new picture's blocks are aligned to the bottom-right corner.
    for (int32_t i = 0; i < newPhase.count; ++i) {
        back->Mosaic(newPhase.sizes[i], &area, 1, 800, 600);
        PresentScreen();
        WaitFrame();
        back->Blit(play.x, play.y, image, &rect);
    }
    back->Blit(play.x, play.y, image, &rect);
    PresentScreen();
    DestroyTemporary(old);
}

// Needs a parameter block, whose values are the vertical amplitude, horizontal amplitude, frame
// interval and duration in ms. The work surface's picture is shaken, and the new one then appears
// at rest.
void EffectPlayer::PlayShake(const Play& play, int32_t) {
    PixelSurface* back = g_app.backSurface;
    const int32_t* v = play.params->values;
    // An interval below 1 ms would spin without letting the clock move between frames.
    frameInterval = std::max(v[2], 1);
    StartTimer();
    if (!GiveWorkPixels()) {
        FreeWorkPixels();
        PlayCut(play, 0);
        return;
    }
    uint32_t end = platform::GetTime() + static_cast<uint32_t>(v[3]);
    while (!platform::TimeReached(platform::GetTime(), end)) {
        int32_t dy = ShakeOffset(v[0]);
        int32_t dx = ShakeOffset(v[1]);
        // Clears the strips that the shifted picture leaves open, which would otherwise still show
        // the previous frame.
        back->Fill(0, nullptr);
        back->Blit(play.x + dx, play.y + dy, workSurface, nullptr);
        PresentScreen();
        WaitFrame();
    }
    back->Blit(play.x, play.y, image, &rect);
    PresentScreen();
    FreeWorkPixels();
}

void EffectPlayer::PlayFlash(const Play& play, int32_t) {
    PixelSurface* back = g_app.backSurface;
    frameInterval = play.params->values[0] / 32;
    StartTimer();
    PixelSurface* old = CopyOfBack();
    // Without a copy of the old picture the ramp cannot be drawn; the flash still ends white.
    if (frameInterval != 0 && old != nullptr) {
        for (uint32_t v = 0; v <= 248; v += 8) {
            back->ScreenColor(Colour(v, v, v), nullptr);
            PresentScreen();
            back->Blit(0, 0, old, nullptr);
            WaitFrame();
        }
    }
    uint32_t white = 0;
    LastingColour(71, play.params, &white);
    back->ScreenColor(white, nullptr);
    PresentScreen();
    DestroyTemporary(old);
}

bool EffectPlayer::LastingColour(EffectNumber number, const EffectParams* params, uint32_t* colour) {
    if (number == 71) {
        *colour = Colour(255, 255, 255);
        return true;
    }
    if (number != 72 || params == nullptr) return false;
    const int32_t* v = params->values;
    *colour = Colour(static_cast<uint32_t>(v[6] & 0xFF), static_cast<uint32_t>(v[5] & 0xFF),
                     static_cast<uint32_t>(v[4] & 0xFF));
    return true;
}

void EffectPlayer::PlayColourFade(const Play& play, int32_t) {
    PixelSurface* back = g_app.backSurface;
    const int32_t* v = play.params->values;
    int32_t step = v[0] / 32;
    uint32_t deadline = platform::GetTime() + static_cast<uint32_t>(step);
    PixelSurface* old = CopyOfBack();
    // Components are bytes; anything above is cut off so it cannot reach another channel.
    int32_t b0 = v[1] & 0xFF, g0 = v[2] & 0xFF, r0 = v[3] & 0xFF;
    int32_t b1 = v[4] & 0xFF, g1 = v[5] & 0xFF, r1 = v[6] & 0xFF;
    int32_t dr = (r1 - r0) / 32, dg = (g1 - g0) / 32, db = (b1 - b0) / 32;
    if (old != nullptr) {
        for (int32_t i = 1; i <= 31; ++i) {
            back->ScreenColor(Colour(static_cast<uint32_t>(r0 + i * dr), static_cast<uint32_t>(g0 + i * dg),
                                     static_cast<uint32_t>(b0 + i * db)),
                              nullptr);
            PresentScreen();
            back->Blit(0, 0, old, nullptr);
            while (!platform::TimeReached(platform::GetTime(), deadline)) platform::Sleep(1);
            deadline = platform::GetTime() + static_cast<uint32_t>(step);
        }
    }
    uint32_t end = 0;
    LastingColour(72, play.params, &end);
    back->ScreenColor(end, nullptr);
    PresentScreen();
    DestroyTemporary(old);
}
