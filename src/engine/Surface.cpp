#include "engine/Surface.h"

#include <cstring>
#include <new>

#include "engine/DisplayDevice.h"

int BytesPerPixel(uint32_t type) {
    switch (type) {
        case kSurfaceType8: return 1;
        case kSurfaceType15:
        case kSurfaceType16: return 2;
        case kSurfaceType24: return 3;
        case kSurfaceType32:
        case kSurfaceType32Alt: return 4;
        default: return 0;
    }
}

int Surface::Create(int32_t width, int32_t height) {
    if (id == -1) return kStatusNotSetUp;
    info.width = width;
    info.reserved = 0;
    info.height = height;
    return kStatusOk;
}

int Surface::Release() {
    FreeStore();
    info = {};
    return kStatusOk;
}

void* Surface::Lock() {
    void* bits = Bits();
    if (bits == nullptr) info.lastStatus = kStatusLockFailed;
    return bits;
}

int32_t Surface::GetByteSize() const { return info.pitch * info.height * BytesPerElement(); }

int Surface::GetColorBits() const { return 24; }

void PixelSurface::ClampRect(Rect* rect) const {
    if (rect->left < 0) rect->left = 0;
    if (rect->top < 0) rect->top = 0;
    if (rect->right > info.width) rect->right = info.width;
    if (rect->bottom > info.height) rect->bottom = info.height;
}

void PixelSurface::ResolveRect(Rect* out, const Rect* rect) const {
    if (rect == nullptr) {
        *out = {0, 0, info.width, info.height};
        return;
    }
    *out = *rect;
    ClampRect(out);
}

int Surface32::Fill(uint32_t colour, const Rect* rect) {
    Rect r;
    ResolveRect(&r, rect);
    int32_t w = r.right - r.left;
    int32_t h = r.bottom - r.top;
    if (w < 0 && h < 0) return kStatusClippedAway;
    auto* pixels = static_cast<uint32_t*>(Lock());
    if (pixels == nullptr) return info.lastStatus;
    uint32_t value = ColourToPixel(colour);
    for (int32_t y = 0; y < h; ++y) {
        uint32_t* row = pixels + static_cast<size_t>(r.top + y) * info.pitch + r.left;
        for (int32_t x = 0; x < w; ++x) row[x] = value;
    }
    return Unlock();
}

int HeapPixels::Allocate(uint32_t type, int32_t width, int32_t height) {
    int bytes = BytesPerPixel(type);
    if (bytes == 0 || width < 1 || height < 1) return kStatusNoMemory;
    Free();
    size_t size = static_cast<size_t>(width) * static_cast<size_t>(height) * static_cast<size_t>(bytes);
    buffer_ = new (std::nothrow) uint8_t[size]();
    return buffer_ == nullptr ? kStatusNoMemory : kStatusOk;
}

void HeapPixels::Free() {
    delete[] buffer_;
    buffer_ = nullptr;
}

int DibPixels::Create(platform::DeviceContext reference, uint32_t type, int32_t rowWidth, int32_t height) {
    Free();
    dc_ = platform::CreateCompatibleDC(reference);
    if (dc_ == nullptr) return kStatusNoDC;
    int bytes = BytesPerPixel(type);
    if (bytes == 0) return kStatusNoMemory;
    bitmap_ = platform::CreateDIBSection(reference, rowWidth, -height, bytes * 8, &bits_);
    if (bitmap_ == nullptr) return kStatusNoBitmap;
    previous_ = platform::SelectObject(dc_, bitmap_);
    return kStatusOk;
}

int DibPixels::Free() {
    if (dc_ != nullptr) {
        platform::SelectObject(dc_, previous_);
        platform::DeleteDC(dc_);
    }
    if (bitmap_ != nullptr) platform::DeleteObject(bitmap_);
    dc_ = nullptr;
    bitmap_ = nullptr;
    previous_ = nullptr;
    bits_ = nullptr;
    return kStatusOk;
}

int Surface32Heap::Create(int32_t width, int32_t height) {
    if (id == -1) return kStatusNotSetUp;
    int status = HeapPixels::Allocate(kSurfaceType32, width, height);
    if (status != kStatusOk) return status;
    info.width = width;
    info.reserved = 0;
    info.height = height;
    info.flags = kSurfaceHeap;
    info.type = kSurfaceType32;
    info.pitch = width;
    return kStatusOk;
}

int Surface32Dib::Create(int32_t width, int32_t height) {
    if (id == -1) return kStatusNotSetUp;
    if (width < 1 || height < 1) return kStatusNoBitmap;
    platform::WindowHandle window = owner != nullptr ? owner->GetDesc()->window : nullptr;
    platform::DeviceContext windowDC = platform::GetDC(window);
    if (windowDC == nullptr) return kStatusNoWindowDC;
    int32_t pitch = (width + 7) & ~7;
    int status = DibPixels::Create(windowDC, kSurfaceType32, pitch, height);
    platform::ReleaseDC(window, windowDC);
    if (status != kStatusOk) return status;
    info.width = width;
    info.reserved = 0;
    info.height = height;
    info.flags = kSurfaceDib;
    info.type = kSurfaceType32;
    info.pitch = pitch;
    return kStatusOk;
}
