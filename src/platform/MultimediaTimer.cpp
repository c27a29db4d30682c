#include "platform/MultimediaTimer.h"

#include <SDL.h>

#include <algorithm>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/Clock.h"

namespace platform {
namespace {

struct TimerRecord {
    uint32_t id;
    uint32_t interval;
    MultimediaTimerCallback callback;
    void* user;
    bool manual;
    uint32_t due;           // manual timers only
    SDL_TimerID sdlId;      // real timers only
    bool active;
};

std::mutex g_lock;
std::vector<std::shared_ptr<TimerRecord>> g_records;
uint32_t g_nextId = 1;

// A manual timer fires at most this many overdue ticks at once; a clock jumped far ahead
// must not flood the message queue.
constexpr int kMaxCatchUp = 16;

// SDL is handed the id, not the record: a tick that SDL starts just after a stop finds no
// record and ends the SDL timer.
uint32_t SdlTick(uint32_t interval, void* param) {
    const uint32_t id = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(param));
    std::lock_guard<std::mutex> hold(g_lock);
    for (auto& r : g_records) {
        if (r->id != id) continue;
        if (!r->active) return 0;
        r->callback(r->id, r->user);
        return interval;
    }
    return 0;
}

}  // namespace

TimerCaps GetTimerCaps() { return {1, 1000000}; }

void BeginTimerPeriod(uint32_t) {}

void EndTimerPeriod(uint32_t) {}

uint32_t StartPeriodicTimer(uint32_t ms, MultimediaTimerCallback callback, void* user) {
    if (callback == nullptr) return 0;
    auto record = std::make_shared<TimerRecord>();
    record->interval = std::max<uint32_t>(ms, 1);
    record->callback = callback;
    record->user = user;
    record->manual = IsManualClock();
    record->due = GetTime() + record->interval;
    record->sdlId = 0;
    record->active = true;
    {
        std::lock_guard<std::mutex> hold(g_lock);
        record->id = g_nextId++;
        if (g_nextId == 0) g_nextId = 1;
        g_records.push_back(record);
    }
    if (!record->manual) {
        if (!SDL_WasInit(SDL_INIT_TIMER) && SDL_InitSubSystem(SDL_INIT_TIMER) != 0) {
            StopPeriodicTimer(record->id);
            return 0;
        }
        SDL_TimerID sdlId = SDL_AddTimer(record->interval, SdlTick, reinterpret_cast<void*>(static_cast<uintptr_t>(record->id)));
        if (sdlId == 0) {
            StopPeriodicTimer(record->id);
            return 0;
        }
        std::lock_guard<std::mutex> hold(g_lock);
        record->sdlId = sdlId;
    }
    return record->id;
}

void StopPeriodicTimer(uint32_t timerId) {
    std::shared_ptr<TimerRecord> record;
    {
        std::lock_guard<std::mutex> hold(g_lock);
        auto it = std::find_if(g_records.begin(), g_records.end(),
                               [timerId](const std::shared_ptr<TimerRecord>& r) { return r->id == timerId; });
        if (it == g_records.end()) return;
        record = *it;
        // Under the lock: a tick running now finishes first, and no later tick calls back.
        record->active = false;
        g_records.erase(it);
    }
    if (record->sdlId != 0) SDL_RemoveTimer(record->sdlId);
}

void FireDueTimers() {
    if (!IsManualClock()) return;
    std::vector<std::shared_ptr<TimerRecord>> due;
    {
        std::lock_guard<std::mutex> hold(g_lock);
        for (auto& r : g_records)
            if (r->manual) due.push_back(r);
    }
    for (auto& r : due) {
        for (int n = 0; n < kMaxCatchUp && r->active && TimePassed(GetTime(), r->due); ++n) {
            r->due += r->interval;
            r->callback(r->id, r->user);
        }
        if (r->active && TimePassed(GetTime(), r->due)) r->due = GetTime() + r->interval;
    }
}

bool NextTimerDue(uint32_t* due) {
    std::lock_guard<std::mutex> hold(g_lock);
    bool found = false;
    for (auto& r : g_records) {
        if (!r->manual) continue;
        if (!found || static_cast<int32_t>(r->due - *due) < 0) *due = r->due;
        found = true;
    }
    return found;
}

}  // namespace platform
