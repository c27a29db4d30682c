/*
 * Plays the ending as a small step machine: the first Run stops the sound, loads the pictures and
 * starts the clock, and later calls either leave on input or draw a frame. Roll position,
 * background and logo height are computed from the milliseconds since startTime, so a slow frame
 * skips ahead instead of delaying the show. DrawStaffRoll also ends the rolling step at kHoldMs,
 * after which the last frame stands until input comes. Leaving frees the pictures and resets the
 * step, so the next visit loads them again.
 */
#include "screens/EndingScreen.h"

#include "app/Application.h"
#include "app/Globals.h"
#include "app/InputManager.h"
#include "effects/EffectPlayer.h"
#include "engine/Surface.h"
#include "platform/Clock.h"

namespace {

constexpr int32_t kFadeToBlack = 12;
constexpr int32_t kFirstAmbient = 5;
constexpr int32_t kLastAmbient = 16;
constexpr int32_t kBlackMs = 2000;
constexpr int32_t kColumnLeft = 189, kColumnRight = 613;
// The roll and logo pictures carry their mask 800 pixels to the right of the colours, on the same
// rows.
constexpr int32_t kMaskOffset = 800;
constexpr int32_t kRowsShown = 21;
constexpr int32_t kRollBottom = 640;
constexpr int32_t kLogoStartMs = 160000;
constexpr int32_t kLogoMsPerPixel = 25;
constexpr int32_t kLogoRise = 400;
constexpr uint32_t kDarken = 0xAAAAAAAA;  // each channel times 170 / 256
constexpr int32_t kLastFadeStep = 5;
constexpr uint32_t kFrameMs = 16;
constexpr Rect kWhole = {0, 0, 800, 600};
constexpr Rect kColumn = {kColumnLeft, 0, kColumnRight, 600};

constexpr const char* kBackgroundNames[EndingScreen::kLoadedBackgrounds] = {
    "BG001", "BG002", "BG010", "BG007", "BG011", "BG003", "BG012", "BG013E", "BG013N", "bgb", "bgb"};

// Roll position and the staff-picture row shown there; every other position is empty.
struct RollEntry {
    uint8_t position;
    uint8_t row;
};
// Rows run from 0 to 48, which leaves 49 free as kEmptyRow, and a row may be used at several
// positions. Position 21 starts 1050 pixels down, so its top reaches the lower edge at y 600 after
// 450 pixels of scrolling, about 8 seconds in.
constexpr RollEntry kRoll[] = {
    {21, 24},  {22, 0},   {28, 25},  {29, 1},   {35, 26},  {36, 2},   {42, 27},  {43, 3},   {49, 28},  {50, 4},
    {56, 29},  {57, 5},   {58, 6},   {59, 7},   {65, 30},  {66, 2},   {72, 31},  {73, 8},   {74, 9},   {75, 10},
    {76, 11},  {77, 12},  {78, 13},  {84, 32},  {85, 14},  {91, 33},  {92, 1},   {98, 34},  {99, 15},  {105, 35},
    {106, 1},  {112, 36}, {113, 37}, {114, 38}, {116, 39}, {117, 40}, {123, 41}, {124, 16}, {130, 42}, {131, 1},
    {137, 43}, {138, 0},  {139, 1},  {140, 17}, {141, 18}, {142, 19}, {148, 44}, {149, 19}, {155, 45}, {156, 17},
    {157, 20}, {163, 46}, {164, 19}, {170, 47}, {171, 21}, {172, 19}, {178, 48}, {179, 22},
};

}  // namespace

EndingScreen::~EndingScreen() { ReleaseImages(); }

// Clearing each pointer makes a second call harmless, as when the destructor follows Leave, and
// lets Start create the surfaces again.
void EndingScreen::ReleaseImages() {
    DisplayDevice* display = g_app.display;
    if (display == nullptr) return;
    auto give = [display](auto*& surface) {
        if (surface != nullptr) display->DestroySurface(surface);
        surface = nullptr;
    };
    give(staffPicture);
    for (Surface*& background : backgrounds) give(background);
    give(endLogo);
    give(composition);
}

