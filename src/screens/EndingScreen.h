// The ending screen. It draws nothing yet.
#pragma once
#include "app/Screen.h"

class EndingScreen : public Screen {
public:
    void Reset() override {}
    void ReleaseImages() override {}
    int Run() override {
        HandleInput();
        return 0;
    }
    void HandleInput() {}
};
