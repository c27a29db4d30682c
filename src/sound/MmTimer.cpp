/*
 * Runs a periodic timer at the smallest period the platform reports and turns its default tick
 * into a window message. Start and Stop pair each period request with its release, and an id of 0
 * means nothing runs. The target window is shared by all instances, so the last Start decides it.
 */
#include "sound/MmTimer.h"

#include <atomic>

namespace {
// One window for every stream's ticks; read by the timer thread.
std::atomic<platform::WindowHandle> g_tickWindow{nullptr};
}  // namespace

MmTimer::MmTimer() : caps_(platform::GetTimerCaps()) {}

uint32_t MmTimer::Start(uint32_t delay, platform::WindowHandle window, platform::MultimediaTimerCallback callback,
                        void* user) {
    Stop();
    platform::BeginTimerPeriod(caps_.minimumPeriod);
    // Stored before the timer starts, so that even the first tick finds it.
    g_tickWindow.store(window);
    if (callback == nullptr) {
        callback = &MmTimer::PostTick;
        user = this;
    }
    timerId_ = platform::StartPeriodicTimer(delay, callback, user);
    // Stop does nothing for an id of 0, so a failed start must release the period here.
    if (timerId_ == 0) platform::EndTimerPeriod(caps_.minimumPeriod);
    return timerId_;
}

void MmTimer::Stop() {
    if (timerId_ == 0) return;
    platform::StopPeriodicTimer(timerId_);
    platform::EndTimerPeriod(caps_.minimumPeriod);
    timerId_ = 0;
}

void MmTimer::PostTick(uint32_t, void*) {
    platform::WindowHandle window = g_tickWindow.load();
    if (window != nullptr) platform::PostMessage(window, kMusicTickMessage, 0, 0);
}

platform::WindowHandle MmTimer::TickWindow() { return g_tickWindow.load(); }
