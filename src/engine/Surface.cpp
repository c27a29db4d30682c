#include "engine/Surface.h"

#include <cstddef>
#include <cstring>
#include <new>

#include "engine/DisplayDevice.h"

namespace {

// Byte counts are handed out as int32 (GetByteSize), so no store may be larger.
constexpr int64_t kLargestStore = INT32_MAX;

bool SizeFits(int64_t pitch, int64_t height, int bytesPerPixel) {
    return pitch * height * bytesPerPixel <= kLargestStore;
}

}  // namespace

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

int Surface::CreateOnHeap(HeapPixels* store, uint32_t type, int32_t width, int32_t height) {
    if (id == -1) return kStatusNotSetUp;
    if (width < 1 || height < 1) return kStatusBadArgument;
    if (!SizeFits(width, height, BytesPerPixel(type))) return kStatusNoMemory;
    int status = store->Allocate(type, width, height);
    if (status != kStatusOk) return status;
    info.width = width;
    info.reserved = 0;
    info.height = height;
    info.flags = kSurfaceHeap;
    info.type = type;
    info.pitch = width;
    return kStatusOk;
}

int Surface::CreateOnDib(DibPixels* store, uint32_t type, int32_t width, int32_t height) {
    if (id == -1) return kStatusNotSetUp;
    if (width < 1 || height < 1) return kStatusBadArgument;
    // DIB rows are kept to a multiple of 8 pixels.
    int64_t pitch = (static_cast<int64_t>(width) + 7) & ~int64_t{7};
    if (!SizeFits(pitch, height, BytesPerPixel(type))) return kStatusNoMemory;
    platform::WindowHandle window = owner != nullptr ? owner->GetDesc()->window : nullptr;
    platform::DeviceContext windowDC = platform::GetDC(window);
    if (windowDC == nullptr) return kStatusNoWindowDC;
    int status = store->Create(windowDC, type, static_cast<int32_t>(pitch), height);
    platform::ReleaseDC(window, windowDC);
    if (status != kStatusOk) return status;
    info.width = width;
    info.reserved = 0;
    info.height = height;
    info.flags = kSurfaceDib;
    info.type = type;
    info.pitch = static_cast<int32_t>(pitch);
    return kStatusOk;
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
    if (bytes == 0) {
        Free();
        return kStatusNoMemory;
    }
    bitmap_ = platform::CreateDIBSection(reference, rowWidth, -height, bytes * 8, &bits_);
    if (bitmap_ == nullptr) {
        Free();
        return kStatusNoBitmap;
    }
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

// ---- clipping ----

void PixelSurface::ClampRect(Rect* rect) const {
    // All four sides, so that a rectangle lying wholly outside keeps no row or column inside.
    auto clamp = [](int32_t v, int32_t limit) { return v < 0 ? 0 : (v > limit ? limit : v); };
    rect->left = clamp(rect->left, info.width);
    rect->right = clamp(rect->right, info.width);
    rect->top = clamp(rect->top, info.height);
    rect->bottom = clamp(rect->bottom, info.height);
}

void PixelSurface::ResolveRect(Rect* out, const Rect* rect) const {
    if (rect == nullptr) {
        *out = {0, 0, info.width, info.height};
        return;
    }
    *out = *rect;
    ClampRect(out);
}

void PixelSurface::SourceRect(Rect* out, const Rect* rect, const Surface* source) const {
    if (rect == nullptr) {
        *out = {0, 0, source->Width(), source->Height()};
        return;
    }
    *out = *rect;
}

void PixelSurface::ClipBlit(int32_t* x, int32_t* y, const Surface* source, Rect* r) const {
    if (*y < 0) {
        r->top -= *y;
        *y = 0;
    }
    if (r->bottom - r->top + *y > info.height) r->bottom = info.height - *y + r->top;
    if (*x < 0) {
        r->left -= *x;
        *x = 0;
    }
    if (r->right - r->left + *x > info.width) r->right = info.width - *x + r->left;
    if (r->top < 0) {
        *y -= r->top;
        r->top = 0;
    }
    if (r->bottom > source->Height()) r->bottom = source->Height();
    if (r->left < 0) {
        *x -= r->left;
        r->left = 0;
    }
    if (r->right > source->Width()) r->right = source->Width();
}

void PixelSurface::ClipBlitMask(int32_t* x, int32_t* y, const Surface* source, Rect* r, const Surface* mask,
                                int32_t* maskX, int32_t* maskY) const {
    if (*y < 0) {
        r->top -= *y;
        *maskY -= *y;
        *y = 0;
    }
    if (r->bottom - r->top + *y > info.height) r->bottom = info.height - *y + r->top;
    if (*x < 0) {
        r->left -= *x;
        *maskX -= *x;
        *x = 0;
    }
    if (r->right - r->left + *x > info.width) r->right = info.width - *x + r->left;
    if (r->top < 0) {
        *y -= r->top;
        *maskY -= r->top;
        r->top = 0;
    }
    if (r->bottom > source->Height()) r->bottom = source->Height();
    if (r->left < 0) {
        *x -= r->left;
        *maskX -= r->left;
        r->left = 0;
    }
    if (r->right > source->Width()) r->right = source->Width();
    if (*maskY < 0) {
        r->top -= *maskY;
        *y -= *maskY;
        *maskY = 0;
    }
    if (r->bottom - r->top + *maskY > mask->Height()) r->bottom = mask->Height() - *maskY + r->top;
    if (*maskX < 0) {
        r->left -= *maskX;
        *x -= *maskX;
        *maskX = 0;
    }
    if (r->right - r->left + *maskX > mask->Width()) r->right = mask->Width() - *maskX + r->left;
}

// ---- shared prologue of the 32-bit operations ----

int Surface32::BeginArea(const Rect* rect, PixelArea* area) {
    Rect r;
    ResolveRect(&r, rect);
    int32_t w = r.right - r.left;
    int32_t h = r.bottom - r.top;
    if (w < 0 && h < 0) return kStatusClippedAway;
    auto* pixels = static_cast<uint32_t*>(Lock());
    if (pixels == nullptr) return info.lastStatus;
    *area = {};
    area->width = w > 0 && h > 0 ? w : 0;
    area->height = w > 0 && h > 0 ? h : 0;
    area->destPitch = info.pitch;
    area->dest = pixels + (area->width > 0 ? static_cast<ptrdiff_t>(r.top) * info.pitch + r.left : 0);
    return -1;
}

int Surface32::BeginBlitArea(int32_t x, int32_t y, Surface* source, const Rect* sourceRect, PixelArea* area) {
    if (source == nullptr) return kStatusNullPointer;
    Rect r;
    SourceRect(&r, sourceRect, source);
    ClipBlit(&x, &y, source, &r);
    int32_t w = r.right - r.left;
    int32_t h = r.bottom - r.top;
    if (w < 0 && h < 0) return kStatusClippedAway;
    auto* pixels = static_cast<uint32_t*>(Lock());
    if (pixels == nullptr) return info.lastStatus;
    auto* from = static_cast<const uint32_t*>(source->Lock());
    if (from == nullptr) {
        Unlock();
        return source->info.lastStatus;
    }
    bool draws = w > 0 && h > 0;
    *area = {};
    area->width = draws ? w : 0;
    area->height = draws ? h : 0;
    area->destPitch = info.pitch;
    area->sourcePitch = source->Pitch();
    area->column = x;
    area->dest = pixels + (draws ? static_cast<ptrdiff_t>(y) * info.pitch + x : 0);
    area->source = from + (draws ? static_cast<ptrdiff_t>(r.top) * source->Pitch() + r.left : 0);
    return -1;
}

int Surface32::BeginMaskArea(int32_t x, int32_t y, Surface* source, const Rect* sourceRect, Surface* mask,
                             int32_t maskX, int32_t maskY, PixelArea* area) {
    if (source == nullptr || mask == nullptr) return kStatusNullPointer;
    Rect r;
    SourceRect(&r, sourceRect, source);
    ClipBlitMask(&x, &y, source, &r, mask, &maskX, &maskY);
    int32_t w = r.right - r.left;
    int32_t h = r.bottom - r.top;
    if (w < 0 && h < 0) return kStatusClippedAway;
    auto* pixels = static_cast<uint32_t*>(Lock());
    if (pixels == nullptr) return info.lastStatus;
    auto* from = static_cast<const uint32_t*>(source->Lock());
    if (from == nullptr) {
        Unlock();
        return source->info.lastStatus;
    }
    auto* weights = static_cast<const uint32_t*>(mask->Lock());
    if (weights == nullptr) {
        source->Unlock();
        Unlock();
        return mask->info.lastStatus;
    }
    bool draws = w > 0 && h > 0;
    *area = {};
    area->width = draws ? w : 0;
    area->height = draws ? h : 0;
    area->destPitch = info.pitch;
    area->sourcePitch = source->Pitch();
    area->maskPitch = mask->Pitch();
    area->column = x;
    area->dest = pixels + (draws ? static_cast<ptrdiff_t>(y) * info.pitch + x : 0);
    area->source = from + (draws ? static_cast<ptrdiff_t>(r.top) * source->Pitch() + r.left : 0);
    area->mask = weights + (draws ? static_cast<ptrdiff_t>(maskY) * mask->Pitch() + maskX : 0);
    return -1;
}

int Surface32::EndArea(Surface* source, Surface* mask) {
    if (source != nullptr) source->Unlock();
    if (mask != nullptr) mask->Unlock();
    return Unlock();
}
