/*
 * Contexts and bitmaps are plain heap records, and a flag in each context marks it as a window's
 * or a memory one. Pixels travel from CreateDIBSection, through SelectObject into a memory
 * context, to BitBlt, which either copies rows into another selected bitmap or hands them to
 * PresentPixels for a window. A context only borrows its bitmap: SelectObject swaps pointers and
 * frees nothing, so the caller releases bitmaps with DeleteObject. The text setters just store
 * state in the context and return the old value.
 */
#include "platform/Graphics.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

#include "platform/DeviceContextRecord.h"

namespace platform {

// Owns `bits`, which comes from calloc, so DeleteObject must pair std::free for the pixels with
// delete for the record.
struct BitmapRecord {
    uint8_t* bits;
    int width;
    int height;
    int bitsPerPixel;
    int rowBytes;
};

// Plain new throws when memory runs out, which is how the result is never null.
DeviceContext GetDC(WindowHandle window) {
    return new DeviceContextRecord{true, window, nullptr};
}

// The window argument is ignored. A memory context is refused with 0 and stays alive, since
// DeleteDC is its counterpart.
int ReleaseDC(WindowHandle, DeviceContext dc) {
    if (dc == nullptr || !dc->windowDC) return 0;
    ReleaseSelectedFont(dc);
    delete dc;
    return 1;
}

DeviceContext CreateCompatibleDC(DeviceContext) {
    return new (std::nothrow) DeviceContextRecord{false, nullptr, nullptr};
}

bool DeleteDC(DeviceContext dc) {
    if (dc == nullptr || dc->windowDC) return false;
    ReleaseSelectedFont(dc);
    delete dc;
    return true;
}

BitmapHandle CreateDIBSection(DeviceContext, int width, int height, int bitsPerPixel, void** bits) {
    // Cleared before any check, so every failure leaves the caller with a null pointer.
    if (bits) *bits = nullptr;
    if (height < 0) height = -height;
    if (width < 1 || height < 1) return nullptr;
    if (bitsPerPixel != 8 && bitsPerPixel != 16 && bitsPerPixel != 24 && bitsPerPixel != 32) return nullptr;
    // Rounds the row up to whole 32-bit words: width 3 at 24 bits is 72 bits, (72 + 31) / 32 = 3
    // words, 12 bytes. The 64-bit type keeps width times depth from overflowing.
    int64_t rowBytes = ((static_cast<int64_t>(width) * bitsPerPixel + 31) / 32) * 4;
    int64_t total = rowBytes * height;
    if (total > (int64_t{1} << 31)) return nullptr;
    // Zero pages from calloc are only made resident where the bitmap is drawn.
    auto* memory = static_cast<uint8_t*>(std::calloc(static_cast<size_t>(total), 1));
    if (memory == nullptr) return nullptr;
    auto* bitmap = new (std::nothrow) BitmapRecord{memory, width, height, bitsPerPixel, static_cast<int>(rowBytes)};
    if (bitmap == nullptr) {
        std::free(memory);
        return nullptr;
    }
    if (bits) *bits = memory;
    return bitmap;
}

bool DeleteObject(BitmapHandle bitmap) {
    if (bitmap == nullptr) return false;
    std::free(bitmap->bits);
    delete bitmap;
    return true;
}

BitmapHandle SelectObject(DeviceContext dc, BitmapHandle bitmap) {
    if (dc == nullptr || dc->windowDC) return nullptr;
    BitmapHandle previous = dc->selected;
    dc->selected = bitmap;
    return previous;
}

BitmapHandle GetSelectedBitmap(DeviceContext dc) { return (dc == nullptr || dc->windowDC) ? nullptr : dc->selected; }

bool GetBitmapInfo(BitmapHandle bitmap, BitmapInfo* info) {
    if (bitmap == nullptr || info == nullptr) return false;
    *info = {bitmap->bits, bitmap->width, bitmap->height, bitmap->bitsPerPixel, bitmap->rowBytes};
    return true;
}

bool BitBlt(DeviceContext dest, int x, int y, int w, int h, DeviceContext src, int sx, int sy) {
    if (dest == nullptr || src == nullptr || src->windowDC || src->selected == nullptr || w <= 0 || h <= 0) return false;
    const BitmapRecord& from = *src->selected;
    if (dest->windowDC) {
        if (dest->window == nullptr || from.bitsPerPixel != 32 || x != sx || y != sy) return false;
        int right = std::min(x + w, from.width);
        int bottom = std::min(y + h, from.height);
        // Positions are equal on both sides, so one rectangle, given by its edges, serves bitmap
        // and window. The stride is passed in pixels, hence the division by 4.
        PresentPixels(dest->window, reinterpret_cast<const uint32_t*>(from.bits), from.rowBytes / 4, x, y, right,
                      bottom);
        return true;
    }
    if (dest->selected == nullptr || dest->selected->bitsPerPixel != from.bitsPerPixel) return false;
    BitmapRecord& to = *dest->selected;
    // Clip against both bitmaps.
    if (x < 0) { sx -= x; w += x; x = 0; }
    // With y = -3, sy = 0 and h = 10, the copy becomes y = 0, sy = 3, h = 7.
    if (y < 0) { sy -= y; h += y; y = 0; }
    // A negative source start moves the destination right. This only raises x, so the clipping
    // above still holds.
    if (sx < 0) { x -= sx; w += sx; sx = 0; }
    if (sy < 0) { y -= sy; h += sy; sy = 0; }
    w = std::min({w, to.width - x, from.width - sx});
    h = std::min({h, to.height - y, from.height - sy});
    if (w <= 0 || h <= 0) return false;
    int bytesPerPixel = from.bitsPerPixel / 8;
    for (int row = 0; row < h; ++row) {
        // Each side uses its own row stride, as the bitmaps may differ in width. Both contexts may
        // hold the same bitmap, so a row can overlap itself, which memmove allows.
        std::memmove(to.bits + static_cast<size_t>(y + row) * to.rowBytes + static_cast<size_t>(x) * bytesPerPixel,
                     from.bits + static_cast<size_t>(sy + row) * from.rowBytes + static_cast<size_t>(sx) * bytesPerPixel,
                     static_cast<size_t>(w) * bytesPerPixel);
    }
    return true;
}


uint32_t SetTextColor(DeviceContext dc, uint32_t colour) {
    if (dc == nullptr) return kClrInvalid;
    uint32_t previous = dc->textColour;
    // Dropping the top byte keeps a stored colour from ever equalling kClrInvalid.
    dc->textColour = colour & 0x00FFFFFF;
    return previous;
}

uint32_t GetTextColor(DeviceContext dc) { return dc == nullptr ? kClrInvalid : dc->textColour; }

uint32_t SetBkColor(DeviceContext dc, uint32_t colour) {
    if (dc == nullptr) return kClrInvalid;
    uint32_t previous = dc->backgroundColour;
    dc->backgroundColour = colour & 0x00FFFFFF;
    return previous;
}

int SetBkMode(DeviceContext dc, int mode) {
    // Neither mode is 0, so 0 is free to signal refusal; the current mode is then left unchanged.
    if (dc == nullptr || (mode != TRANSPARENT && mode != OPAQUE)) return 0;
    int previous = dc->backgroundMode;
    dc->backgroundMode = mode;
    return previous;
}

uint32_t SetTextAlign(DeviceContext dc, uint32_t align) {
    if (dc == nullptr) return kGdiError;
    uint32_t previous = dc->textAlign;
    dc->textAlign = align;
    return previous;
}

}  // namespace platform
