// The choice window.
#pragma once

class SelectWindow {
public:
    virtual ~SelectWindow() = default;
    void Close() { open = false; }
    bool open = false;
};
