// Pixel surfaces: the base surface (identity, owner, SurfaceInfo, lock and DC access), the
// drawing class with its pixel operations, and the two pixel stores (heap buffer, DIB section).
// Surfaces are created and destroyed only through their DisplayDevice.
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

enum SurfaceFlags : uint32_t { kSurfaceHeap = 1, kSurfaceDib = 0x1002, kSurfaceFlag24 = 1u << 24 };

class Surface {
public:
    Surface() = default;
    Surface(const Surface&) = delete;
    Surface& operator=(const Surface&) = delete;
    virtual ~Surface() = default;

    // Gives the surface pixels of width × height. The base version only records the size.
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

    const SurfaceInfo& GetInfo() const { return info; }
    int32_t Width() const { return info.width; }
    int32_t Height() const { return info.height; }
    int32_t Pitch() const { return info.pitch; }

    int32_t id = -1;  // the owning device's id once registered
    DisplayDevice* owner = nullptr;
    SurfaceInfo info = {};

protected:
    // Pixel pointer of the store; overridden by the concrete classes.
    virtual void* Bits() { return nullptr; }
    virtual void FreeStore() {}
    virtual int BytesPerElement() const { return 4; }
};

// The drawing surface: every pixel operation acts on the surface it is called on.
class PixelSurface : public Surface {
public:
    // The DIB store's memory DC that the display device presents from; null for heap surfaces.
    virtual platform::DeviceContext GetBlitDC() { return nullptr; }
    virtual int ReleaseBlitDC() { return kStatusOk; }

    // Fills the rectangle (null: the whole surface) with a 0x00BBGGRR colour.
    virtual int Fill(uint32_t colour, const Rect* rect) = 0;

    // Clipping shared by the operations.
    void ClampRect(Rect* rect) const;
    void ResolveRect(Rect* out, const Rect* rect) const;
};

// 0x00BBGGRR (a Windows colour value) to the surface order 0x00RRGGBB.
inline uint32_t ColourToPixel(uint32_t colour) {
    return ((colour & 0xFF) << 16) | (colour & 0xFF00) | ((colour >> 16) & 0xFF);
}

class Surface32 : public PixelSurface {
public:
    int Fill(uint32_t colour, const Rect* rect) override;
    int GetColorBits() const override { return 24; }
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

class Surface32Heap : public Surface32, public HeapPixels {
public:
    int Create(int32_t width, int32_t height) override;

protected:
    void* Bits() override { return HeapPixels::GetBits(); }
    void FreeStore() override { HeapPixels::Free(); }
};

class Surface32Dib : public Surface32, public DibPixels {
public:
    int Create(int32_t width, int32_t height) override;
    platform::DeviceContext GetDC() override { return DibPixels::GetDC(); }
    platform::DeviceContext GetBlitDC() override { return DibPixels::GetDC(); }

protected:
    void* Bits() override { return DibPixels::GetBits(); }
    void FreeStore() override { DibPixels::Free(); }
};
