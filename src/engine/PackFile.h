// Reader of the .pck pack archive. Only opening and closing stand for now; the graphics pack
// is opened at start-up and pictures are still read from loose files.
#pragma once
#include <cstdint>

#include "engine/String.h"

class PackFile {
public:
    virtual ~PackFile() = default;
    // 0 when the pack opened; a status code otherwise.
    int Open(const char*) { return 2; }
    void Close() {}
    bool IsOpen() const { return false; }
};
