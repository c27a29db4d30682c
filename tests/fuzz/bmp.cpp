// The BMP reader on any bytes: into a surface, and into fixed pixel blocks of every
// surface type it converts to, which it must never write past.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "engine/BmpCodec.h"
#include "engine/DisplayDevice.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 200000) return 0;
    MemoryFile stream;
    stream.Allocate(static_cast<uint32_t>(size));
    if (size > 0) std::memcpy(stream.GetData(), data, size);

    Display32 display;
    DisplayDesc desc{kDisplayDescSize, 0, 0, 8, 8, 32, nullptr};
    if (display.Init(&desc) != kStatusOk) std::abort();
    BmpCodec codec;
    codec.LoadImage(display.CreateDrawingSurface(0), &stream);

    // A block of 17 × 9 pixels, rows 17 apart: smaller or larger than the picture.
    const uint32_t types[] = {kSurfaceType15, kSurfaceType16, kSurfaceType32};
    for (uint32_t type : types) {
        std::vector<uint32_t> block(17 * 9);
        codec.DecodeToPixels(block.data(), type, 17, 9, &stream);
    }
    int32_t width = 0, height = 0;
    stream.Seek(0);
    codec.ReadSize(&width, &height, &stream);
    return 0;
}
