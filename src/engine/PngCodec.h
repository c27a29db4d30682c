// The engine's image container (".mrp"): a PNG stream with its fixed parts cut away behind the
// magic "MRLP". The PNG inside is 8-bit RGBA whose R, G, B and A samples are a 32-bit surface
// pixel's bytes in memory order (blue, green, red, fourth byte). Data without the magic is
// read as BMP.
#pragma once
#include <cstdint>

#include "engine/BmpCodec.h"

constexpr uint32_t kContainerFixedSize = 26;  // magic, IHDR data and CRC, IDAT length, last byte
constexpr uint32_t kContainerShrink = 27;     // a container is this much shorter than its PNG

class PngCodec : public BmpCodec {
public:
    // A container is decoded into the surface (created at its size); anything else goes to
    // the BMP reader. 32 when libpng refuses the stream, including a header that is not
    // 8-bit RGBA without interlace or a size that the data cannot hold.
    StatusCode LoadImage(Surface* surface, MemoryFile* stream) override;
    StatusCode LoadFile(Surface* surface, const char* fileName) override;
    // Encodes a 32-bit surface as an ordinary PNG into the stream, up to its position; the
    // stream grows when the picture does not compress.
    virtual StatusCode EncodePng(MemoryFile* stream, Surface* surface);
    // Writes the surface as a container, crash-safe (MemoryFile::SaveFileReplacing); appends
    // ".mrp" when the name has no "." at all.
    virtual StatusCode SaveContainer(const char* fileName, Surface* surface);
    // Ordered dithering of 32-bit pixels to x1r5g5b5 and r5g6b5; min(destination, source)
    // rows and columns, rows `destinationWidth` and `sourceWidth` pixels apart.
    virtual StatusCode Dither555(uint16_t* destination, int32_t destinationWidth, int32_t destinationHeight,
                                 const uint32_t* source, int32_t sourceWidth, int32_t sourceHeight);
    virtual StatusCode Dither565(uint16_t* destination, int32_t destinationWidth, int32_t destinationHeight,
                                 const uint32_t* source, int32_t sourceWidth, int32_t sourceHeight);
};

// The PNG stream of a container (`size` bytes from `container`), in a stream of size + 27
// bytes with its position at 0. 32 when the data is not a container.
StatusCode ContainerToPng(const uint8_t* container, uint32_t size, MemoryFile* png);
// The container of a PNG stream whose first chunk after IHDR is IDAT and whose last chunk is
// IEND, with its position at its end. 32 when the stream is not of that shape.
StatusCode PngToContainer(const uint8_t* png, uint32_t size, MemoryFile* container);
