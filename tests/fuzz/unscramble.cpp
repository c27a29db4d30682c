// The unscrambler on any bytes: as a frame (block and stream paths), and as plain data that
// must come back unchanged through the frame.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "engine/MemoryFile.h"
#include "engine/Scrambler.h"
#include "engine/StreamScrambler.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 20)) return 0;
    uint32_t length = static_cast<uint32_t>(size);
    StreamScrambler scrambler;
    uint8_t none = 0;
    const uint8_t* input = size > 0 ? data : &none;

    // As a frame, into exactly enough room and into one byte less.
    uint32_t plainSize = scrambler.PlainSize(length);
    std::vector<uint8_t> out(plainSize + 1);
    uint32_t result = 0;
    StatusCode status = scrambler.Unscramble(input, length, out.data(), plainSize, &result);
    if (status == kStatusOk && result != plainSize) std::abort();
    if (plainSize > 0) scrambler.Unscramble(input, length, out.data(), plainSize - 1, &result);

    MemoryFile framed;
    framed.Allocate(length);
    if (length > 0) std::memcpy(framed.GetData(), data, size);
    MemoryFile plain;
    status = scrambler.UnscrambleStream(&framed, &plain);
    if (status != kStatusOk && plain.GetData() != nullptr) std::abort();
    if (status == kStatusOk && plain.GetLength() != plainSize) std::abort();

    // As plain data: the frame gives it back.
    MemoryFile wrapped;
    if (scrambler.ScrambleStream(&framed, &wrapped) != kStatusOk) std::abort();
    MemoryFile back;
    if (scrambler.UnscrambleStream(&wrapped, &back) != kStatusOk) std::abort();
    if (back.GetLength() != length) std::abort();
    if (length > 0 && std::memcmp(back.GetData(), data, size) != 0) std::abort();
    return 0;
}
