// Pixel surfaces: the base surface (identity, owner, SurfaceInfo, lock and DC access), the
// drawing class with its pixel operations, and the two pixel stores (heap buffer, DIB section).
// Surfaces are created and destroyed only through their DisplayDevice.
//
// Shared rules of the pixel operations: rectangles are left, top, right, bottom with right and
// bottom exclusive, null meaning the whole surface (or the whole source); colour arguments are
// Windows colours 0x00BBGGRR, pixels are 0x00RRGGBB; level arguments weight red with their
// lowest byte. The surface called is the destination (Rotate draws into the one given).
// Blits return 29 only when the clipped width and height are both negative; any other empty
// area draws nothing and returns 0.
#pragma once
#include <cstdint>

#include "engine/Rect.h"
#include "engine/StatusCode.h"
#include "platform/Graphics.h"

class DisplayDevice;

enum SurfaceType : uint32_t {
    kSurfaceType8 = 1,
    kSurfaceType15 = 2,  // x1r5g5b5
    kSurfaceType16 = 3,  // r5g6b5
    kSurfaceType24 = 4,
    kSurfaceType32 = 5,     // 0x00RRGGBB
    kSurfaceType32Alt = 6,  // same layout, for the 16-bit device on a deeper desktop
};

// Bytes per pixel of a SurfaceType; 0 outside 1 to 6.
int BytesPerPixel(uint32_t type);

struct SurfaceInfo {
    uint32_t type;   // 0 before Create and after Release
    uint32_t flags;  // 1 heap pixels; 0x1002 DIB section with its own DC
    uint32_t reserved;
    int32_t width;
    int32_t pitch;  // pixels from one row to the next
    int32_t height;
    int32_t lastStatus;  // status of the last failed lock
};
static_assert(sizeof(SurfaceInfo) == 28, "SurfaceInfo is seven 32-bit fields");

enum SurfaceFlags : uint32_t { kSurfaceHeap = 1, kSurfaceDib = 0x1002, kSurfaceFlag24 = 1u << 24 };

class HeapPixels;
class DibPixels;

class Surface {
public:
    Surface() = default;
    Surface(const Surface&) = delete;
    Surface& operator=(const Surface&) = delete;
    virtual ~Surface() = default;

    // Gives the surface pixels of width × height: 20 when no device registered it, 2 for a
    // width or height below 1, 4 when the size cannot be held. The base version only records
    // the size.
    virtual int Create(int32_t width, int32_t height);
    // Frees the pixels and clears the SurfaceInfo; the surface can be given pixels again.
    virtual int Release();
    // The pixel pointer (row 0 first, `pitch` pixels per row); null with 26 in the last
    // status when there are no pixels.
    virtual void* Lock();
    virtual int Unlock() { return kStatusOk; }
    virtual platform::DeviceContext GetDC() { return nullptr; }
    virtual int ReleaseDC() { return kStatusOk; }
    virtual int32_t GetByteSize() const;
    virtual int GetColorBits() const;
    virtual void ClearFlag24() { info.flags &= ~kSurfaceFlag24; }

    // Counts every hand-out of the pixels (Lock, a DC, new or freed pixels): while it stands
    // still, nothing can have been drawn since it was read.
    uint32_t DrawCount() const { return drawCount_; }

    const SurfaceInfo& GetInfo() const { return info; }
    int32_t Width() const { return info.width; }
    int32_t Height() const { return info.height; }
    int32_t Pitch() const { return info.pitch; }

    int32_t id = -1;  // the owning device's id once registered
    DisplayDevice* owner = nullptr;
    SurfaceInfo info = {};

protected:
    void Touch() { ++drawCount_; }
    // Pixel pointer of the store; overridden by the concrete classes.
    virtual void* Bits() { return nullptr; }
    virtual void FreeStore() {}
    virtual int BytesPerElement() const { return 4; }

    // Create for the two stores: checks, allocates and records the SurfaceInfo.
    int CreateOnHeap(HeapPixels* store, uint32_t type, int32_t width, int32_t height);
    int CreateOnDib(DibPixels* store, uint32_t type, int32_t width, int32_t height);

private:
    uint32_t drawCount_ = 0;
};

// The locked, clipped area of one operation: w × h pixels from each top-left pointer.
template <typename Pixel>
struct PixelAreaOf {
    Pixel* dest;
    const Pixel* source;
    const Pixel* mask;
    int32_t width;
    int32_t height;
    int32_t destPitch;
    int32_t sourcePitch;
    int32_t maskPitch;
    int32_t column;  // destination column of the first pixel
    int32_t row;     // destination row of the first pixel (set by the blit areas)
};