const char* EndingScreen::BackgroundName(int32_t number) {
    return number >= 0 && number < kLoadedBackgrounds ? kBackgroundNames[number] : nullptr;
}

int32_t EndingScreen::Elapsed(uint32_t now) const {
    // Unsigned subtraction survives a wrap of the clock: from 0xFFFFFFF0 to 0x10 gives 32 ms.
    const int32_t t = static_cast<int32_t>(now - startTime);
    if (t < 0) return 0;
    return t > kHoldMs ? kHoldMs : t;
}

int32_t EndingScreen::ScrollPosition(int32_t t) {
    if (t >= kHoldMs) return kRollLength;
    // Halfway, at 85000 ms, this gives 4750 pixels. The largest product, 179999 * 9500, is about
    // 1.71 billion and still fits 32 bits; a longer hold or roll could overflow it.
    return t * kRollLength / kRollMs;
}

int32_t EndingScreen::BackgroundNumber(int32_t t) { return t / kBackgroundMs; }

int32_t EndingScreen::LogoTop(int32_t t) {
    if (t < kLogoStartMs + 1) return 600;
    if (t >= kHoldMs) return 600 - kLogoRise;
    // At 165000 ms the rise is 5000 / 25 = 200, so the top is at 400. The full 400 pixels are
    // reached at 170000 ms.
    const int32_t rise = (t - kLogoStartMs) / kLogoMsPerPixel;
    return 600 - (rise > kLogoRise ? kLogoRise : rise);
}

int EndingScreen::Run() {
    g_input.Poll();
    switch (step) {
        case kStepStart:
            Start();
            [[fallthrough]];
        case kStepRolling:
            if (g_input.AnyPending()) {
                Leave();
            } else {
                Frame();
            }
            break;
        case kStepFinished:
            if (g_input.AnyPending()) Leave();
            break;
        case kStepLeave: Leave(); break;
        default: break;
    }
    return 0;
}

void EndingScreen::Start() {
    g_app.StopMusic();
    g_app.StopSoundEffect();
    g_app.StopLoopEffect();
    for (int32_t channel = kFirstAmbient; channel <= kLastAmbient; ++channel) g_app.StopAmbientSound(channel << 16);
    g_app.StopVoice();
    DisplayDevice* display = g_app.display;
    // The composition pointer stands for the whole set, since the surfaces are created and
    // released together.
    if (display != nullptr && composition == nullptr) {
        staffPicture = display->CreateSurface(0);
        for (Surface*& background : backgrounds) background = display->CreateSurface(0);
        endLogo = display->CreateSurface(0);
        composition = display->CreateDrawingSurface(0);
    }
    if (composition != nullptr) composition->Create(800, 600);
    if (staffPicture != nullptr) g_app.LoadImage(staffPicture, "p_endstaff");
    if (endLogo != nullptr) g_app.LoadImage(endLogo, "p_endlogo");
    // The two slots beyond the loaded names get a surface but no picture. Number 11 is reached
    // from 176000 ms on.
    for (int32_t n = 0; n < kLoadedBackgrounds; ++n) {
        if (backgrounds[n] != nullptr) g_app.LoadImage(backgrounds[n], kBackgroundNames[n]);
    }
    if (g_app.backSurface != nullptr) g_app.backSurface->Fill(0, nullptr);
    g_app.PlayMusic(kEndingTrack, 0);
    BuildRollTable();
    // The clock starts after loading, so the load time does not eat into the roll.
    startTime = lastFrameTime = platform::GetTime();
    step = kStepRolling;
}

void EndingScreen::Leave() {
    if (composition != nullptr) {
        composition->Fill(0, nullptr);
        g_effectPlayer.Start(composition, kFadeToBlack);
    }
    step = kStepStart;
    g_app.SetScreen(kScreenTitle);
    // Some forty megabytes of pictures that only the next ending needs again.
    ReleaseImages();
}

