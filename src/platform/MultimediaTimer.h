// The periodic multimedia timer (stands in for timeSetEvent, timeKillEvent, timeBeginPeriod,
// timeEndPeriod and timeGetDevCaps). The callback runs on a timer thread of its own, so it
// must do no more than post a message.
#pragma once
#include <cstdint>

namespace platform {

using MultimediaTimerCallback = void (*)(uint32_t timerId, void* user);

struct TimerCaps {
    uint32_t minimumPeriod;
    uint32_t maximumPeriod;
};

// The finest and coarsest periods the timer offers, in milliseconds.
TimerCaps GetTimerCaps();
// The resolution calls of the system the game was written for; the timer here always runs at
// its finest, so they only count.
void BeginTimerPeriod(uint32_t ms);
void EndTimerPeriod(uint32_t ms);

// Starts a periodic timer: `callback` every `ms` milliseconds (at least 1), first after `ms`.
// Returns its id, never 0, or 0 when it could not be started.
uint32_t StartPeriodicTimer(uint32_t ms, MultimediaTimerCallback callback, void* user);
// Stops the timer. Once this returns, its callback is not running and will not run again.
// An id that is not running is ignored.
void StopPeriodicTimer(uint32_t timerId);

// With the manual clock the timers have no thread: the message loop fires those whose time has
// come on the calling thread (the clock only moves there and in Sleep). Both calls do nothing
// with the real clock.
void FireDueTimers();
// The time of the next manual timer tick; false when none runs.
bool NextTimerDue(uint32_t* due);

}  // namespace platform
