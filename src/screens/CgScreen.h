// The CG gallery screen. It draws nothing yet.
#pragma once
#include "app/Screen.h"

class CgScreen : public Screen {
public:
    void Reset() override {}
    void ReleaseImages() override {}
    int Run() override {
        HandleInput();
        return 0;
    }
    void HandleInput() {}
};
