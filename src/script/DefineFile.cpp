#include "script/DefineFile.h"

int DefineFile::Load(const char*, int mode) {
    // Mode 4 compiles the define file only, then ends.
    return mode == 4 ? 0 : 1;
}

int DefineFile::IsSystemPartsFile(const char*) const {
    // The list comes from the define file; until it is read, no picture is a system one.
    return 0;
}
