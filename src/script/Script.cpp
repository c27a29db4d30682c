#include "script/Script.h"

int Script::Load(const char*, int mode) {
    // Mode 2 compiles and quits.
    return mode == 2 ? 0 : 1;
}
