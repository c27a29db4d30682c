// The AutoSave's deferred write and the save time stamp.
#include <memory>

#include "app/Application.h"
#include "app/Globals.h"
#include "app/SaveSlots.h"
#include "engine/StatusCode.h"
#include "platform/Clock.h"
#include "platform/MessageBox.h"

void SaveSlots::StampTime() {
    const platform::LocalTime now = platform::GetLocalTime();
    current.saveTime.year = static_cast<int16_t>(now.year);
    current.saveTime.month = static_cast<uint8_t>(now.month);
    current.saveTime.day = static_cast<uint8_t>(now.day);
    current.saveTime.hour = static_cast<uint8_t>(now.hour);
    current.saveTime.minute = static_cast<uint8_t>(now.minute);
}

int SaveSlots::StoreInSlot(int32_t n) {
    if (n < 0 || n >= kSlotCount) return 0;
    StampTime();
    // Only the first store into a slot since the last write keeps what the file holds there.
    if (!pendingBefore_[n]) pendingBefore_[n] = std::make_unique<ScenarioState>(slots[n]);
    slots[n] = current;
    slots[n].used = 1;
    pendingWrite_ = true;
    return 1;
}

int SaveSlots::WritePending() {
    if (!pendingWrite_) return 1;
    pendingWrite_ = false;
    const bool written = WriteFile() == kStatusOk;
    for (std::unique_ptr<ScenarioState>& before : pendingBefore_) {
        if (!before) continue;
        // The list shows what the file on disk holds.
        if (!written) slots[&before - pendingBefore_] = *before;
        before.reset();
    }
    if (written) return 1;
    platform::MessageBox(g_app.mainWindow, kWriteFailedText, g_app.identity.CStr(),
                         platform::MB_OK | platform::MB_ICONEXCLAMATION);
    return 0;
}
