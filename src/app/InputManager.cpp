/*
 * Turns a held key into a first delivery and timed repeats, maps the cursor to clickable zones,
 * and collects redrawn rectangles. The window procedure sets the pending code; Poll then advances
 * the repeat clock and either leaves the code for readers or clears it. Consume and Release drop
 * the code and stop its clock, so the next press counts as a new one.
 */
#include "app/InputManager.h"

#include "app/Application.h"
#include "app/Globals.h"
#include "platform/Clock.h"
#include "platform/KeyState.h"
#include "platform/Keys.h"

void KeyRepeat::Start(int32_t code, uint32_t limit) {
    startTime = platform::GetTime();
    // 0 means stopped: a clock started at time 0 must still run.
    if (startTime == 0) startTime = 1;
    elapsed = 0;
    threshold = limit;
    key = code;
}

// Compares the elapsed time stored by the last Tick and does not read the clock itself, which is
// why Poll ticks before it presses.
int KeyRepeat::Check(int32_t code) {
    if (startTime != 0 && code == key) {
        if (elapsed < threshold) return 1;
        startTime = 0;
        return 2;
    }
    startTime = 0;
    return 0;
}

void KeyRepeat::Stop(int32_t code) {
    if (code == key) startTime = 0;
}

void KeyRepeat::Tick() {
    if (startTime == 0) return;
    // Unsigned subtraction stays right when the clock wraps: from 0xFFFFFF00 to 0x00000100 gives
    // 512.
    elapsed = platform::GetTime() - startTime;
    if (elapsed < threshold) platform::NoteDeadline(startTime + threshold);
}

void InputManager::Poll() {
    // Ctrl is delivered on every step while it is held, also where the window system sends no
    // key repeats (a plain mouse move or a consumed press would otherwise end it).
    if (pending == 0 && platform::IsKeyDown(platform::VK_CONTROL)) pending = kInputCtrl;
    repeat.Tick();
    if (pending != 0) Press(pending, 1);
}

void InputManager::Press(int32_t code, int repeatOn) {
    if (repeatOn == 0) {
        repeat.Stop(code);
        return;
    }
    // A new code starts the 400 clock and stays pending, so it is delivered at once. Until the
    // threshold it is cleared on each poll; on reaching it, the code passes again and the 150
    // clock starts. Ctrl is exempt and stays pending throughout.
    switch (repeat.Check(code)) {
        case 0: repeat.Start(code, kFirstRepeat); break;
        case 2: repeat.Start(code, kNextRepeat); break;
        default:
            if (code != kInputCtrl) pending = 0;
            break;
    }
}

int32_t InputManager::Current() const {
    return platform::IsActiveWindow(g_app.mainWindow) ? pending : 0;
}

void InputManager::Consume() {
    // The clock is stopped first because the call needs the code that the next line clears.
    repeat.Stop(pending);
    pending = 0;
}

void InputManager::Release(int32_t code) {
    repeat.Stop(code);
    // The pending code is dropped even if it is not the released one.
    pending = 0;
}

void InputManager::SetHotZone(int id, int32_t x, int32_t y, int32_t width, int32_t height) {
    if (id < 0 || id >= kZoneCount) return;
    zones[id] = {x, y, width, height, 1};
}

void InputManager::DisableZone(int id) {
    if (id >= 0 && id < kZoneCount) zones[id].enabled = 0;
}

void InputManager::DisableZones(int first, int last) {
    for (int id = first; id <= last; ++id) DisableZone(id);
}

int InputManager::ZoneAt(platform::WindowHandle window) {
    int x = 0;
    int y = 0;
    platform::GetCursorPos(window, &x, &y);
    lastX = x;
    lastY = y;
    for (int id = 0; id < kZoneCount; ++id) {
        const HotZone& z = zones[id];
        // Right and bottom edges are exclusive: x 10 with width 5 covers 10 to 14. Where zones
        // overlap, the lowest id wins.
        if (z.enabled == 1 && x >= z.x && x < z.x + z.width && y >= z.y && y < z.y + z.height) return id;
    }
    return -1;
}

int InputManager::NthEnabledZone(int n) const {
    if (n < 0) return -1;
    for (int id = 0; id < kZoneCount; ++id) {
        // The counter drops only on enabled zones, counting from 0: with zones 3 and 7 enabled, n
        // = 1 gives 7.
        if (zones[id].enabled == 1 && n-- == 0) return id;
    }
    return -1;
}

int InputManager::MouseMoved(platform::WindowHandle window) const {
    int x = 0;
    int y = 0;
    platform::GetCursorPos(window, &x, &y);
    // Compares with the position stored by ZoneAt and does not update it, so movement is reported
    // until ZoneAt runs again.
    return (x != lastX || y != lastY) ? 1 : 0;
}

void UpdateRectList::Add(const Rect& rect) {
    if (count >= kCapacity || fullScreen) return;
    // The whole 800×600 frame covers every other rectangle, so it replaces the list as its single
    // entry.
    if (rect == Rect{0, 0, 800, 600}) {
        fullScreen = 1;
        rects[0] = rect;
        count = 1;
        return;
    }
    for (int i = 0; i < count; ++i) {
        if (rects[i] == rect) return;
    }
    rects[count++] = rect;
}
