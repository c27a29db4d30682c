// The music stream's periodic timer. Its tick runs on the timer's own thread and only posts
// the music tick message to the main window; the window procedure answers it on the main
// thread, so nothing here needs a lock.
#pragma once
#include <cstdint>

#include "platform/MultimediaTimer.h"
#include "platform/Window.h"

// WM_APP+1: posted every 60 ms while a music stream plays.
constexpr uint32_t kMusicTickMessage = platform::WM_APP + 1;

class MmTimer {
public:
    MmTimer();
    // Does not stop the timer: the owner stops it before it goes.
    virtual ~MmTimer() = default;
    virtual void OnTick() {}

    // Stops a running timer, then starts a periodic one of `delay` ms whose tick posts to
    // `window` (or calls `callback` with `user` when one is given). Returns the id, 0 on failure.
    uint32_t Start(uint32_t delay, platform::WindowHandle window,
                   platform::MultimediaTimerCallback callback = nullptr, void* user = nullptr);
    void Stop();
    uint32_t TimerId() const { return timerId_; }

    // The default tick: posts the music tick message to the window of the last Start.
    static void PostTick(uint32_t timerId, void* user);
    static platform::WindowHandle TickWindow();

private:
    uint32_t timerId_ = 0;
    platform::TimerCaps caps_ = {};
};
