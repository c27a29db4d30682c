// Millisecond clock of the program (stands in for timeGetTime and Sleep).
#pragma once
#include <cstdint>

namespace platform {

// Milliseconds since the system started (so it differs from run to run), unsigned 32-bit. The value wraps after 49.7 days:
// compare two readings as TimeReached(now, deadline), never with a plain <.
uint32_t GetTime();

// Remembers `deadline` as a time something waits for; the main loop sleeps until the earliest
// one (or the next input) when nothing else is to do.
void NoteDeadline(uint32_t deadline);
// The earliest deadline noted since the last call, and forgets them all. False when none was.
bool TakeEarliestDeadline(uint32_t* deadline);

// True when `now` is at or past `deadline`, with wrap-around in mind, and nothing more.
inline bool TimePassed(uint32_t now, uint32_t deadline) { return static_cast<int32_t>(now - deadline) >= 0; }

// As TimePassed; a deadline not yet reached is noted, so that the loop wakes up for it. Timed
// behaviour that checks its deadline this way keeps its timing while the loop sleeps.
inline bool TimeReached(uint32_t now, uint32_t deadline) {
    if (TimePassed(now, deadline)) return true;
    NoteDeadline(deadline);
    return false;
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

// The local calendar date and time of now (stands in for GetLocalTime): month 1..12, day
// 1..31, hour 0..23, minute 0..59.
struct LocalTime {
    int year;
    int month;
    int day;
    int hour;
    int minute;
};
LocalTime GetLocalTime();

// Test hook: from now on GetLocalTime returns `fixed`, until UseSystemLocalTime.
void UseFixedLocalTime(const LocalTime& fixed);
void UseSystemLocalTime();

}  // namespace platform