// The drawing surface: every pixel operation acts on the surface it is called on.
class PixelSurface : public Surface {
public:
    // The DIB store's memory DC that the display device presents from; null for heap surfaces.
    virtual platform::DeviceContext GetBlitDC() { return nullptr; }
    virtual int ReleaseBlitDC() { return kStatusOk; }

    // Fills and filters on a rectangle of this surface (null: the whole surface).
    virtual int Fill(uint32_t colour, const Rect* rect) = 0;
    // One-pixel outline; 28 when the rectangle has no rows.
    virtual int FrameRect(uint32_t colour, const Rect* rect) = 0;
    virtual int AddColor(uint32_t colour, const Rect* rect) = 0;
    virtual int SubColor(uint32_t colour, const Rect* rect) = 0;
    virtual int ScreenColor(uint32_t colour, const Rect* rect) = 0;
    virtual int MultiplyColor(uint32_t colour, const Rect* rect) = 0;
    virtual int GreyAverage(const Rect* rect) = 0;
    virtual int GreyWeighted(const Rect* rect) = 0;
    // Averages n × n cells whose corners lie on the grid through (gridX, gridY), sampling every
    // step-th pixel; 2 when n or the step is below 1.
    virtual int Mosaic(int32_t blockSize, const Rect* rect, int32_t step, int32_t gridX, int32_t gridY) = 0;
    // Box blur of the source into this surface; 2 when the radius or step is below 1, 3 without
    // a source.
    virtual int Blur(int32_t radius, Surface* source, const Rect* rect, int32_t step) = 0;
    virtual int Sepia(const Rect*) { return kStatusOk; }
    // Draws this surface rotated by the angle (radians) about its centre into the destination.
    virtual int Rotate(Surface*, float, int32_t) { return kStatusOk; }

    // Blits: destination position, source, source rectangle (null: the whole source).
    virtual int Blit(int32_t x, int32_t y, Surface* source, const Rect* sourceRect) = 0;
    virtual int BlitKey(int32_t x, int32_t y, Surface* source, const Rect* sourceRect, uint32_t key) = 0;
    virtual int BlitKeyAlternate(int32_t x, int32_t y, Surface* source, const Rect* sourceRect, uint32_t key) = 0;
    virtual int BlitKeyLevel(int32_t x, int32_t y, Surface* source, const Rect* sourceRect, uint32_t key,
                             uint32_t levels) = 0;
    virtual int BlitAlternate(int32_t x, int32_t y, Surface* source, const Rect* sourceRect) = 0;
    // DissolveStep for every step from first to end − 1; 2 when end < first.
    virtual int DissolveSteps(int32_t x, int32_t y, Surface* source, const Rect* sourceRect, int32_t first,
                              int32_t end) {
        if (end < first) return kStatusBadArgument;
        for (int32_t step = first; step < end; ++step) DissolveStep(x, y, source, sourceRect, step);
        return kStatusOk;
    }
    // One of 16 interleaved subsets (4 × 4 cells); 2 for a step outside 0 to 15.
    virtual int DissolveStep(int32_t x, int32_t y, Surface* source, const Rect* sourceRect, int32_t step) = 0;
    virtual int AddImage(int32_t x, int32_t y, Surface* source, const Rect* sourceRect) = 0;
    virtual int SubImage(int32_t x, int32_t y, Surface* source, const Rect* sourceRect) = 0;
    virtual int MultiplyImage(int32_t x, int32_t y, Surface* source, const Rect* sourceRect) = 0;
    virtual int BlendLevel(int32_t x, int32_t y, Surface* source, const Rect* sourceRect, int32_t level) = 0;
    virtual int BlendColorLevel(int32_t x, int32_t y, Surface* source, const Rect* sourceRect, uint32_t levels) = 0;
    virtual int BlendHalf(int32_t x, int32_t y, Surface* source, const Rect* sourceRect) = 0;

