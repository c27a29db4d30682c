// The transition player: the mode rules, the dispatch table, the frame clock and the simple
// transitions (cut, dissolves, cross-fades, still blends, blinds, tiles, strips, splits, pushes).
#include "effects/EffectPlayer.h"

#include <algorithm>
#include <cstdlib>
#include <new>

#include "app/Application.h"
#include "app/Globals.h"
#include "app/InputManager.h"
#include "app/SystemSettings.h"
#include "effects/EffectSupport.h"
#include "effects/EnvironmentEffect.h"
#include "platform/Clock.h"
#include "platform/MessageBox.h"
#include "platform/Random.h"
#include "platform/Window.h"

namespace {

// Handler index of every number from 0 to 87; 41 is the cut.
constexpr int8_t kEffectTable[EffectPlayer::kTableSize] = {
    0,  41, 41, 41, 41, 41, 41, 41, 41, 41,  // 0-9
    1,  2,  3,  41, 41, 41, 41, 41, 41, 41,  // 10-19
    4,  5,  6,  7,  8,  9,  10, 11, 41, 41,  // 20-29
    12, 12, 41, 13, 14, 15, 16, 41, 41, 41,  // 30-39
    17, 18, 19, 20, 21, 22, 23, 24, 25, 26,  // 40-49
    27, 41, 41, 41, 41, 41, 41, 41, 41, 41,  // 50-59
    28, 29, 41, 41, 41, 41, 41, 41, 41, 41,  // 60-69
    30, 31, 32, 41, 41, 41, 41, 41, 41, 41,  // 70-79
    33, 34, 35, 36, 37, 38, 39, 40,          // 80-87
};

// Simplified mode for the numbers 11 to 81: 0 plays 10, 1 plays 20, 2 keeps the number.
constexpr int kSimplifyFirst = 11;
constexpr int kSimplifyLast = 81;
// Indexed by number - 11, so 30 plays 20 while 31 plays 10, although both share one handler in
// full mode. A kept number such as 13 that has no handler still ends as a cut.
constexpr uint8_t kSimplifyTable[kSimplifyLast - kSimplifyFirst + 1] = {
    0, 0, 2, 2, 2, 2, 2, 2, 2, 2,  // 11-20
    1, 1, 1, 2, 2, 2, 2, 2, 2, 1,  // 21-30
    0, 0, 2, 2, 2, 2, 2, 2, 2, 0,  // 31-40
    0, 0, 2, 2, 2, 1, 1, 1, 2, 0,  // 41-50
    2, 2, 2, 2, 2, 2, 2, 2, 2, 0,  // 51-60
    0, 2, 2, 2, 2, 2, 2, 2, 2, 2,  // 61-70
    2, 2, 2, 2, 2, 2, 2, 2, 2, 0,  // 71-80
    0,                             // 81
};

// Twenty tiles of 40 pixels span the 800 pixel width, and 320 tiles make sixteen rows, enough to
// cover the height of 600.
constexpr int kTileCount = 320;
constexpr int kTileSize = 40;
constexpr int kTilesPerRow = 20;

// The timing of one cross-fade. Step i blends the new picture at i * level, and steps * level is
// 256 in each case below, so changing one means changing the other. The interval is in
// milliseconds; callerArea lets the caller's rectangle replace the source rectangle when
// presenting.
struct CrossFade {
    int32_t steps;
    int32_t level;
    int32_t interval;
    bool callerArea;
};

// The waits number one less than the steps: 21 takes about 0.7 seconds, 22 about 1.5 and 23 about
// 3.1. The default case serves 20.
CrossFade CrossFadeOf(int32_t number) {
    switch (number) {
        case 21: return {8, 32, 100, true};
        case 22: return {16, 16, 100, true};
        case 23: return {32, 8, 100, true};
        case 24: return {4, 64, 10, false};
        default: return {4, 64, 100, false};
    }
}

int DefaultRuleLoader(PixelSurface* surface, const char* name) { return LoadRuleImage(surface, name); }

}  // namespace

