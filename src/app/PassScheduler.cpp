/*
 * Compares counters taken before and after a main-loop pass and holds the loop timer once three
 * passes in a row changed nothing. BeginPass must run first, because EndPass judges the pass
 * against its snapshot.
 */
#include "app/PassScheduler.h"

#include "platform/Clock.h"

PassScheduler g_passScheduler;

void PassScheduler::BeginPass(platform::WindowHandle window, int32_t screen) {
    ++passes_;
    platform::TakeEarliestDeadline(nullptr);
    platform::PresentCounts counts = platform::GetPresentCounts(window);
    uploads_ = counts.uploads;
    presents_ = counts.presents;
    screen_ = screen;
}

void PassScheduler::EndPass(platform::WindowHandle window, uintptr_t loopTimer, int32_t screen, bool handledMessage,
                            bool inputPending) {
    uint32_t deadline = 0;
    bool hasDeadline = platform::TakeEarliestDeadline(&deadline);
    uint32_t now = platform::GetTime();
    platform::PresentCounts counts = platform::GetPresentCounts(window);
    bool busy = handledMessage || inputPending || screen != screen_ || counts.uploads != uploads_ ||
                counts.presents != presents_ || (hasDeadline && platform::TimePassed(now, deadline));
    if (busy) {
        quiet_ = 0;
        if (sleeping_) platform::ReleaseTimer(window, loopTimer);
        sleeping_ = false;
        return;
    }
    // The first and second quiet passes keep the regular ticks; the third holds the timer.
    if (++quiet_ < kQuietPasses) return;
    uint32_t until = now + kLongestSleep;
    // The signed difference stays right when the 32-bit clock wraps. With now 5000, until is 6000;
    // a deadline of 5400 gives -600 and wins.
    if (hasDeadline && static_cast<int32_t>(deadline - until) < 0) until = deadline;
    sleeping_ = platform::HoldTimer(window, loopTimer, &until);
}
