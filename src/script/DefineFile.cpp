#include "script/DefineFile.h"

int DefineFile::Load(const char*, int mode) {
    // Mode 4 compiles the define file only, then ends.
    return mode == 4 ? 0 : 1;
}