// The order must match the indices in kEffectTable. The second value goes to the handler, which
// decides its meaning: steps per frame for a dissolve, a blend level for a still blend, the effect
// number for a cross-fade. The third marks handlers that Run replaces with a cut when no
// parameters are given.
const EffectPlayer::HandlerEntry EffectPlayer::kHandlers[kCutHandler + 1] = {
    {&EffectPlayer::PlayCut, 0, false},              // 0
    {&EffectPlayer::PlayDissolve, 4, false},         // 10
    {&EffectPlayer::PlayDissolve, 2, false},         // 11
    {&EffectPlayer::PlayDissolve, 1, false},         // 12
    {&EffectPlayer::PlayCrossFade, 20, false},       // 20
    {&EffectPlayer::PlayCrossFade, 21, false},       // 21
    {&EffectPlayer::PlayCrossFade, 22, false},       // 22
    {&EffectPlayer::PlayCrossFade, 23, false},       // 23
    {&EffectPlayer::PlayCrossFade, 24, false},       // 24
    {&EffectPlayer::PlayStillBlend, 64, false},      // 25
    {&EffectPlayer::PlayStillBlend, 128, false},     // 26
    {&EffectPlayer::PlayStillBlend, 192, false},     // 27
    {&EffectPlayer::PlayBlur, 0, false},             // 30, 31
    {&EffectPlayer::PlayRotation, 33, false},        // 33
    {&EffectPlayer::PlayRotation, 34, false},        // 34
    {&EffectPlayer::PlayRotation, 35, false},        // 35
    {&EffectPlayer::PlayRotation, 36, false},        // 36
    {&EffectPlayer::PlayBlinds, 0, false},           // 40
    {&EffectPlayer::PlayBlinds, 1, false},           // 41
    {&EffectPlayer::PlayRandomTiles, 0, false},      // 42
    {&EffectPlayer::PlayStripSweeps, 0, false},      // 43
    {&EffectPlayer::PlayCentreSplit, 0, false},      // 44
    {&EffectPlayer::PlayStaggeredSplit, 0, false},   // 45
    {&EffectPlayer::PlayDiagonalWipe, 0, false},     // 46
    {&EffectPlayer::PlaySoftWipe, 47, false},        // 47
    {&EffectPlayer::PlaySoftWipe, 48, false},        // 48
    {&EffectPlayer::PlayStripWipe, 0, false},        // 49
    {&EffectPlayer::PlayRuleImage, 0, true},         // 50
    {&EffectPlayer::PlayMosaic, 60, false},          // 60
    {&EffectPlayer::PlayMosaic, 61, false},          // 61
    {&EffectPlayer::PlayShake, 0, true},             // 70
    {&EffectPlayer::PlayFlash, 0, true},             // 71
    {&EffectPlayer::PlayColourFade, 0, true},        // 72
    {&EffectPlayer::PlaySoftBlinds, 80, false},      // 80
    {&EffectPlayer::PlaySoftBlinds, 81, false},      // 81
    {&EffectPlayer::PlaySoftBlinds, 82, false},      // 82
    {&EffectPlayer::PlaySoftBlinds, 83, false},      // 83
    {&EffectPlayer::PlayPush, 84, false},            // 84
    {&EffectPlayer::PlayPush, 85, false},            // 85
    {&EffectPlayer::PlayPush, 86, false},            // 86
    {&EffectPlayer::PlayPush, 87, false},            // 87
    {&EffectPlayer::PlayCut, 0, false},              // every number without a handler
};

// Without a display the work surface stays null and the call still returns 1; cross-fades then
// fall back to the cut. A rule loader set beforehand is kept.
int EffectPlayer::Init() {
    frameInterval = 100;
    workSurface = nullptr;
    if (g_app.display != nullptr) workSurface = g_app.display->CreateDrawingSurface(0);
    if (ruleLoader == nullptr) ruleLoader = DefaultRuleLoader;
    return 1;
}

int EffectPlayer::HandlerOf(EffectNumber number) {
    // Checked before the lookup, so a negative or too large number plays as a cut instead of
    // reading outside the table.
    if (number < 0 || number >= kTableSize) return kCutHandler;
    return kEffectTable[number];
}

// Mode 1 swaps numbers through the table, mode 2 turns everything into 0, whose handler is the
// cut, and other modes change nothing. In mode 1 the numbers 82 to 87 lie past the table and keep
// their own effects.
EffectNumber EffectPlayer::ApplyMode(EffectNumber number, int mode) {
    if (mode == 1) {
        if (number < kSimplifyFirst || number > kSimplifyLast) return number;
        switch (kSimplifyTable[number - kSimplifyFirst]) {
            case 0: return 10;
            case 1: return 20;
            default: return number;
        }
    }
    if (mode == 2) return 0;
    return number;
}

