/*
 * Shows a 16-bit primary surface in a window by one of two routes. In mode 16 Present blits the
 * surface's own DC; in mode 32 it first translates the pixels through a lookup table into a 32-bit
 * DIB and blits that. Init needs the window DC before it calls CheckDesktopDepth, which picks the
 * mode and has BuildConversion make the DIB and table. FreeConversion undoes that work from the
 * destructor, Term and a failed build.
 */
#include "engine/Display16.h"

#include <algorithm>
#include <cstddef>
#include <new>

#include "engine/Surface16.h"

// The base destructor runs the base Term, which knows nothing of the conversion, so it is freed
// here.
Display16::~Display16() { FreeConversion(); }

void Display16::FreeConversion() {
    if (memoryDC_ != nullptr) {
        // GDI does not delete a bitmap that is still selected into a DC, so the previous one goes
        // back before the DIB is deleted.
        platform::SelectObject(memoryDC_, previous_);
        platform::DeleteDC(memoryDC_);
    }
    if (dib_ != nullptr) platform::DeleteObject(dib_);
    memoryDC_ = nullptr;
    dib_ = nullptr;
    previous_ = nullptr;
    dibBits_ = nullptr;
    delete[] table_;
    table_ = nullptr;
}

int Display16::Init(const DisplayDesc* desc) {
    if (desc == nullptr) return kStatusNullPointer;
    if (desc->size != kDisplayDescSize) return kStatusNotSetUp;
    // The old DC must go back with the old window handle, so this comes before desc_ is
    // overwritten.
    if (windowDC_ != nullptr) platform::ReleaseDC(desc_.window, windowDC_);
    desc_ = *desc;
    surfaceType_ = (desc_.bitsPerPixel == 15 || desc_.bitsPerPixel == 16) ? kSurfaceType15 : kSurfaceType32Alt;
    windowDC_ = platform::GetDC(desc_.window);
    // Starting from 16 makes CheckDesktopDepth see a mismatch on a deeper desktop and build the
    // conversion.
    presentMode_ = 16;
    CheckDesktopDepth();
    primary_ = CreateDrawingSurface(1);
    if (primary_ == nullptr) return kStatusNoSurface;
    return primary_->Create(static_cast<int32_t>(desc_.width), static_cast<int32_t>(desc_.height));
}

int Display16::Term() {
    FreeConversion();
    return DisplayDevice::Term();
}

Surface* Display16::CreateSurface(int32_t kind) { return MakePlainSurface<PlainSurface16Heap, PlainSurface16Dib>(kind); }

PixelSurface* Display16::CreateDrawingSurface(int32_t kind) { return MakeDrawingSurface<Surface16Heap, Surface16Dib>(kind); }

int Display16::CheckDesktopDepth() {
    const int desktop = platform::GetDesktopBitsPerPixel();
    const bool shallow = desktop == 15 || desktop == 16;
    // Work is done only when mode and desktop disagree. If the conversion cannot be built the mode
    // stays 16, and Present blits the surface directly, so the result is kStatusOk either way.
    if ((presentMode_ == 32 && shallow) || (presentMode_ == 16 && !shallow)) {
        if (desktop > 16 && BuildConversion() == kStatusOk) {
            presentMode_ = 32;
        } else {
            presentMode_ = 16;
        }
    }
    return kStatusOk;
}

int Display16::BuildConversion() {
    if (windowDC_ == nullptr) return kStatusNotSetUp;
    if (memoryDC_ != nullptr) return kStatusOk;
    memoryDC_ = platform::CreateCompatibleDC(windowDC_);
    if (memoryDC_ == nullptr) return kStatusNoDC;
    void* bits = nullptr;
    // The negative height makes a top-down DIB, so row y starts at y × width, as Present assumes;
    // 32-bit rows need no padding.
    dib_ = platform::CreateDIBSection(windowDC_, static_cast<int>(desc_.width), -static_cast<int>(desc_.height), 32,
                                      &bits);
    if (dib_ == nullptr) {
        FreeConversion();
        return kStatusNoBitmap;
    }
    dibBits_ = static_cast<uint32_t*>(bits);
    previous_ = platform::SelectObject(memoryDC_, dib_);
    table_ = new (std::nothrow) uint32_t[32768];
    if (table_ == nullptr) {
        FreeConversion();
        return kStatusNoMemory;
    }
    // (v × 8) | (v ÷ 4) spreads 0..31 over 0..255 with 31 reaching 255.
    auto widen = [](uint32_t v) { return (v << 3) | (v >> 2); };
    for (uint32_t value = 0; value < 32768; ++value) {
        // For example 0x4210 holds 16 in all three fields; 16 widens to 128 | 4 = 132, giving
        // 0x00848484.
        table_[value] = (widen((value >> 10) & 31) << 16) | (widen((value >> 5) & 31) << 8) | widen(value & 31);
    }
    return kStatusOk;
}

int Display16::Present(const Rect* rect) {
    if (windowDC_ == nullptr) return kStatusNoDC;
    if (primary_ == nullptr) return kStatusOk;
    platform::DeviceContext source = nullptr;
    if (presentMode_ == 16) {
        source = primary_->GetBlitDC();
        if (source == nullptr) return kStatusNoDC;
    } else {
        if (memoryDC_ == nullptr || table_ == nullptr) return kStatusNoDC;
        const int32_t width = static_cast<int32_t>(desc_.width), height = static_cast<int32_t>(desc_.height);
        Rect area = rect != nullptr ? *rect : Rect{0, 0, width, height};
        area.left = std::max(area.left, 0);
        area.top = std::max(area.top, 0);
        // Clipped to both the DIB and the surface, because the loop below indexes both without
        // checks. A rectangle wholly outside leaves the loops empty.
        area.right = std::min({area.right, width, primary_->Width()});
        area.bottom = std::min({area.bottom, height, primary_->Height()});
        auto* pixels = static_cast<const uint16_t*>(primary_->Lock());
        if (pixels == nullptr) return primary_->info.lastStatus;
        const int32_t pitch = primary_->Pitch();
        for (int32_t y = area.top; y < area.bottom; ++y) {
            const uint16_t* from = pixels + static_cast<ptrdiff_t>(y) * pitch;
            uint32_t* to = dibBits_ + static_cast<ptrdiff_t>(y) * width;
            // The mask drops bit 15 and keeps the index inside the table's 32768 entries.
            for (int32_t x = area.left; x < area.right; ++x) to[x] = table_[from[x] & 0x7FFF];
        }
        int status = primary_->Unlock();
        if (status != kStatusOk) return status;
        source = memoryDC_;
    }
    if (rect != nullptr) {
        platform::BitBlt(windowDC_, rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top, source,
                         rect->left, rect->top);
    } else {
        platform::BitBlt(windowDC_, 0, 0, static_cast<int>(desc_.width), static_cast<int>(desc_.height), source, 0, 0);
    }
    return kStatusOk;
}

int Display16::OnPaint() {
    CheckDesktopDepth();
    platform::PaintRect area;
    platform::BeginPaint(desc_.window, &area);
    Rect r{area.left, area.top, area.right, area.bottom};
    int status = Present(&r);
    // Runs even when Present failed, since BeginPaint has to be paired with EndPaint.
    platform::EndPaint(desc_.window);
    return status;
}