void EndingScreen::BuildRollTable() {
    for (uint32_t& entry : rollTable) entry = kEmptyRow;
    for (const RollEntry& e : kRoll) rollTable[e.position] = e.row;
    rollLength = kRollLength;
    // No background has number -1, so the first one counts as a change and fades in.
    currentBackground = -1;
    fadeStep = 0;
}

void EndingScreen::Frame() {
    const uint32_t now = platform::GetTime();
    lastFrameTime = now;
    PixelSurface* back = g_app.backSurface;
    // All three layers use the same time. The background goes first because it repaints the column
    // the roll and logo are drawn on.
    DrawBackground(back, now);
    DrawStaffRoll(back, now);
    DrawEndLogo(back, now);
    if (g_app.display != nullptr) g_app.display->PresentAll();
    // The roll moves a pixel every 18 ms or so: the loop must not sleep between frames.
    if (step == kStepRolling) platform::NoteDeadline(now + kFrameMs);
}

void EndingScreen::DrawBackground(PixelSurface* target, uint32_t now) {
    const int32_t t = Elapsed(now);
    if (target == nullptr || t < kBlackMs) return;
    const int32_t n = BackgroundNumber(t);
    if (n != currentBackground) {
        currentBackground = n;
        fadeStep = 1;
    }
    Surface* background = n < kBackgroundSlots ? backgrounds[n] : nullptr;
    if (fadeStep == 0) {
        // Once the fade is over, only the column is restored and darkened. The sides keep the last
        // fade frame; darkening them again without a fresh copy would turn them black.
        if (background != nullptr) target->Blit(kColumnLeft, 0, background, &kColumn);
        target->MultiplyColor(kDarken, &kColumn);
        return;
    }
    if (background != nullptr) {
        // Steps 1 to 4 mix the new picture in, and step 5 copies it outright so that nothing of
        // the old one remains.
        if (fadeStep < kLastFadeStep) {
            target->BlendHalf(0, 0, background, &kWhole);
        } else {
            target->Blit(0, 0, background, &kWhole);
        }
    }
    target->MultiplyColor(kDarken, &kWhole);
    fadeStep = fadeStep >= kLastFadeStep ? 0 : fadeStep + 1;
}

void EndingScreen::DrawStaffRoll(PixelSurface* target, uint32_t now) {
    const int32_t t = Elapsed(now);
    // Set before the null checks, so the ending also finishes without a picture.
    if (t >= kHoldMs) step = kStepFinished;
    if (target == nullptr || staffPicture == nullptr) return;
    const int32_t p = ScrollPosition(t);
    for (int32_t i = 0; i < kRowsShown; ++i) {
        int32_t y = kRowHeight * i - p % kRowHeight;
        // This ends the loop before kRowsShown does: row 14 starts at 651 or lower.
        if (y >= kRollBottom) break;
        const uint32_t row = rollTable[p / kRowHeight + i];
        if (row == kEmptyRow) continue;
        int32_t top = kRowHeight * static_cast<int32_t>(row);
        const int32_t bottom = top + kRowHeight;
        // The top row is usually cut. At p 4775 its y is -25, so the source starts 25 pixels lower
        // and is drawn at 0; the mask uses the same top and stays aligned.
        if (y < 0) {
            top -= y;
            y = 0;
        }
        const Rect source = {kColumnLeft, top, kColumnRight, bottom};
        target->BlitMask(kColumnLeft, y, staffPicture, &source, staffPicture, kColumnLeft + kMaskOffset, top);
    }
}

void EndingScreen::DrawEndLogo(PixelSurface* target, uint32_t now) {
    const int32_t top = LogoTop(Elapsed(now));
    if (target == nullptr || endLogo == nullptr || top >= 600) return;
    const Rect logo = {0, 0, kMaskOffset, endLogo->Height()};
    target->BlitMask(0, top, endLogo, &logo, endLogo, kMaskOffset, 0);
}