int EffectPlayer::ReadEffectMode() { return EffectModeSetting(); }

// Returns 0 only when there is no picture. With both rectangles given, the source part is drawn at
// the destination's corner; if either is missing, the whole 800 by 600 screen is used.
int EffectPlayer::Start(PixelSurface* newPicture, EffectNumber number, const EffectParams* params,
                        const Rect* sourceRect, const Rect* destRect) {
    if (newPicture == nullptr) return 0;
    image = newPicture;
    effectNumber = number;
    if (sourceRect != nullptr && destRect != nullptr) {
        rect = *sourceRect;
        // A partial picture returns here, before the environment effect's copy of the screen is
        // refreshed.
        return Run(destRect->left, destRect->top, params, destRect);
    }
    rect = {0, 0, 800, 600};
    int result = Run(0, 0, params, nullptr);
    // The new picture is the clean picture under the rain, snow or petals from now on.
    g_environmentEffect.RefreshScreenCopy();
    return result;
}

int EffectPlayer::Run(int32_t x, int32_t y, const EffectParams* params, const Rect* presentRect) {
    PixelSurface* back = g_app.backSurface;
    playedNumber = -1;
    if (back == nullptr || g_app.display == nullptr) return 1;
    int mode = ReadEffectMode();
    if (ModeDrops(effectNumber, mode)) return 1;
    EffectNumber number = ApplyMode(effectNumber, mode);
    int handler = HandlerOf(number);
    if (handler < 0 || handler > kCutHandler) handler = kCutHandler;
    // Every handler reads the new picture pixel for pixel against the back surface; a picture
    // of another size, or an effect without the parameters it needs, is shown with a cut.
    if (image->Width() != back->Width() || image->Height() != back->Height()) handler = kCutHandler;
    if (kHandlers[handler].needsParams && params == nullptr) handler = kCutHandler;
    effectNumber = number;
    playedNumber = handler == kCutHandler ? 0 : number;
    Play play{x, y, params, presentRect};
    const HandlerEntry& entry = kHandlers[handler];
    Handler handle = entry.play;
    (this->*handle)(play, entry.variant);
    return 1;
}

// Reads frameInterval, so a handler has to set its interval before calling this; otherwise the
// first frame waits for the old one.
void EffectPlayer::StartTimer() { nextTick = platform::GetTime() + static_cast<uint32_t>(frameInterval); }

// Ends one frame: keeps the music going, then sleeps until the deadline. With an interval of 30
// and a deadline of 1000, arriving at 990 sleeps 10 and sets 1030; arriving at 1012 does not sleep
// and sets 1042.
void EffectPlayer::WaitFrame() {
    g_app.PumpMusic();
    ++framesWaited;
    if (frameHook) frameHook();
    uint32_t now = platform::GetTime();
    if (!platform::TimeReached(now, nextTick)) {
        platform::Sleep(nextTick - now);
        // Counted from the planned time and not from the clock, so small sleep errors do not add
        // up over a transition.
        nextTick += static_cast<uint32_t>(frameInterval);
    } else {
        // A late frame is not made up later.
        nextTick = now + static_cast<uint32_t>(frameInterval);
    }
    platform::Message message;
    // A handler loops until its effect is done, so window messages are taken here, at most one a
    // frame.
    if (platform::PeekMessage(&message)) platform::DispatchMessage(message);
}

void EffectPlayer::Present(const Rect* area) { g_app.display->Present(area); }

void EffectPlayer::PresentScreen() { Present(&rect); }

// Saves the old picture in the work surface, so it has to run before the handler draws. It can
// fail after the pixels were created, so the caller frees them on failure too.
bool EffectPlayer::GiveWorkPixels() {
    PixelSurface* back = g_app.backSurface;
    if (workSurface == nullptr) return false;
    if (workSurface->Create(back->Width(), back->Height()) != kStatusOk) return false;
    return workSurface->Blit(0, 0, back, nullptr) == kStatusOk;
}

void EffectPlayer::FreeWorkPixels() {
    // Gives up the pixels but keeps the surface object, which GiveWorkPixels fills again for the
    // next fade.
    if (workSurface != nullptr) workSurface->Release();
}

