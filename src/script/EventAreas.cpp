// The click areas of the event wait, registered as hot zones.
#include "app/Globals.h"
#include "app/InputManager.h"
#include "script/Script.h"

void Script::RebuildEventZones() {
    // Switches off every zone first, so areas from an earlier list can't remain active when the
    // new one is shorter.
    g_input.DisableAllZones();
    // Clamped to the array, so a negative or too large count can't lead outside it.
    int32_t count = eventCount < 0 ? 0 : (eventCount > kEventAreaCount ? kEventAreaCount : eventCount);
    for (int32_t i = 0; i < count; ++i) {
        const EventArea& area = eventAreas[i];
        g_input.SetHotZone(area.zoneId, area.x, area.y, area.width, area.height);
    }
}

// Returns a pointer into eventAreas, or null. With duplicate ids the first area wins.
const Script::EventArea* Script::FindEventArea(int32_t zoneId) const {
    if (zoneId < 0) return nullptr;
    int32_t count = eventCount < 0 ? 0 : (eventCount > kEventAreaCount ? kEventAreaCount : eventCount);
    for (int32_t i = 0; i < count; ++i) {
        if (eventAreas[i].zoneId == zoneId) return &eventAreas[i];
    }
    return nullptr;
}
