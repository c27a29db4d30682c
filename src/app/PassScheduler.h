// Decides after each pass of the main loop whether the loop timer's next tick is needed. While
// passes change nothing (no message handled, no pixel presented, no input pending, same screen),
// the loop timer is held until the earliest deadline a pass checked, so the message wait sleeps
// until that deadline or the next input.
#pragma once
#include <cstdint>

#include "platform/Window.h"

class PassScheduler {
public:
    // Quiet passes in a row before the loop sleeps: a few steps of a state machine that draw
    // nothing still run on the regular ticks.
    static constexpr int kQuietPasses = 3;
    // The longest sleep without a deadline: work that polls without one still runs now and then.
    static constexpr uint32_t kLongestSleep = 1000;

    // Before the pass (and the messages it handles).
    void BeginPass(platform::WindowHandle window, int32_t screen);
    // After it: `handledMessage` when a message other than the loop timer's tick was handled.
    void EndPass(platform::WindowHandle window, uintptr_t loopTimer, int32_t screen, bool handledMessage,
                 bool inputPending);
    // A message handled while asleep without a pass (counted for tests).
    void SkipPass() { ++skipped_; }
    // True while the loop timer is held.
    bool Sleeping() const { return sleeping_; }
    uint64_t Passes() const { return passes_; }
    uint64_t SkippedPasses() const { return skipped_; }
    void Reset() { *this = PassScheduler(); }
    // Awake again, the counts kept (the caller releases the loop timer).
    void Wake() {
        quiet_ = 0;
        sleeping_ = false;
    }

private:
    uint64_t uploads_ = 0;
    uint64_t presents_ = 0;
    uint64_t passes_ = 0;
    uint64_t skipped_ = 0;
    int32_t screen_ = -1;
    int quiet_ = 0;
    bool sleeping_ = false;
};

extern PassScheduler g_passScheduler;
