// The scrambling frame from one memory stream into another, as the four framed files'
// writers and readers use it.
#pragma once
#include "engine/MemoryFile.h"
#include "engine/Scrambler.h"

class StreamScrambler : public Scrambler {
public:
    // Frames the whole input buffer into a new output buffer and leaves the output position at
    // its end, so that SaveFile with length 0 writes exactly the frame. An input without buffer
    // frames 0 bytes.
    virtual StatusCode ScrambleStream(MemoryFile* input, MemoryFile* output);
    // Restores the data of the framed input buffer into the output, position at its end. On
    // any failure the output is left without buffer, so that a reader finds nothing to copy;
    // an input shorter than the header is refused with kStatusNullPointer.
    virtual StatusCode UnscrambleStream(MemoryFile* input, MemoryFile* output);
};
