// The image container loader on any bytes (data without the magic goes to the BMP reader).
// A picture that loads must encode and load again to the same pixels.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "engine/DisplayDevice.h"
#include "engine/PngCodec.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 200000) return 0;
    Display32 display;
    DisplayDesc desc{kDisplayDescSize, 0, 0, 8, 8, 32, nullptr};
    if (display.Init(&desc) != kStatusOk) std::abort();
    PixelSurface* surface = display.CreateDrawingSurface(0);
    MemoryFile stream;
    stream.Allocate(static_cast<uint32_t>(size));
    if (size > 0) std::memcpy(stream.GetData(), data, size);
    PngCodec codec;
    // A refusal here is an ordinary result for random bytes; once a picture has loaded, each later
    // failure aborts.
    if (codec.LoadImage(surface, &stream) != kStatusOk) return 0;

    MemoryFile png, container;
    if (codec.EncodePng(&png, surface) != kStatusOk) std::abort();
    // The PNG's length is taken from the stream position the encoder leaves, so nothing may seek
    // or read this stream in between.
    if (PngToContainer(png.GetData(), png.Tell(), &container) != kStatusOk) std::abort();
    PixelSurface* again = display.CreateDrawingSurface(0);
    if (codec.LoadImage(again, &container) != kStatusOk) std::abort();
    // Sizes must match before the pixels are compared, because the loop below applies the first
    // surface's width and height to both.
    if (again->Width() != surface->Width() || again->Height() != surface->Height()) std::abort();
    auto* a = static_cast<const uint32_t*>(surface->Lock());
    auto* b = static_cast<const uint32_t*>(again->Lock());
    for (int32_t y = 0; y < surface->Height(); ++y) {
        // Pitch counts 32-bit pixels here, while memcmp takes bytes, hence the 4. With width 3 and
        // pitch 4, row 2 starts at pixel 8 and 12 bytes are compared, leaving out the padding
        // pixel. Each surface uses its own pitch.
        if (std::memcmp(a + static_cast<size_t>(y) * surface->Pitch(), b + static_cast<size_t>(y) * again->Pitch(),
                        static_cast<size_t>(surface->Width()) * 4) != 0) {
            std::abort();
        }
    }
    return 0;
}
