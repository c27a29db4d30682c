// Millisecond clock of the program (stands in for timeGetTime and Sleep).
#pragma once
#include <cstdint>

namespace platform {

// Milliseconds since the system started (so it differs from run to run), unsigned 32-bit. The value wraps after 49.7 days:
// compare two readings as TimeReached(now, deadline), never with a plain <.
uint32_t GetTime();

// True when `now` is at or past `deadline`, with wrap-around in mind.
inline bool TimeReached(uint32_t now, uint32_t deadline) {
    return static_cast<int32_t>(now - deadline) >= 0;
}

// Blocks the calling thread for at least `ms` milliseconds; with the manual clock it only
// advances the clock.
void Sleep(uint32_t ms);

// Test hook: from now on GetTime returns `start` and moves only by AdvanceManualClock (and by
// the waits of the message loop and Sleep, which jump it forward instead of waiting).
void UseManualClock(uint32_t start);
void UseRealClock();
bool IsManualClock();
void AdvanceManualClock(uint32_t ms);

}  // namespace platform
