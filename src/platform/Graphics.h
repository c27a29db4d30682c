// Device contexts and DIB sections (stands in for GDI's GetDC, CreateCompatibleDC,
// CreateDIBSection, SelectObject, BitBlt). A DIB section is a zeroed heap buffer; a memory
// device context is the place it is selected into, where text drawing will find it; a
// window's device context presents what is copied into it.
#pragma once
#include <cstdint>

#include "platform/Window.h"

namespace platform {

struct DeviceContextRecord;
using DeviceContext = DeviceContextRecord*;
struct BitmapRecord;
using BitmapHandle = BitmapRecord*;
struct FontObject;
using FontHandle = FontObject*;  // made and used by platform/Font.h

constexpr uint32_t kGdiError = 0xFFFFFFFF;
constexpr uint32_t kClrInvalid = 0xFFFFFFFF;
enum BackgroundMode : int { TRANSPARENT = 1, OPAQUE = 2 };
enum TextAlign : uint32_t { TA_LEFT = 0, TA_TOP = 0, TA_BASELINE = 24 };

// The device context of a window's client area; a null window gives the screen's. Never null.
DeviceContext GetDC(WindowHandle window);
int ReleaseDC(WindowHandle window, DeviceContext dc);

// A memory device context with no bitmap selected. Null on failure.
DeviceContext CreateCompatibleDC(DeviceContext reference);
bool DeleteDC(DeviceContext dc);

// A top-down DIB section (height given negative, as GDI wants it; a positive height is
// taken as top-down too) of 8, 16, 24 or 32 bits per pixel; rows padded to 4 bytes; zeroed.
// `bits` receives the pixel memory. Null on failure.
BitmapHandle CreateDIBSection(DeviceContext reference, int width, int height, int bitsPerPixel, void** bits);
bool DeleteObject(BitmapHandle bitmap);
// Selects the bitmap into the memory DC; returns the one it held (null for none).
BitmapHandle SelectObject(DeviceContext dc, BitmapHandle bitmap);
// The bitmap selected into a memory DC, or null.
BitmapHandle GetSelectedBitmap(DeviceContext dc);

struct BitmapInfo {
    void* bits;
    int width;
    int height;
    int bitsPerPixel;
    int rowBytes;
};
bool GetBitmapInfo(BitmapHandle bitmap, BitmapInfo* info);

// Copies w × h pixels from (sx, sy) of the source DC's bitmap to (x, y) of the destination
// (SRCCOPY). Into a window's DC this presents now, without waiting for vertical sync; the
// source must then be 32 bits per pixel and the source and destination positions equal.
// Between memory DCs both bitmaps must have the same depth. Clipped to both; false when
// nothing could be copied.
bool BitBlt(DeviceContext dest, int x, int y, int w, int h, DeviceContext src, int sx, int sy);

// Text state of a DC, read by TextOut (platform/Font.h). Colours are 0x00BBGGRR. A new DC
// draws black text on an opaque white background, aligned left and top.
// SetTextColor and SetBkColor return the previous colour (kClrInvalid for a null DC).
uint32_t SetTextColor(DeviceContext dc, uint32_t colour);
uint32_t GetTextColor(DeviceContext dc);
uint32_t SetBkColor(DeviceContext dc, uint32_t colour);
// TRANSPARENT or OPAQUE; returns the previous mode, 0 for a null DC or another mode.
int SetBkMode(DeviceContext dc, int mode);
// TA_TOP (y is the top of the cell) or TA_BASELINE, always left-aligned; returns the previous
// alignment, kGdiError for a null DC.
uint32_t SetTextAlign(DeviceContext dc, uint32_t align);

}  // namespace platform
