// The tables filled from the define file.
#pragma once

class DefineFile {
public:
    virtual ~DefineFile() = default;
    // Compiles (modes 2, 3, 4) and loads the define file; 1 to go on, 0 to end.
    int Load(const char* baseName, int mode);
    // 1 when the picture is one of the system picture files (left out of the compiler's report
    // of pictures the scenario never names), else 0.
    int IsSystemPartsFile(const char* fileName) const;
};
