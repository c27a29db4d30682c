// The transitions with a soft edge: the diagonal, vertical and horizontal soft wipes, the
// rule-image transition and the staggered soft blinds.
#include <algorithm>
#include <cstring>
#include <new>

#include "app/Application.h"
#include "app/Globals.h"
#include "effects/EffectPlayer.h"
#include "effects/EffectSupport.h"
#include "platform/Clock.h"

namespace {

// Also the number of blend weights, so a pixel's distance from the edge, 0 to 255, serves directly
// as its SoftBlend weight.
constexpr int kEdgeWidth = 256;
constexpr int kRuleLevels = 32;

// The locked pixels of the back surface, the old picture and the new one, all of one size.
struct LockedTriple {
    uint32_t* back = nullptr;
    uint32_t* old = nullptr;
    uint32_t* fresh = nullptr;
    // Counted in pixels, not bytes, since it is multiplied into indices of uint32_t pointers.
    int32_t pitch = 0;
};

// Locks all three surfaces or leaves none locked: if one lock gives null, those that succeeded are
// released again, so UnlockTriple belongs only after a true result. Equal pitches are demanded
// first because one offset, y * pitch + x, addresses all three pictures.
bool LockTriple(PixelSurface* back, PixelSurface* old, PixelSurface* fresh, LockedTriple* out) {
    if (back->Pitch() != old->Pitch() || back->Pitch() != fresh->Pitch()) return false;
    out->back = static_cast<uint32_t*>(back->Lock());
    out->old = static_cast<uint32_t*>(old->Lock());
    out->fresh = static_cast<uint32_t*>(fresh->Lock());
    out->pitch = back->Pitch();
    if (out->back != nullptr && out->old != nullptr && out->fresh != nullptr) return true;
    if (out->back != nullptr) back->Unlock();
    if (out->old != nullptr) old->Unlock();
    if (out->fresh != nullptr) fresh->Unlock();
    return false;
}

void UnlockTriple(PixelSurface* back, PixelSurface* old, PixelSurface* fresh) {
    fresh->Unlock();
    old->Unlock();
    back->Unlock();
}

// Soft blend of the columns [from, to) of one row.
void BlendRun(const LockedTriple& px, int32_t y, int32_t from, int32_t to, uint32_t weight) {
    size_t row = static_cast<size_t>(y) * static_cast<size_t>(px.pitch);
    // The blend reads old and fresh, never back, so a pixel redrawn in many frames gathers no
    // rounding error. The weight is the share of the old picture: 255 at the start of a pixel's
    // change, 0 at its end.
    for (int32_t x = from; x < to; ++x) px.back[row + x] = SoftBlend(px.old[row + x], px.fresh[row + x], weight);
}

// Geometry and timing of one blinds variant. Band j works in the frames S(j) < f <= E(j) + D and
// moves one line per frame, so its window spans endBase + activeExtra lines: 40 columns or 30
// rows, twice bandStep. Neighbouring bands therefore overlap, and a line that one band leaves at a
// partial level is reached by the next one at level 255.
struct SoftBlindsShape {
    bool columns;
    int32_t bandStep;     // first line of band j: bandStep × j + firstOffset
    int32_t firstOffset;
    int32_t direction;    // +1 down, -1 left
    int32_t startSpread;  // S(j) = startSpread × j
    int32_t endBase;      // E(j) = endBase + startSpread × j
    int32_t activeExtra;  // D
    int32_t frames;
    // The band counter starts at 1 and is raised before use, so a step of 13 gives the levels 26,
    // 39, 52 and reaches the cap of 255 on the 19th line (20 * 13 = 260).
    int32_t levelStep;
};

// Band 40 of the row blinds lies below the screen; its window is given whole in the table.
SoftBlindsShape SoftBlindsOf(int32_t number) {
    switch (number) {
        case 81: return {true, 20, 18, -1, 2, 20, 20, 118, 13};
        case 82: return {false, 15, 0, 1, 1, 15, 15, 69, 16};
        case 83: return {true, 20, 18, -1, 1, 20, 20, 80, 13};
        default: return {false, 15, 0, 1, 2, 15, 15, 108, 16};
    }
}

}  // namespace