    // Mask blends: the mask pixel at (maskX + i, maskY + j) weights each channel.
    virtual int BlitMask(int32_t x, int32_t y, Surface* source, const Rect* sourceRect, Surface* mask,
                         int32_t maskX, int32_t maskY) = 0;
    virtual int BlitMaskAlpha(int32_t x, int32_t y, Surface* source, const Rect* sourceRect, Surface* mask,
                              int32_t maskX, int32_t maskY, float opacity) = 0;
    virtual int BlitMaskMultiply(int32_t x, int32_t y, Surface* source, const Rect* sourceRect, Surface* mask,
                                 int32_t maskX, int32_t maskY) = 0;
    virtual int BlitMaskOverMultiply(int32_t x, int32_t y, Surface* source, const Rect* sourceRect, Surface* mask,
                                     int32_t maskX, int32_t maskY) = 0;
    // Copies the source pixels whose mask blue channel equals the value.
    virtual int RuleCopy(int32_t x, int32_t y, Surface* source, const Rect* sourceRect, Surface* mask, int32_t maskX,
                         int32_t maskY, int32_t value) = 0;
    virtual int ColorDodge(int32_t, int32_t, Surface*, const Rect*) { return kStatusOk; }
    virtual int ColorDodgeKey(int32_t, int32_t, Surface*, const Rect*, uint32_t) { return kStatusOk; }
    // Dodges the area of the rectangle's size at (x, y) with a constant colour.
    virtual int ColorDodgeColor(int32_t, int32_t, uint32_t, const Rect*) { return kStatusOk; }
    virtual int ColorDodgeMask(int32_t, int32_t, Surface*, const Rect*, Surface*, int32_t, int32_t) {
        return kStatusOk;
    }
    virtual int OverlayGreyMask(int32_t, int32_t, Surface*, const Rect*, Surface*, int32_t, int32_t) {
        return kStatusOk;
    }

    // Clipping shared by the operations. ClampRect keeps all four sides inside the surface.
    void ClampRect(Rect* rect) const;
    void ResolveRect(Rect* out, const Rect* rect) const;
    void SourceRect(Rect* out, const Rect* rect, const Surface* source) const;
    // Clips a blit of the source rectangle to (x, y) against this surface and the source.
    void ClipBlit(int32_t* x, int32_t* y, const Surface* source, Rect* rect) const;
    // As ClipBlit, then against the mask, keeping the three positions in step.
    void ClipBlitMask(int32_t* x, int32_t* y, const Surface* source, Rect* rect, const Surface* mask, int32_t* maskX,
                      int32_t* maskY) const;

protected:
    // Resolve, clip and lock, for either pixel size. Returns -1 with the area ready to draw (the
    // caller then calls EndArea), else the status to return (everything is unlocked by then).
    template <typename Pixel>
    int BeginArea(const Rect* rect, PixelAreaOf<Pixel>* area);
    template <typename Pixel>
    int BeginBlitArea(int32_t x, int32_t y, Surface* source, const Rect* sourceRect, PixelAreaOf<Pixel>* area);
    template <typename Pixel>
    int BeginMaskArea(int32_t x, int32_t y, Surface* source, const Rect* sourceRect, Surface* mask, int32_t maskX,
                      int32_t maskY, PixelAreaOf<Pixel>* area);
    int EndArea(Surface* source, Surface* mask);
    // The blur of both pixel sizes (SurfaceBlur.h); Channels reads and packs one pixel.
    template <typename Channels>
    int BoxBlur(int32_t radius, Surface* source, const Rect* rect, int32_t step);
};

// 0x00BBGGRR (a Windows colour value) to the surface order 0x00RRGGBB.
inline uint32_t ColourToPixel(uint32_t colour) {
    return ((colour & 0xFF) << 16) | (colour & 0xFF00) | ((colour >> 16) & 0xFF);
}

using PixelArea = PixelAreaOf<uint32_t>;

// The 32-bit operations; their bodies are split by family over Surface32Fill.cpp,
// Surface32Blit.cpp and Surface32Mask.cpp.
class Surface32 : public PixelSurface {
public:
    int GetColorBits() const override { return 24; }

