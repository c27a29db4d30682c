// The save/load screen. It draws nothing yet.
#pragma once
#include "app/Screen.h"

class SaveLoadScreen : public Screen {
public:
    void Reset() override {}
    void ReleaseImages() override {}
    int Run() override {
        HandleInput();
        return 0;
    }
    void HandleInput() {}
};
