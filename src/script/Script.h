// The scenario object: compiler tools, the loaded compiled scenario and the interpreter.
#pragma once
#include "engine/String.h"

class Script {
public:
    virtual ~Script() = default;
    // Compiles or loads the scenario by launch mode; 1 to go on, 0 to end without a message.
    // Until the compiler lands: compile-only mode 2 ends the program, every other mode plays.
    int Load(const char* baseName, int mode);
    void FreeAll() {}
};
