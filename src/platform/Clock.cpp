#include "platform/Clock.h"

#include <SDL.h>

#include <atomic>

namespace platform {
namespace {
std::atomic<bool> g_manual{false};
std::atomic<uint32_t> g_manualNow{0};
}  // namespace

uint32_t GetTime() {
    if (g_manual.load()) return g_manualNow.load();
    return SDL_GetTicks();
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

}  // namespace platform