// Runs by the clock, not by a frame count: the edge travels 1656 pixels in 2000 ms, and row y has
// its own edge at edge - y, which slants the front. At 1000 ms the edge is 828, so row 100 shows
// the new picture left of column 728 and blends from there on.
void EffectPlayer::PlayDiagonalWipe(const Play& play, int32_t) {
    PixelSurface* back = g_app.backSurface;
    uint32_t start = platform::GetTime();
    LockedTriple px;
    // A failure of either call leaves nothing locked, so freeing the work pixels is all the
    // cleanup needed before the cut.
    if (!GiveWorkPixels() || !LockTriple(back, workSurface, image, &px)) {
        FreeWorkPixels();
        PlayCut(play, 0);
        return;
    }
    const int32_t w = back->Width();
    const int32_t h = back->Height();
    const uint32_t travel = kEdgeWidth + 1400;
    const uint32_t duration = 2000;
    // Far enough below zero that the first frame copies each row from column 0.
    int32_t previous = -999;
    for (;;) {
        uint32_t now = platform::GetTime();
        int32_t edge = static_cast<int32_t>(static_cast<uint64_t>(now - start) * travel / duration);
        for (int32_t y = 0; y < h; ++y) {
            int32_t e = edge - y;
            // Columns left of the previous edge already hold the new picture; only the strip
            // passed since then is copied.
            int32_t from = std::max(previous - y, 0);
            int32_t to = std::min(e, w);
            size_t row = static_cast<size_t>(y) * static_cast<size_t>(px.pitch);
            if (from < to) std::memcpy(px.back + row + from, px.fresh + row + from, sizeof(uint32_t) * static_cast<size_t>(to - from));
            // While a row's edge is still left of the screen, k starts at -e to keep the index at
            // column 0 or above: with edge 50, row 80 has e = -30 and begins at k = 30.
            for (int32_t k = std::max(0, -e); k < kEdgeWidth && e + k < w; ++k) {
                px.back[row + e + k] = SoftBlend(px.old[row + e + k], px.fresh[row + e + k], static_cast<uint32_t>(k));
            }
        }
        previous = edge;
        PresentScreen();
        uint32_t after = platform::GetTime();
        if (after - start >= duration) break;
        // A frame drawn within the same millisecond would be drawn again unchanged.
        if (after == now) platform::Sleep(1);
    }
    UnlockTriple(back, workSurface, image);
    // The last frame's edge comes from a clock reading taken before the duration was up, so it can
    // stop short of the full travel; this blit completes the picture.
    back->Blit(play.x, play.y, image, &rect);
    PresentScreen();
    FreeWorkPixels();
}

// Moves a 256-line band across the screen, downwards by rows for number 47 and to the right by
// columns otherwise. A line gets a smaller weight with each step: row 13 is last blended at e = 8
// with weight 5. The closing Blit replaces that remainder of the old picture.
void EffectPlayer::PlaySoftWipe(const Play& play, int32_t number) {
    PixelSurface* back = g_app.backSurface;
    LockedTriple px;
    if (!GiveWorkPixels() || !LockTriple(back, workSurface, image, &px)) {
        FreeWorkPixels();
        PlayCut(play, 0);
        return;
    }
    const int32_t w = back->Width();
    const int32_t h = back->Height();
    const bool rows = number == 47;
    const int32_t limit = rows ? h : w;
    const int32_t step = rows ? 8 : 16;
    Rect shown = rows ? Rect{0, 0, w, kEdgeWidth} : Rect{0, 0, kEdgeWidth, h};
    frameInterval = 30;
    StartTimer();
    for (int32_t e = -kEdgeWidth; e < limit; e += step) {
        for (int32_t k = 0; k < kEdgeWidth; ++k) {
            int32_t line = e + k;
            if (line < 0 || line >= limit) continue;
            if (rows) {
                BlendRun(px, line, 0, w, static_cast<uint32_t>(k));
            } else {
                size_t stride = static_cast<size_t>(px.pitch);
                for (int32_t y = 0; y < h; ++y) {
                    size_t at = static_cast<size_t>(y) * stride + static_cast<size_t>(line);
                    px.back[at] = SoftBlend(px.old[at], px.fresh[at], static_cast<uint32_t>(k));
                }
            }
        }
        // Each frame shows the band drawn one frame earlier.
        Rect clamped{std::max(shown.left, 0), std::max(shown.top, 0), std::min(shown.right, w), std::min(shown.bottom, h)};
        // Keeps the size from going negative; at e = -256 the band gives left 0 and right 0, an
        // empty rectangle.
        clamped.right = std::max(clamped.right, clamped.left);
        clamped.bottom = std::max(clamped.bottom, clamped.top);
        Present(&clamped);
        shown = rows ? Rect{0, e, w, e + kEdgeWidth} : Rect{e, 0, e + kEdgeWidth, h};
        WaitFrame();
    }
    UnlockTriple(back, workSurface, image);
    back->Blit(play.x, play.y, image, &rect);
    PresentScreen();
    FreeWorkPixels();
}

void EffectPlayer::PlayRuleImage(const Play& play, int32_t) {
    PixelSurface* back = g_app.backSurface;
    // One byte longer than the field, so a name that fills the whole field still gets a
    // terminator.
    char name[sizeof play.params->imageName + 1];
    std::memcpy(name, play.params->imageName, sizeof play.params->imageName);
    name[sizeof play.params->imageName] = '\0';
    bool loaded = workSurface != nullptr && workSurface->Create(back->Width(), back->Height()) == kStatusOk &&
                  ruleLoader != nullptr && ruleLoader(workSurface, name) == 1;
    // Levels are read pixel for pixel against the screen: a rule of another size is a cut.
    if (loaded && workSurface->Width() == back->Width() && workSurface->Height() == back->Height()) {
        PlayRule(play, workSurface);
    } else {
        PlayCut(play, 0);
    }
    FreeWorkPixels();
}

