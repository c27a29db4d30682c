// The 16-bit surfaces: x1r5g5b5 pixels (bit 15 carries no colour, red in bits 10 to 14,
// green 5 to 9, blue 0 to 4). The operations follow the 32-bit family step for step
// (arguments, rectangles, clipping, locking, results) with channels of 0 to 31; the channel
// arithmetic of the blends comes from the byte tables of Surface16Tables.h.
//
// Colour arguments become red = low byte ÷ 8, green = second byte ÷ 8, blue = third byte ÷ 8,
// key colours included, so that a key means the same colour on both pixel sizes. Level
// arguments give 5-bit levels the same way. Operations that build a pixel from channels write
// 0 into bit 15; the plain copies copy the pixel whole.
#pragma once
#include <cstdint>

#include "engine/Surface.h"

// 0x00BBGGRR (a Windows colour value) to x1r5g5b5.
inline uint16_t ColourToPixel16(uint32_t colour) {
    return static_cast<uint16_t>((((colour & 0xFF) >> 3) << 10) | ((((colour >> 8) & 0xFF) >> 3) << 5) |
                                 (((colour >> 16) & 0xFF) >> 3));
}

using PixelArea16 = PixelAreaOf<uint16_t>;

// Bodies split by family over Surface16Fill.cpp, Surface16Blit.cpp and Surface16Mask.cpp.
class Surface16 : public PixelSurface {
public:
    // The first one constructed builds the shared tables.
    Surface16();

    int GetColorBits() const override { return 15; }

    int Fill(uint32_t colour, const Rect* rect) override;
    int FrameRect(uint32_t colour, const Rect* rect) override;
    int AddColor(uint32_t colour, const Rect* rect) override;
    int SubColor(uint32_t colour, const Rect* rect) override;
    int ScreenColor(uint32_t colour, const Rect* rect) override;
    int MultiplyColor(uint32_t colour, const Rect* rect) override;
    int GreyAverage(const Rect* rect) override;
    int GreyWeighted(const Rect* rect) override;
    // As the 32-bit mosaic, but the sample step is used as given.
    int Mosaic(int32_t blockSize, const Rect* rect, int32_t step, int32_t gridX, int32_t gridY) override;
    int Blur(int32_t radius, Surface* source, const Rect* rect, int32_t step) override;
    int Sepia(const Rect* rect) override;
    int Rotate(Surface* destination, float angle, int32_t ignored) override;

    int Blit(int32_t x, int32_t y, Surface* source, const Rect* sourceRect) override;
    int BlitKey(int32_t x, int32_t y, Surface* source, const Rect* sourceRect, uint32_t key) override;
    int BlitKeyAlternate(int32_t x, int32_t y, Surface* source, const Rect* sourceRect, uint32_t key) override;
    int BlitKeyLevel(int32_t x, int32_t y, Surface* source, const Rect* sourceRect, uint32_t key,
                     uint32_t levels) override;
    int BlitAlternate(int32_t x, int32_t y, Surface* source, const Rect* sourceRect) override;
    int DissolveStep(int32_t x, int32_t y, Surface* source, const Rect* sourceRect, int32_t step) override;
    int AddImage(int32_t x, int32_t y, Surface* source, const Rect* sourceRect) override;
    int SubImage(int32_t x, int32_t y, Surface* source, const Rect* sourceRect) override;
    int MultiplyImage(int32_t x, int32_t y, Surface* source, const Rect* sourceRect) override;
    int BlendLevel(int32_t x, int32_t y, Surface* source, const Rect* sourceRect, int32_t level) override;
    int BlendColorLevel(int32_t x, int32_t y, Surface* source, const Rect* sourceRect, uint32_t levels) override;
    int BlendHalf(int32_t x, int32_t y, Surface* source, const Rect* sourceRect) override;

    int BlitMask(int32_t x, int32_t y, Surface* source, const Rect* sourceRect, Surface* mask, int32_t maskX,
                 int32_t maskY) override;
    int BlitMaskOverMultiply(int32_t x, int32_t y, Surface* source, const Rect* sourceRect, Surface* mask,
                             int32_t maskX, int32_t maskY) override;
    // Copies where the mask's 5-bit blue channel equals the value brought to 5 bits (value ÷ 8).
    int RuleCopy(int32_t x, int32_t y, Surface* source, const Rect* sourceRect, Surface* mask, int32_t maskX,
                 int32_t maskY, int32_t value) override;
    // Mask pixel 0 keeps the destination; else the colour dodge of d with s × m / 31.
    int ColorDodgeMask(int32_t x, int32_t y, Surface* source, const Rect* sourceRect, Surface* mask, int32_t maskX,
                       int32_t maskY) override;

    // Not offered on 16-bit pixels: 27 (pixel type not supported), nothing drawn.
    int BlitMaskAlpha(int32_t x, int32_t y, Surface* source, const Rect* sourceRect, Surface* mask, int32_t maskX,
                      int32_t maskY, float opacity) override;
    int BlitMaskMultiply(int32_t x, int32_t y, Surface* source, const Rect* sourceRect, Surface* mask,
                         int32_t maskX, int32_t maskY) override;
    int ColorDodge(int32_t x, int32_t y, Surface* source, const Rect* sourceRect) override;
    int ColorDodgeKey(int32_t x, int32_t y, Surface* source, const Rect* sourceRect, uint32_t key) override;
    int ColorDodgeColor(int32_t x, int32_t y, uint32_t colour, const Rect* rect) override;
    int OverlayGreyMask(int32_t x, int32_t y, Surface* source, const Rect* sourceRect, Surface* mask, int32_t maskX,
                        int32_t maskY) override;

protected:
    int BytesPerElement() const override { return 2; }
};

// Surfaces without drawing operations.
class PlainSurface16Heap : public Surface, public HeapPixels {
public:
    int Create(int32_t width, int32_t height) override { return CreateOnHeap(this, kSurfaceType15, width, height); }
    int GetColorBits() const override { return 15; }

protected:
    void* Bits() override { return HeapPixels::GetBits(); }
    void FreeStore() override { HeapPixels::Free(); }
    int BytesPerElement() const override { return 2; }
};

class PlainSurface16Dib : public Surface, public DibPixels {
public:
    using DibPixels::Create;
    int Create(int32_t width, int32_t height) override { return CreateOnDib(this, kSurfaceType15, width, height); }
    int GetColorBits() const override { return 15; }
    platform::DeviceContext GetDC() override {
        Touch();
        return DibPixels::GetDC();
    }

protected:
    void* Bits() override { return DibPixels::GetBits(); }
    void FreeStore() override { DibPixels::Free(); }
    int BytesPerElement() const override { return 2; }
};

class Surface16Heap : public Surface16, public HeapPixels {
public:
    int Create(int32_t width, int32_t height) override { return CreateOnHeap(this, kSurfaceType15, width, height); }

protected:
    void* Bits() override { return HeapPixels::GetBits(); }
    void FreeStore() override { HeapPixels::Free(); }
};

class Surface16Dib : public Surface16, public DibPixels {
public:
    using DibPixels::Create;
    int Create(int32_t width, int32_t height) override { return CreateOnDib(this, kSurfaceType15, width, height); }
    platform::DeviceContext GetDC() override {
        Touch();
        return DibPixels::GetDC();
    }
    platform::DeviceContext GetBlitDC() override { return DibPixels::GetDC(); }

protected:
    void* Bits() override { return DibPixels::GetBits(); }
    void FreeStore() override { DibPixels::Free(); }
};
