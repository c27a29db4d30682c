// Windows BMP pictures of 16 (x1r5g5b5) or 24 bits per pixel: reading into surfaces or pixel
// blocks of any surface type, and writing a surface as a 24-bit BMP.
#pragma once
#include <cstdint>

#include "engine/ImageCodec.h"
#include "engine/MemoryFile.h"
#include "engine/Surface.h"

// The fields of the two headers that the reader uses.
struct BmpHeader {
    uint32_t pixelOffset;
    int32_t width;
    int32_t height;
    uint16_t bitsPerPixel;
};

constexpr uint32_t kBmpHeadersSize = 54;  // 14-byte file header and 40-byte information header

class BmpCodec : public ImageCodec {
public:
    // Decode into a block of `destinationRows` rows, `destinationPitch` pixels apart, of pixel
    // type `surfaceType` (2 to 6).
    virtual StatusCode DecodeToPixels(void* destination, uint32_t surfaceType, int32_t destinationPitch,
                                      int32_t destinationRows, MemoryFile* stream);
    virtual StatusCode LoadFileToPixels(void* destination, uint32_t surfaceType, int32_t destinationPitch,
                                        int32_t destinationRows, const char* fileName);
    // Creates the surface at the picture's size and fills it in its device's pixel type.
    virtual StatusCode LoadImage(Surface* surface, MemoryFile* stream);
    virtual StatusCode LoadFile(Surface* surface, const char* fileName);
    // A 24-bit BMP of the surface; the stream's position ends after the data.
    virtual StatusCode EncodeBmp(MemoryFile* stream, Surface* surface);
    // Appends ".bmp" when the name has no "." at all.
    virtual StatusCode SaveBmp(const char* fileName, Surface* surface);
    // Reads the headers from the stream's current position (it does not seek back to 0).
    virtual StatusCode ReadSize(int32_t* width, int32_t* height, MemoryFile* stream);
    virtual StatusCode ReadFileSize(int32_t* width, int32_t* height, const char* fileName);

    // Converts BMP rows (bottom-up, padded to 4 bytes) into the destination's pixel type. The
    // caller guarantees that `source` holds every padded row of `sourceWidth` × `sourceHeight`.
    virtual StatusCode Convert(uint32_t surfaceType, void* destination, int32_t destinationPitch,
                               int32_t destinationRows, int32_t bitsPerPixel, const uint8_t* source,
                               int32_t sourceWidth, int32_t sourceHeight);

    virtual StatusCode Rows555To555(void* destination, int32_t pitch, int32_t rows, const uint8_t* source,
                                    int32_t width, int32_t height);
    virtual StatusCode Rows555To565(void* destination, int32_t pitch, int32_t rows, const uint8_t* source,
                                    int32_t width, int32_t height);
    virtual StatusCode Rows555To32(void* destination, int32_t pitch, int32_t rows, const uint8_t* source,
                                   int32_t width, int32_t height);
    virtual StatusCode Rows24To555(void* destination, int32_t pitch, int32_t rows, const uint8_t* source,
                                   int32_t width, int32_t height);
    virtual StatusCode Rows24To565(void* destination, int32_t pitch, int32_t rows, const uint8_t* source,
                                   int32_t width, int32_t height);
    virtual StatusCode Rows24To32(void* destination, int32_t pitch, int32_t rows, const uint8_t* source,
                                  int32_t width, int32_t height);

protected:
    // Seeks to 0, reads and checks the headers, and checks that the pixel data named by the
    // header lie inside the stream: 30 not a BMP, 31 a depth other than 16 or 24, 2 a width
    // or height below 1, 16 rows that run past the data.
    StatusCode ReadCheckedHeader(MemoryFile* stream, BmpHeader* header);
};

// The bytes of one padded BMP row.
uint64_t BmpRowBytes(int32_t width, int32_t bitsPerPixel);