// The caller owns the copy and hands it to DestroyTemporary. On failure the half-made surface is
// already destroyed and the result is null, which the handlers answer with a cut.
PixelSurface* EffectPlayer::CopyOfBack() {
    PixelSurface* back = g_app.backSurface;
    PixelSurface* copy = g_app.display->CreateDrawingSurface(0);
    if (copy == nullptr) return nullptr;
    if (copy->Create(back->Width(), back->Height()) != kStatusOk || copy->Blit(0, 0, back, nullptr) != kStatusOk) {
        g_app.display->DestroySurface(copy);
        return nullptr;
    }
    return copy;
}

void EffectPlayer::DestroyTemporary(PixelSurface* surface) {
    if (surface != nullptr) g_app.display->DestroySurface(surface);
}

void EffectPlayer::CopyWhole(PixelSurface* source) { g_app.backSurface->Blit(0, 0, source, nullptr); }

// Also the fallback of the other handlers, so it needs neither extra memory nor the frame clock.
void EffectPlayer::PlayCut(const Play& play, int32_t) {
    g_app.backSurface->Blit(play.x, play.y, image, &rect);
    Present(play.presentRect != nullptr ? play.presentRect : &rect);
}

void EffectPlayer::PlayDissolve(const Play& play, int32_t stepsPerFrame) {
    PixelSurface* back = g_app.backSurface;
    // Only the variant with one step per frame presents the caller's rectangle; the coarser two
    // present the source rectangle.
    const Rect* area = (stepsPerFrame == 1 && play.presentRect != nullptr) ? play.presentRect : &rect;
    frameInterval = 100;
    StartTimer();
    // Sixteen dissolve steps are always made, split into 4, 8 or 16 frames of 100 milliseconds.
    // With four steps per frame, frame 2 makes steps 8 to 11.
    for (int32_t frame = 0; frame < 16 / stepsPerFrame; ++frame) {
        for (int32_t s = 0; s < stepsPerFrame; ++s) back->DissolveStep(play.x, play.y, image, &rect, frame * stepsPerFrame + s);
        Present(area);
        WaitFrame();
    }
}

void EffectPlayer::PlayCrossFade(const Play& play, int32_t number) {
    PixelSurface* back = g_app.backSurface;
    CrossFade fade = CrossFadeOf(number);
    const Rect* area = (fade.callerArea && play.presentRect != nullptr) ? play.presentRect : &rect;
    frameInterval = fade.interval;
    if (!GiveWorkPixels()) {
        FreeWorkPixels();
        PlayCut(play, 0);
        return;
    }
    StartTimer();
    // Level 0 would only repeat the old picture, so the count starts at 1. It stops one short of
    // 256, and the plain copy after the loop gives the exact new picture. Effect 22 thus runs
    // through the levels 16 to 240.
    for (int32_t i = 1; i < fade.steps; ++i) {
        // Every step blends against the untouched old picture.
        back->Blit(0, 0, workSurface, nullptr);
        back->BlendLevel(play.x, play.y, image, &rect, i * fade.level);
        Present(area);
        WaitFrame();
    }
    back->Blit(play.x, play.y, image, &rect);
    Present(area);
    FreeWorkPixels();
}

void EffectPlayer::PlayStillBlend(const Play& play, int32_t level) {
    // Shown by whoever presents next; the update list records the change.
    g_app.backSurface->BlendLevel(play.x, play.y, image, &rect, level);
    g_updateRects.Add(rect);
}

// Frame i draws the lines i, i + 20, i + 40 and so on, so after twenty frames of 30 milliseconds
// each line has been copied exactly once. No copy of the old picture is needed, since undrawn
// lines still show it.
void EffectPlayer::PlayBlinds(const Play& play, int32_t vertical) {
    PixelSurface* back = g_app.backSurface;
    int32_t saved = frameInterval;
    frameInterval = 30;
    StartTimer();
    for (int32_t i = 0; i < 20; ++i) {
        if (vertical) {
            for (int32_t x = i; x < back->Width(); x += 20) {
                Rect column{x, 0, x + 1, back->Height()};
                back->Blit(play.x + x, play.y, image, &column);
            }
        } else {
            for (int32_t y = i; y < back->Height(); y += 20) {
                Rect row{0, y, back->Width(), y + 1};
                back->Blit(play.x, play.y + y, image, &row);
            }
        }
        PresentScreen();
        WaitFrame();
    }
    // Restores the interval the caller had; the early exits of the splitting and pushing handlers
    // come before they change it.
    frameInterval = saved;
}