    int Fill(uint32_t colour, const Rect* rect) override;
    int FrameRect(uint32_t colour, const Rect* rect) override;
    int AddColor(uint32_t colour, const Rect* rect) override;
    int SubColor(uint32_t colour, const Rect* rect) override;
    int ScreenColor(uint32_t colour, const Rect* rect) override;
    int MultiplyColor(uint32_t colour, const Rect* rect) override;
    int GreyAverage(const Rect* rect) override;
    int GreyWeighted(const Rect* rect) override;
    int Mosaic(int32_t blockSize, const Rect* rect, int32_t step, int32_t gridX, int32_t gridY) override;
    int Blur(int32_t radius, Surface* source, const Rect* rect, int32_t step) override;
    int Sepia(const Rect* rect) override;
    int Rotate(Surface* destination, float angle, int32_t ignored) override;
    // Rotate that reports each band of destination rows once it is drawn (bottom exclusive), so
    // that a caller can go on with those rows while they are still in the cache.
    using RowsDrawn = void (*)(void* context, int32_t top, int32_t bottom);
    int RotateInBands(Surface* destination, float angle, RowsDrawn drawn, void* context);
    // BlendLevel on the destination rows top to bottom (exclusive) of the area only.
    int BlendLevelRows(int32_t x, int32_t y, Surface* source, const Rect* sourceRect, int32_t level, int32_t top,
                       int32_t bottom);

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
    int BlitMaskAlpha(int32_t x, int32_t y, Surface* source, const Rect* sourceRect, Surface* mask, int32_t maskX,
                      int32_t maskY, float opacity) override;
    int BlitMaskMultiply(int32_t x, int32_t y, Surface* source, const Rect* sourceRect, Surface* mask,
                         int32_t maskX, int32_t maskY) override;
    int BlitMaskOverMultiply(int32_t x, int32_t y, Surface* source, const Rect* sourceRect, Surface* mask,
                             int32_t maskX, int32_t maskY) override;
    int RuleCopy(int32_t x, int32_t y, Surface* source, const Rect* sourceRect, Surface* mask, int32_t maskX,
                 int32_t maskY, int32_t value) override;
    int ColorDodge(int32_t x, int32_t y, Surface* source, const Rect* sourceRect) override;
    int ColorDodgeKey(int32_t x, int32_t y, Surface* source, const Rect* sourceRect, uint32_t key) override;
    int ColorDodgeColor(int32_t x, int32_t y, uint32_t colour, const Rect* rect) override;
    int ColorDodgeMask(int32_t x, int32_t y, Surface* source, const Rect* sourceRect, Surface* mask, int32_t maskX,
                       int32_t maskY) override;
    int OverlayGreyMask(int32_t x, int32_t y, Surface* source, const Rect* sourceRect, Surface* mask, int32_t maskX,
                        int32_t maskY) override;

};

class HeapPixels {
public:
    HeapPixels() = default;
    HeapPixels(const HeapPixels&) = delete;
    HeapPixels& operator=(const HeapPixels&) = delete;
    virtual int Allocate(uint32_t type, int32_t width, int32_t height);
    virtual void Free();
    virtual void* GetBits() { return buffer_; }
    virtual ~HeapPixels() { Free(); }

private:
    uint8_t* buffer_ = nullptr;
};

class DibPixels {
public:
    DibPixels() = default;
    DibPixels(const DibPixels&) = delete;
    DibPixels& operator=(const DibPixels&) = delete;
    virtual int Create(platform::DeviceContext reference, uint32_t type, int32_t rowWidth, int32_t height);
    virtual int Free();
    virtual void* GetBits() { return bits_; }
    virtual platform::DeviceContext GetDC() { return dc_; }
    virtual ~DibPixels() { Free(); }

private:
    platform::DeviceContext dc_ = nullptr;
    platform::BitmapHandle bitmap_ = nullptr;
    platform::BitmapHandle previous_ = nullptr;
    void* bits_ = nullptr;
};

// Surfaces without drawing operations.
class PlainSurface32Heap : public Surface, public HeapPixels {
public:
    int Create(int32_t width, int32_t height) override { return CreateOnHeap(this, kSurfaceType32, width, height); }

protected:
    void* Bits() override { return HeapPixels::GetBits(); }
    void FreeStore() override { HeapPixels::Free(); }
};

class PlainSurface32Dib : public Surface, public DibPixels {
public:
    using DibPixels::Create;  // the store's own Create stays callable beside the surface's
    int Create(int32_t width, int32_t height) override { return CreateOnDib(this, kSurfaceType32, width, height); }
    platform::DeviceContext GetDC() override {
        Touch();
        return DibPixels::GetDC();
    }

protected:
    void* Bits() override { return DibPixels::GetBits(); }
    void FreeStore() override { DibPixels::Free(); }
};

class Surface32Heap : public Surface32, public HeapPixels {
public:
    int Create(int32_t width, int32_t height) override { return CreateOnHeap(this, kSurfaceType32, width, height); }

protected:
    void* Bits() override { return HeapPixels::GetBits(); }
    void FreeStore() override { HeapPixels::Free(); }
};

class Surface32Dib : public Surface32, public DibPixels {
public:
    using DibPixels::Create;  // the store's own Create stays callable beside the surface's
    int Create(int32_t width, int32_t height) override { return CreateOnDib(this, kSurfaceType32, width, height); }
    platform::DeviceContext GetDC() override {
        Touch();
        return DibPixels::GetDC();
    }
    platform::DeviceContext GetBlitDC() override { return DibPixels::GetDC(); }

protected:
    void* Bits() override { return DibPixels::GetBits(); }
    void FreeStore() override { DibPixels::Free(); }
};
