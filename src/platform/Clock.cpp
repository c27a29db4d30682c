#include "platform/Clock.h"

#include <SDL.h>

#include <time.h>

#include <atomic>

namespace platform {
namespace {
std::atomic<bool> g_manual{false};
std::atomic<uint32_t> g_manualNow{0};
// Deadlines are noted and taken by the thread of the message loop only.
bool g_haveDeadline = false;
uint32_t g_earliestDeadline = 0;
bool g_fixedLocal = false;
LocalTime g_fixedLocalTime{};
}  // namespace

void NoteDeadline(uint32_t deadline) {
    if (!g_haveDeadline || static_cast<int32_t>(deadline - g_earliestDeadline) < 0) g_earliestDeadline = deadline;
    g_haveDeadline = true;
}

bool TakeEarliestDeadline(uint32_t* deadline) {
    bool had = g_haveDeadline;
    if (had && deadline != nullptr) *deadline = g_earliestDeadline;
    g_haveDeadline = false;
    return had;
}

uint32_t GetTime() {
    if (g_manual.load()) return g_manualNow.load();
    // Milliseconds since the system started, as timeGetTime: SDL's ticks start near 0 in every
    // run, which would seed the random generator (and so every file key) the same way each time.
    timespec now;
    if (clock_gettime(CLOCK_MONOTONIC, &now) != 0) return SDL_GetTicks();
    return static_cast<uint32_t>(static_cast<uint64_t>(now.tv_sec) * 1000u + static_cast<uint64_t>(now.tv_nsec) / 1000000u);
}

void Sleep(uint32_t ms) {
    if (g_manual.load()) {
        g_manualNow.fetch_add(ms);
        return;
    }
    SDL_Delay(ms);
}

void UseManualClock(uint32_t start) {
    g_manualNow.store(start);
    g_manual.store(true);
}

void UseRealClock() { g_manual.store(false); }

bool IsManualClock() { return g_manual.load(); }

void AdvanceManualClock(uint32_t ms) { g_manualNow.fetch_add(ms); }

LocalTime GetLocalTime() {
    if (g_fixedLocal) return g_fixedLocalTime;
    time_t now = time(nullptr);
    tm local{};
    localtime_r(&now, &local);
    return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min};
}

void UseFixedLocalTime(const LocalTime& fixed) {
    g_fixedLocalTime = fixed;
    g_fixedLocal = true;
}

void UseSystemLocalTime() { g_fixedLocal = false; }

}  // namespace platform
