// The pending input code with its key-repeat clock, the clickable hot zones, and the list of
// rectangles reported as redrawn.
#pragma once
#include <cstdint>

#include "engine/Rect.h"
#include "platform/Window.h"

// InputCode values besides virtual-key codes.
enum InputCode : int32_t {
    kInputNone = 0,
    kInputLeftButton = 1,
    kInputRightButton = 2,
    kInputMiddleButton = 4,
    kInputCtrl = 17,
    kInputWheelForward = 275,
    kInputWheelBack = 276,
    kInputDrag = 277,
};

class KeyRepeat {
public:
    virtual ~KeyRepeat() = default;
    void Start(int32_t key, uint32_t threshold);
    // 1 while the clock for `key` runs below its threshold, 2 when it reached it (and stops),
    // 0 (and stops) when it is idle or timing another key.
    int Check(int32_t key);
    void Stop(int32_t key);
    void Tick();

    uint32_t startTime = 0;  // 0 = stopped
    uint32_t elapsed = 0;
    uint32_t threshold = 0;
    int32_t key = 0;
};

struct HotZone {
    int32_t x;
    int32_t y;
    int32_t width;
    int32_t height;
    int32_t enabled;
};

class InputManager {
public:
    static constexpr int kZoneCount = 550;
    static constexpr uint32_t kFirstRepeat = 400;
    static constexpr uint32_t kNextRepeat = 150;

    virtual ~InputManager() = default;

    void Poll();
    void Press(int32_t code, int repeat);
    // The pending code while the main window is active, else 0.
    int32_t Current() const;
    bool IsKey(int32_t code) const { return pending == code; }
    bool AnyPending() const { return pending != 0; }
    void Consume();
    void Release(int32_t code);
    // Written by the window procedure.
    void SetPending(int32_t code) { pending = code; }

    void SetHotZone(int id, int32_t x, int32_t y, int32_t width, int32_t height);
    void DisableZone(int id);
    void DisableZones(int first, int last);
    void DisableAllZones() { DisableZones(0, kZoneCount - 1); }
    int ZoneAt(platform::WindowHandle window);
    int NthEnabledZone(int n) const;
    int MouseMoved(platform::WindowHandle window) const;

    KeyRepeat repeat;
    int32_t pending = 0;
    HotZone zones[kZoneCount] = {};
    int32_t lastX = 0;
    int32_t lastY = 0;
};

class UpdateRectList {
public:
    static constexpr int kCapacity = 2001;
    virtual ~UpdateRectList() = default;
    void Add(const Rect& rect);
    // Nothing reads the list back; kept as the callers expect it.
    void Flush() {}

    Rect rects[kCapacity] = {};
    int32_t count = 0;
    int32_t fullScreen = 0;
};