void EffectPlayer::PlayRandomTiles(const Play& play, int32_t) {
    PixelSurface* back = g_app.backSurface;
    int32_t* rank = new (std::nothrow) int32_t[kTileCount];
    if (rank == nullptr) FatalNoMemory();
    // rank[k] is the turn at which tile k appears.
    for (int32_t k = 0; k < kTileCount; ++k) rank[k] = k;
    // Swapping keeps every rank present exactly once, so no tile is left out however the random
    // numbers fall; drawing the same index twice does nothing.
    for (int n = 0; n < 1000; ++n) {
        int a = platform::Random() % kTileCount;
        int b = platform::Random() % kTileCount;
        std::swap(rank[a], rank[b]);
    }
    int32_t saved = frameInterval;
    frameInterval = 30;
    StartTimer();
    for (int32_t t = 0; t < kTileCount; ++t) {
        for (int32_t k = 0; k < kTileCount; ++k) {
            // A tile is copied in each pass from rank - 9 to rank, which repeats the same pixels.
            if (rank[k] < t || rank[k] >= t + 10) continue;
            int32_t left = (k % kTilesPerRow) * kTileSize;
            int32_t top = (k / kTilesPerRow) * kTileSize;
            Rect tile{left, top, left + kTileSize, top + kTileSize};
            back->Blit(play.x + left, play.y + top, image, &tile);
        }
        // Ten passes make one frame, 32 frames in all. At t = 9 the ranks 0 to 18 have been drawn,
        // and each later frame adds ten more until none are left.
        if (t % 10 == 9) {
            PresentScreen();
            WaitFrame();
        }
    }
    frameInterval = saved;
    delete[] rank;
}

void EffectPlayer::PlayStripSweeps(const Play& play, int32_t) {
    PixelSurface* back = g_app.backSurface;
    int32_t saved = frameInterval;
    frameInterval = 10;
    StartTimer();
    for (int32_t i = 0; i <= 50; ++i) {
        // Two sets of 8 pixel strips cross the screen: one moves right from 0 over the even
        // strips, the other left from 792 over the odd ones. At i = 1 they are at 16 and 776; by i
        // = 49 all hundred strips are drawn.
        int32_t lefts[2] = {16 * i, 16 * (49 - i) + 8};
        for (int32_t left : lefts) {
            Rect strip{left, 0, left + 8, back->Height()};
            back->Blit(play.x + left, play.y, image, &strip);
        }
        PresentScreen();
        WaitFrame();
    }
    frameInterval = saved;
}

// One band of the split from the centre: the old picture's halves pushed d pixels outwards,
// the new picture's middle 2d pixels between them.
void EffectPlayer::DrawSplitBand(const Play& play, PixelSurface* old, int32_t d, int32_t top, int32_t bottom) {
    PixelSurface* back = g_app.backSurface;
    // With d = 100 the old columns 100 to 400 land at 0, the old columns 400 to 700 land at 500,
    // and the new columns 300 to 500 fill the gap. The numbers assume a width of 800, and d must
    // stay within 0 to 400.
    Rect left{d, top, 400, bottom};
    Rect right{400, top, 800 - d, bottom};
    Rect middle{400 - d, top, 400 + d, bottom};
    back->Blit(play.x, play.y + top, old, &left);
    back->Blit(play.x + 400 + d, play.y + top, old, &right);
    back->Blit(play.x + 400 - d, play.y + top, image, &middle);
}

void EffectPlayer::PlayCentreSplit(const Play& play, int32_t) {
    PixelSurface* back = g_app.backSurface;
    // The halves move, so each frame has to read them from an untouched copy; the back surface
    // already holds the previous frame.
    PixelSurface* old = CopyOfBack();
    if (old == nullptr) {
        PlayCut(play, 0);
        return;
    }
    int32_t saved = frameInterval;
    frameInterval = 30;
    StartTimer();
    int32_t height = back->Height();
    // Twenty frames with d from 0 to 380. The full copy after the loop stands for d = 400.
    for (int32_t d = 0; d < 400; d += 20) {
        DrawSplitBand(play, old, d, 0, height);
        PresentScreen();
        WaitFrame();
    }
    frameInterval = saved;
    back->Blit(play.x, play.y, image, &rect);
    PresentScreen();
    DestroyTemporary(old);
}

