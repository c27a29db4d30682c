// Base of the image codecs: owns the pixel conversion tables, built on first use and freed
// with the codec.
#pragma once
#include <cstdint>

#include "engine/StatusCode.h"

class ImageCodec {
public:
    ImageCodec() = default;
    ImageCodec(const ImageCodec&) = delete;
    ImageCodec& operator=(const ImageCodec&) = delete;
    virtual ~ImageCodec();

    // Both convert `width` × `height` 16-bit pixels to 0x00RRGGBB; rows are `width` pixels
    // apart on both sides.
    virtual StatusCode Convert555To32(uint32_t* destination, const uint16_t* source, int32_t width, int32_t height);
    virtual StatusCode Convert565To32(uint32_t* destination, const uint16_t* source, int32_t width, int32_t height);

protected:
    // Each builds its table on first use; kStatusNoMemory when it cannot.
    StatusCode Need555Table();
    StatusCode Need565Table();
    StatusCode NeedLevelTables();
    // Ordered dithering of one 8-bit pixel at column x, row y (the level tables must exist).
    uint16_t Dither555Pixel(uint32_t red, uint32_t green, uint32_t blue, int32_t x, int32_t y) const;
    uint16_t Dither565Pixel(uint32_t red, uint32_t green, uint32_t blue, int32_t x, int32_t y) const;

    uint32_t* table555_ = nullptr;  // x1r5g5b5 → 0x00RRGGBB, 32,768 entries
    uint32_t* table565_ = nullptr;  // r5g6b5 → 0x00RRGGBB, 65,536 entries (every 16-bit value)
    uint16_t* level5_ = nullptr;    // 31 v / 255
    uint16_t* level6_ = nullptr;    // 63 v / 255
    uint16_t* target5_ = nullptr;   // 248 v / 255
    uint16_t* target6_ = nullptr;   // 252 v / 255
};
