// The scrambling frame of the settings, save, compiled scenario and define files: a tag
// word, a 16-byte random key, then the data under a key stream that is re-mixed after every
// 16 bytes by a step chosen from the plain data itself.
#pragma once
#include <cstdint>

#include "engine/StatusCode.h"

// The frame header in front of the data.
struct ScrambleHeader {
    uint32_t tag;  // kScrambleTag, bytes 00 00 00 01 in the file
    uint8_t key[16];
};
static_assert(sizeof(ScrambleHeader) == 20, "frame header layout");

constexpr uint32_t kScrambleTag = 0x01000000;
constexpr uint32_t kScrambleHeaderSize = 20;

class Scrambler {
public:
    Scrambler() = default;
    virtual ~Scrambler() = default;

    // Frames `length` bytes of `data` into `output` (`capacity` bytes) under a fresh key from
    // the program's random generator; `*resultLength` gets length + 20 first.
    virtual StatusCode Scramble(const uint8_t* data, uint32_t length, uint8_t* output, uint32_t capacity,
                                uint32_t* resultLength);
    // Restores the data of a frame; `*resultLength` gets length - 20 first. A frame shorter
    // than its header is refused with kStatusBadArgument (result length 0); a frame of exactly
    // the header holds no data and gives 0 bytes.
    virtual StatusCode Unscramble(const uint8_t* framed, uint32_t length, uint8_t* output, uint32_t capacity,
                                  uint32_t* resultLength);
    virtual uint32_t ScrambledSize(uint32_t plainLength) const { return plainLength + kScrambleHeaderSize; }
    // 0 for anything shorter than the header: such a frame carries nothing.
    virtual uint32_t PlainSize(uint32_t framedLength) const {
        return framedLength < kScrambleHeaderSize ? 0 : framedLength - kScrambleHeaderSize;
    }

    // The re-mixing step after each complete block of 16 data bytes; `selector` is the plain
    // byte at offset 14 of that block.
    static void MixKey(uint8_t key[16], uint8_t selector);

private:
    // The shared walk: `plainIsInput` tells whether `input` holds the plain bytes (scrambling)
    // or the framed ones (unscrambling), since the selector always comes from the plain data.
    static void Transform(const uint8_t* input, uint32_t length, uint8_t* output, const uint8_t key[16],
                          bool plainIsInput);
};
