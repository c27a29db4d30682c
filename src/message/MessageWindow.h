// The game's text box.
#pragma once
#include <cstdint>

#include "engine/String.h"

class MessageWindow {
public:
    virtual ~MessageWindow() { Release(); }
    int Init() { return 1; }
    void Release() {}
    // Message-window style 0..4.
    void SetStyle(int32_t value) { style = value; }
    void SetBaseFace(const char* face) { baseFace.Assign(face); }

    int32_t style = 0;
    String baseFace;
};