void EffectPlayer::PlayRule(const Play& play, PixelSurface* rule) {
    PixelSurface* back = g_app.backSurface;
    // When called from PlayRuleImage, workSurface holds the rule, so the old picture needs a
    // temporary surface of its own.
    PixelSurface* old = CopyOfBack();
    LockedTriple px;
    if (old == nullptr || rule->Pitch() != back->Pitch() || !LockTriple(back, old, image, &px)) {
        DestroyTemporary(old);
        PlayCut(play, 0);
        return;
    }
    const uint32_t* levels = static_cast<const uint32_t*>(rule->Lock());
    if (levels == nullptr) {
        UnlockTriple(back, old, image);
        DestroyTemporary(old);
        PlayCut(play, 0);
        return;
    }
    int32_t saved = frameInterval;
    frameInterval = 41;
    StartTimer();

    // Sorting the pixels by level once lets each frame touch only the levels that change.
    const int32_t w = back->Width();
    const int32_t h = back->Height();
    int32_t counts[kRuleLevels] = {};
    for (int32_t y = 0; y < h; ++y) {
        for (int32_t x = 0; x < w; ++x) {
            uint32_t level = levels[static_cast<size_t>(y) * static_cast<size_t>(px.pitch) + x] & 0xFF;
            if (level < kRuleLevels) ++counts[level];
        }
    }
    int32_t* lists[kRuleLevels] = {};
    for (int k = 0; k < kRuleLevels; ++k) {
        if (counts[k] == 0) continue;
        lists[k] = new (std::nothrow) int32_t[static_cast<size_t>(counts[k])];
        if (lists[k] == nullptr) FatalNoMemory();
    }
    int32_t filled[kRuleLevels] = {};
    for (int32_t y = 0; y < h; ++y) {
        for (int32_t x = 0; x < w; ++x) {
            int32_t at = y * px.pitch + x;
            // The low byte of a rule pixel is its level. This filter must match the one in the
            // counting pass, or filled would run past the length allocated for a list.
            uint32_t level = levels[at] & 0xFF;
            if (level < kRuleLevels) lists[level][filled[level]++] = at;
        }
    }
    rule->Unlock();

    // Level k changes during the 17 frames k to k + 16, with weights 255, 239, and so on down to
    // 15 and 0, so low levels turn first. Level 31 is finished in frame 47, and frame 48 only
    // presents the result again.
    for (int32_t f = 0; f <= 48; ++f) {
        for (int32_t k = 0; k < kRuleLevels; ++k) {
            if (f < k || f >= k + 17) continue;
            uint32_t weight = static_cast<uint32_t>(255 - std::min((f - k) * 16, 255));
            for (int32_t n = 0; n < counts[k]; ++n) {
                int32_t at = lists[k][n];
                px.back[at] = SoftBlend(px.old[at], px.fresh[at], weight);
            }
        }
        PresentScreen();
        WaitFrame();
    }

    UnlockTriple(back, old, image);
    frameInterval = saved;
    DestroyTemporary(old);
    for (int32_t* list : lists) delete[] list;
}

// Every band keeps its own cursor, counter and frame window, and all bands are stepped inside one
// frame loop. Lines are blended onto the back surface through BlendLevel, so no pixels are locked
// here.
void EffectPlayer::PlaySoftBlinds(const Play& play, int32_t number) {
    constexpr int kBands = 41;
    PixelSurface* back = g_app.backSurface;
    SoftBlindsShape shape = SoftBlindsOf(number);
    int32_t cursor[kBands];
    int32_t counter[kBands];
    int32_t first[kBands];
    int32_t last[kBands];
    for (int j = 0; j < kBands; ++j) {
        cursor[j] = shape.bandStep * j + shape.firstOffset;
        counter[j] = 1;
        first[j] = shape.startSpread * j;
        last[j] = shape.endBase + shape.startSpread * j + shape.activeExtra;
    }
    if (!shape.columns) {
        // Replaces the computed window with -15 < f <= 15. The band's cursor starts at row 15 * 40
        // = 600, so on a screen of 600 rows the range check below skips all its lines.
        first[kBands - 1] = -15;
        last[kBands - 1] = 0 + shape.activeExtra;
    }
    const int32_t limit = shape.columns ? back->Width() : back->Height();
    int32_t saved = frameInterval;
    frameInterval = 10;
    StartTimer();
    for (int32_t f = 1; f <= shape.frames; ++f) {
        for (int j = 0; j < kBands; ++j) {
            if (f <= first[j] || f > last[j]) continue;
            ++counter[j];
            int32_t line = cursor[j];
            // The line under the cursor is blended before the cursor moves on, so every band's
            // first line takes part and rows 0 to 13 end at levels 32 to 240.
            if (line >= 0 && line < limit) {
                int32_t level = std::min(counter[j] * shape.levelStep, 255);
                Rect area = shape.columns ? Rect{line, 0, line + 1, back->Height()} : Rect{0, line, back->Width(), line + 1};
                back->BlendLevel(play.x + area.left, play.y + area.top, image, &area, level);
            }
            // Advances even when the line was off the screen, which keeps the band in step with
            // its window.
            cursor[j] += shape.direction;
        }
        PresentScreen();
        WaitFrame();
    }
    frameInterval = saved;
}
