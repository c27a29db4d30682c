#include "engine/Surface.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>

#include "engine/DisplayDevice.h"

namespace {

// Byte counts are handed out as int32 (GetByteSize), so no store may be larger.
constexpr int64_t kLargestStore = INT32_MAX;

// A type without a known pixel size counts 0 bytes and passes this test; the stores turn it down
// themselves when they allocate.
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

// Pitch and type are left as they are, because no pixels are allocated here. The stores' overrides
// go through CreateOnHeap or CreateOnDib instead.
int Surface::Create(int32_t width, int32_t height) {
    if (id == -1) return kStatusNotSetUp;
    info.width = width;
    info.reserved = 0;
    info.height = height;
    return kStatusOk;
}

int Surface::Release() {
    Touch();
    FreeStore();
    info = {};
    return kStatusOk;
}

void* Surface::Lock() {
    Touch();
    void* bits = Bits();
    if (bits == nullptr) info.lastStatus = kStatusLockFailed;
    return bits;
}

// Counts whole rows including padding, with the element size from BytesPerElement and not from
// info.type. A 32-bit DIB surface 13 wide and 10 high has pitch 16, giving 16 * 10 * 4 = 640
// bytes.
int32_t Surface::GetByteSize() const { return info.pitch * info.height * BytesPerElement(); }

int Surface::GetColorBits() const { return 24; }

int Surface::CreateOnHeap(HeapPixels* store, uint32_t type, int32_t width, int32_t height) {
    Touch();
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
    Touch();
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
    // These checks come before Free, so a refused request leaves the current buffer in place.
    if (bytes == 0 || width < 1 || height < 1) return kStatusNoMemory;
    Free();
    // Each factor is widened first, so the product is formed in size_t and not in 32-bit int.
    size_t size = static_cast<size_t>(width) * static_cast<size_t>(height) * static_cast<size_t>(bytes);
    // calloc leaves fresh pages untouched: a picture's rows stay out of memory until drawn.
    buffer_ = static_cast<uint8_t*>(std::calloc(size, 1));
    return buffer_ == nullptr ? kStatusNoMemory : kStatusOk;
}

void HeapPixels::Free() {
    std::free(buffer_);
    buffer_ = nullptr;
}

// Unlike the heap store, this one drops its old DC and bitmap before anything can fail. The error
// paths after the DC exists call Free, so no half-built store remains.
int DibPixels::Create(platform::DeviceContext reference, uint32_t type, int32_t rowWidth, int32_t height) {
    Free();
    dc_ = platform::CreateCompatibleDC(reference);
    if (dc_ == nullptr) return kStatusNoDC;
    int bytes = BytesPerPixel(type);
    if (bytes == 0) {
        Free();
        return kStatusNoMemory;
    }
    // The negative height asks for a top-down bitmap, so bits_ points at row 0 as Lock promises. A
    // row width that is a multiple of 8 pixels also fills whole 4-byte units at any of the pixel
    // sizes (8 * 3 = 24 bytes), so GDI adds no row padding and the pitch in pixels stays exact.
    bitmap_ = platform::CreateDIBSection(reference, rowWidth, -height, bytes * 8, &bits_);
    if (bitmap_ == nullptr) {
        Free();
        return kStatusNoBitmap;
    }
    // The DC's initial bitmap is kept because Free has to select it back in.
    previous_ = platform::SelectObject(dc_, bitmap_);
    return kStatusOk;
}

// The order matters: GDI does not delete a bitmap that is selected into a DC, so the earlier one
// goes back in and the DC is deleted before the bitmap. Clearing the handles makes a repeated
// call, such as the one from the destructor, do nothing.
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
    // On a surface 640 wide, left 700 and right 800 both become 640, which leaves width 0.
    // Clamping keeps the order of the sides, so a negative width afterwards means that the
    // caller's rectangle was reversed.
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

// A given rectangle is copied unclamped on purpose. The clipping needs to see a negative left or
// top, because it must move the destination by the same amount.
void PixelSurface::SourceRect(Rect* out, const Rect* rect, const Surface* source) const {
    if (rect == nullptr) {
        *out = {0, 0, source->Width(), source->Height()};
        return;
    }
    *out = *rect;
}

namespace {

// Clipping runs in 64 bits: positions and rectangles come from scenario operands, and a
// wrapped sum would let a far-off blit through to memory outside the surface.
struct Clip {
    // x and y are destination coordinates, left to bottom source coordinates, maskX and maskY mask
    // coordinates. All three positions name the same first pixel, so a step that moves one must
    // move the others equally.
    int64_t x, y, left, top, right, bottom, maskX, maskY;
};

// 3000000000 becomes 2147483647, where a plain cast would wrap to -1294967296.
int32_t Saturate(int64_t v) {
    return static_cast<int32_t>(v < INT32_MIN ? INT32_MIN : (v > INT32_MAX ? INT32_MAX : v));
}

// Writes the clipped values back. An area with rows and columns lies inside the surfaces, so
// its values fit; any other keeps only the signs of its width and height, which decide 29.
void Store(const Clip& c, int32_t* x, int32_t* y, Rect* r, int32_t* maskX, int32_t* maskY) {
    const int64_t w = c.right - c.left, h = c.bottom - c.top;
    *x = Saturate(c.x);
    *y = Saturate(c.y);
    if (maskX != nullptr) *maskX = Saturate(c.maskX);
    if (maskY != nullptr) *maskY = Saturate(c.maskY);
    // Width and height are tested as well as the sides, because callers subtract the sides in 32
    // bits: -2000000000 and 2000000000 both fit, but their difference does not.
    if (c.left == Saturate(c.left) && c.right == Saturate(c.right) && c.top == Saturate(c.top) &&
        c.bottom == Saturate(c.bottom) && w == Saturate(w) && h == Saturate(h)) {
        *r = {static_cast<int32_t>(c.left), static_cast<int32_t>(c.top), static_cast<int32_t>(c.right),
              static_cast<int32_t>(c.bottom)};
        return;
    }
    *r = {0, 0, w < 0 ? -1 : Saturate(w), h < 0 ? -1 : Saturate(h)};
}

// Near edges move all positions together, far edges only pull in right or bottom. With x = -10 and
// a source rectangle from 0 to 50, left and maskX grow by 10 and x becomes 0, leaving 40 columns.
// With x = 70 on a destination 100 wide, right becomes 100 - 70 + 0 = 30. A blit at x = 200 there
// gets right = -100, and that negative width is how callers recognise a miss.
void ClipToDestinationAndSource(Clip& c, int64_t destW, int64_t destH, int64_t sourceW, int64_t sourceH) {
    if (c.y < 0) {
        c.top -= c.y;
        c.maskY -= c.y;
        c.y = 0;
    }
    if (c.bottom - c.top + c.y > destH) c.bottom = destH - c.y + c.top;
    if (c.x < 0) {
        c.left -= c.x;
        c.maskX -= c.x;
        c.x = 0;
    }
    if (c.right - c.left + c.x > destW) c.right = destW - c.x + c.left;
    // Moving top and y by the same amount leaves the destination's last row where it was, so the
    // destination limits applied above still hold. The same goes for left and x below.
    if (c.top < 0) {
        c.y -= c.top;
        c.maskY -= c.top;
        c.top = 0;
    }
    if (c.bottom > sourceH) c.bottom = sourceH;
    if (c.left < 0) {
        c.x -= c.left;
        c.maskX -= c.left;
        c.left = 0;
    }
    if (c.right > sourceW) c.right = sourceW;
}

}  // namespace

// No mask takes part, so its position starts at 0 and is discarded.
void PixelSurface::ClipBlit(int32_t* x, int32_t* y, const Surface* source, Rect* r) const {
    Clip c = {*x, *y, r->left, r->top, r->right, r->bottom, 0, 0};
    ClipToDestinationAndSource(c, info.width, info.height, source->Width(), source->Height());
    Store(c, x, y, r, nullptr, nullptr);
}

void PixelSurface::ClipBlitMask(int32_t* x, int32_t* y, const Surface* source, Rect* r, const Surface* mask,
                                int32_t* maskX, int32_t* maskY) const {
    Clip c = {*x, *y, r->left, r->top, r->right, r->bottom, *maskX, *maskY};
    ClipToDestinationAndSource(c, info.width, info.height, source->Width(), source->Height());
    // This runs after the other limits and only raises top, y, left and x or lowers bottom and
    // right, so those limits are not undone. A maskX of -4 skips four columns in source and
    // destination alike.
    if (c.maskY < 0) {
        c.top -= c.maskY;
        c.y -= c.maskY;
        c.maskY = 0;
    }
    if (c.bottom - c.top + c.maskY > mask->Height()) c.bottom = mask->Height() - c.maskY + c.top;
    if (c.maskX < 0) {
        c.left -= c.maskX;
        c.x -= c.maskX;
        c.maskX = 0;
    }
    if (c.right - c.left + c.maskX > mask->Width()) c.right = mask->Width() - c.maskX + c.left;
    Store(c, x, y, r, maskX, maskY);
}

// ---- shared prologue of the pixel operations, either pixel size ----

template <typename Pixel>
int PixelSurface::BeginArea(const Rect* rect, PixelAreaOf<Pixel>* area) {
    Rect r;
    ResolveRect(&r, rect);
    int32_t w = r.right - r.left;
    int32_t h = r.bottom - r.top;
    if (w < 0 && h < 0) return kStatusClippedAway;
    auto* pixels = static_cast<Pixel*>(Lock());
    if (pixels == nullptr) return info.lastStatus;
    *area = {};
    // Both sizes become 0 if either is not positive, so an area of 10 by 0 is drawn as 0 by 0. It
    // still returns -1 and needs EndArea.
    area->width = w > 0 && h > 0 ? w : 0;
    area->height = w > 0 && h > 0 ? h : 0;
    area->destPitch = info.pitch;
    // An empty area keeps the base pointer, since its corner may lie outside the buffer. The row
    // is widened before multiplying so that the offset is not computed in 32 bits.
    area->dest = pixels + (area->width > 0 ? static_cast<ptrdiff_t>(r.top) * info.pitch + r.left : 0);
    return -1;
}

template <typename Pixel>
int PixelSurface::BeginBlitArea(int32_t x, int32_t y, Surface* source, const Rect* sourceRect,
                                PixelAreaOf<Pixel>* area) {
    if (source == nullptr) return kStatusNullPointer;
    Rect r;
    SourceRect(&r, sourceRect, source);
    // Clipping comes before locking, so the early return below has nothing to unlock. It also
    // rewrites x and y, which from here on are the clipped position.
    ClipBlit(&x, &y, source, &r);
    int32_t w = r.right - r.left;
    int32_t h = r.bottom - r.top;
    if (w < 0 && h < 0) return kStatusClippedAway;
    auto* pixels = static_cast<Pixel*>(Lock());
    if (pixels == nullptr) return info.lastStatus;
    // The source is read as the same Pixel type as the destination, so it must hold pixels of that
    // size; no conversion takes place.
    auto* from = static_cast<const Pixel*>(source->Lock());
    if (from == nullptr) {
        Unlock();
        // The status comes from the surface whose lock failed, here the source and not the
        // destination.
        return source->info.lastStatus;
    }
    bool draws = w > 0 && h > 0;
    *area = {};
    area->width = draws ? w : 0;
    area->height = draws ? h : 0;
    area->destPitch = info.pitch;
    area->sourcePitch = source->Pitch();
    area->column = x;
    area->row = y;
    area->dest = pixels + (draws ? static_cast<ptrdiff_t>(y) * info.pitch + x : 0);
    area->source = from + (draws ? static_cast<ptrdiff_t>(r.top) * source->Pitch() + r.left : 0);
    return -1;
}

template <typename Pixel>
int PixelSurface::BeginMaskArea(int32_t x, int32_t y, Surface* source, const Rect* sourceRect, Surface* mask,
                                int32_t maskX, int32_t maskY, PixelAreaOf<Pixel>* area) {
    if (source == nullptr || mask == nullptr) return kStatusNullPointer;
    Rect r;
    SourceRect(&r, sourceRect, source);
    // maskX and maskY are this method's own copies, and clipping moves them along with x and y.
    // The mask pointer below depends on these moved values.
    ClipBlitMask(&x, &y, source, &r, mask, &maskX, &maskY);
    int32_t w = r.right - r.left;
    int32_t h = r.bottom - r.top;
    if (w < 0 && h < 0) return kStatusClippedAway;
    auto* pixels = static_cast<Pixel*>(Lock());
    if (pixels == nullptr) return info.lastStatus;
    auto* from = static_cast<const Pixel*>(source->Lock());
    if (from == nullptr) {
        Unlock();
        return source->info.lastStatus;
    }
    auto* weights = static_cast<const Pixel*>(mask->Lock());
    // Both earlier locks are undone here, since the caller will not call EndArea after a status
    // other than -1.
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

// Pass exactly the surfaces that the Begin method locked, with null for those not used. Only the
// destination's Unlock result is returned.
int PixelSurface::EndArea(Surface* source, Surface* mask) {
    if (source != nullptr) source->Unlock();
    if (mask != nullptr) mask->Unlock();
    return Unlock();
}

// The template bodies live in this file, so the operations in other files can link only to the
// pixel sizes instantiated here, 32 and 16 bits. Another size needs its own lines.
template int PixelSurface::BeginArea(const Rect*, PixelAreaOf<uint32_t>*);
template int PixelSurface::BeginArea(const Rect*, PixelAreaOf<uint16_t>*);
template int PixelSurface::BeginBlitArea(int32_t, int32_t, Surface*, const Rect*, PixelAreaOf<uint32_t>*);
template int PixelSurface::BeginBlitArea(int32_t, int32_t, Surface*, const Rect*, PixelAreaOf<uint16_t>*);
template int PixelSurface::BeginMaskArea(int32_t, int32_t, Surface*, const Rect*, Surface*, int32_t, int32_t,
                                         PixelAreaOf<uint32_t>*);
template int PixelSurface::BeginMaskArea(int32_t, int32_t, Surface*, const Rect*, Surface*, int32_t, int32_t,
                                         PixelAreaOf<uint16_t>*);