void EffectPlayer::PlayStaggeredSplit(const Play& play, int32_t) {
    PixelSurface* back = g_app.backSurface;
    PixelSurface* old = CopyOfBack();
    if (old == nullptr) {
        PlayCut(play, 0);
        return;
    }
    int32_t saved = frameInterval;
    frameInterval = 30;
    StartTimer();
    for (int32_t s = 0; s < 800; s += 20) {
        for (int32_t k = 0; k < 5; ++k) {
            // Band k starts 80 pixels after the one above it and moves for 400. At s = 200 the
            // first three bands have d = 200, 120 and 40, while the last two still show the old
            // picture. A finished band is skipped and keeps the new picture, because d = 400 is
            // still drawn.
            if (s < 80 * k || s > 80 * k + 400) continue;
            int32_t d = s - 80 * k;
            int32_t top = 120 * k;
            int32_t bottom = top + 120;
            DrawSplitBand(play, old, d, top, bottom);
        }
        PresentScreen();
        WaitFrame();
    }
    frameInterval = saved;
    back->Blit(play.x, play.y, image, &rect);
    PresentScreen();
    DestroyTemporary(old);
}

void EffectPlayer::PlayStripWipe(const Play& play, int32_t) {
    PixelSurface* back = g_app.backSurface;
    int32_t saved = frameInterval;
    frameInterval = 10;
    StartTimer();
    for (int32_t i = 0; i < 40; ++i) {
        // Strips run from 780 at the right edge down to 0 in the fortieth frame.
        int32_t left = 780 - 20 * i;
        Rect strip{left, 0, left + 20, back->Height()};
        back->Blit(play.x + left, play.y, image, &strip);
        // Just the new strip is presented, given in screen coordinates and therefore moved by the
        // play offset.
        Rect shown{play.x + left, play.y, play.x + left + 20, play.y + back->Height()};
        Present(&shown);
        WaitFrame();
    }
    frameInterval = saved;
}

void EffectPlayer::PlayPush(const Play& play, int32_t number) {
    PixelSurface* back = g_app.backSurface;
    PixelSurface* old = CopyOfBack();
    if (old == nullptr) {
        PlayCut(play, 0);
        return;
    }
    int32_t saved = frameInterval;
    frameInterval = 20;
    StartTimer();
    const int32_t w = 800;
    const int32_t h = 600;
    // Offsets run 0, 20, ... below the size; push left runs from 800 down to 0.
    int32_t frames = number == 87 ? 41 : (number == 86 ? 40 : 30);
    for (int32_t f = 0; f < frames; ++f) {
        int32_t o = number == 87 ? w - 20 * f : 20 * f;
        Rect oldPart{};
        Rect newPart{};
        int32_t oldX = 0, oldY = 0, newX = 0, newY = 0;
        switch (number) {
            // 84 pushes down, 85 up, 86 right and 87 left. The two parts together always fill the
            // screen: for 84 at o = 100, old rows 0 to 500 land at 100 and new rows 500 to 600 at
            // the top.
            case 84: oldPart = {0, 0, w, h - o}; oldY = o; newPart = {0, h - o, w, h}; break;
            case 85: oldPart = {0, o, w, h}; newPart = {0, 0, w, o}; newY = h - o; break;
            case 86: oldPart = {0, 0, w - o, h}; oldX = o; newPart = {w - o, 0, w, h}; break;
            default: oldPart = {w - o, 0, w, h}; newPart = {0, 0, w - o, h}; newX = o; break;
        }
        back->Blit(play.x + oldX, play.y + oldY, old, &oldPart);
        back->Blit(play.x + newX, play.y + newY, image, &newPart);
        PresentScreen();
        WaitFrame();
    }
    frameInterval = saved;
    // For 84 to 86 the last offset is 20 pixels short of the full size, so this copy completes the
    // push.
    back->Blit(play.x, play.y, image, &rect);
    PresentScreen();
    DestroyTemporary(old);
}
