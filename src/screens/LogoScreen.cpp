/*
 * Shows two pictures in turn through the transition player, then hands over to the title screen.
 * State 0 loads both pictures and makes the first Step itself, state 1 calls Step until both have
 * had their time, and state 2 switches screens and frees the surfaces. The pace comes from a clock
 * deadline, not from a count of calls.
 */
#include "screens/LogoScreen.h"

#include "app/Application.h"
#include "app/Globals.h"
#include "effects/EffectPlayer.h"
#include "engine/Surface.h"
#include "platform/Clock.h"

namespace {

// Both pictures go to the transition player, which draws from pixel surfaces.
PixelSurface* LoadPicture(const char* name) {
    if (g_app.display == nullptr) return nullptr;
    PixelSurface* picture = g_app.display->CreateDrawingSurface(0);
    if (picture != nullptr) g_app.LoadImage(picture, name);
    return picture;
}

}  // namespace

LogoScreen::~LogoScreen() { ReleaseImages(); }

void LogoScreen::ReleaseImages() {
    if (g_app.display != nullptr) {
        if (logoPicture != nullptr) g_app.display->DestroySurface(logoPicture);
        if (warningPicture != nullptr) g_app.display->DestroySurface(warningPicture);
    }
    logoPicture = nullptr;
    warningPicture = nullptr;
}

int LogoScreen::Run() {
    switch (state) {
        case 0:
            // Surfaces of an earlier run are destroyed before their pointers are overwritten.
            ReleaseImages();
            g_app.PlaySilentTrack();
            if (g_app.backSurface != nullptr) g_app.backSurface->Fill(0, nullptr);
            if (g_app.display != nullptr) g_app.display->PresentAll();
            logoPicture = LoadPicture("plogo");
            warningPicture = LoadPicture("pwarn");
            step = 0;
            deadline = 0;
            state = 1;
            Step();
            break;
        case 1: Step(); break;
        case 2:
            g_app.SetScreen(kScreenTitle);
            ReleaseImages();
            break;
        default: break;
    }
    return 0;
}

void LogoScreen::Step() {
    uint32_t now = platform::GetTime();
    // A deadline of 0 means that nothing is being held, so the call from state 0 starts the logo
    // at once. If that happens at 10000, the warning starts at the first call from 13000 on.
    if (deadline != 0 && !platform::TimeReached(now, deadline)) return;
    switch (step) {
        case 0:
        case 1:
            // The hold counts from the start of the cross-fade, so it is armed first.
            deadline = now + kHoldTime;
            g_effectPlayer.Start(step == 0 ? logoPicture : warningPicture, kCrossFade);
            ++step;
            break;
        default: state = 2; break;
    }
}
