#include "app/SaveSlots.h"

#include <cstring>
#include <ctime>

#include "app/Globals.h"
#include "engine/ZeroFill.h"

ScenarioState& g_scenarioState = g_saveSlots.current;

namespace {

void Clear(ScenarioState& state) {
    std::memset(&state, 0, sizeof(state));
    state.animeFull = 1;
}

}  // namespace

SaveSlots::SaveSlots() {
    Clear(current);
    // The slots take megabytes and stay unwritten until a save file fills them.
    ZeroFill(slots, sizeof(slots));
}

void SaveSlots::ResetState() { Clear(current); }

int SaveSlots::ClearSlot(int32_t n) {
    if (n < 0 || n >= kSlotCount) return 0;
    Clear(slots[n]);
    return 1;
}

int SaveSlots::SaveToSlot(int32_t n) {
    if (n < 0 || n >= kSlotCount) return 0;
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    current.saveTime.year = static_cast<int16_t>(local.tm_year + 1900);
    current.saveTime.month = static_cast<uint8_t>(local.tm_mon + 1);
    current.saveTime.day = static_cast<uint8_t>(local.tm_mday);
    current.saveTime.hour = static_cast<uint8_t>(local.tm_hour);
    current.saveTime.minute = static_cast<uint8_t>(local.tm_min);
    slots[n] = current;
    slots[n].used = 1;
    return 1;
}
