#include "engine/DisplayDevice.h"

#include <cstddef>
#include <new>

#include "platform/Window.h"

int32_t g_DisplayDeviceCounter = 1;

DisplayDevice::DisplayDevice() : id_(g_DisplayDeviceCounter++) {}

DisplayDevice::~DisplayDevice() { DisplayDevice::Term(); }

void DisplayDevice::DestroyPrimary() {
    // A primary whose registration failed is not in the list; it is still the device's.
    if (primary_ != nullptr && DestroySurface(primary_) != kStatusOk) delete primary_;
    primary_ = nullptr;
}

int DisplayDevice::Term() {
    DestroyPrimary();
    if (list_ != nullptr) DestroyAll();
    if (windowDC_ != nullptr) {
        platform::ReleaseDC(desc_.window, windowDC_);
        windowDC_ = nullptr;
    }
    // Cleared last, because ReleaseDC above still needs the window handle. A second Term finds
    // nothing left to free.
    desc_ = {};
    return kStatusOk;
}

int DisplayDevice::GrowList() {
    int32_t capacity = list_ == nullptr ? 30 : listCapacity_ + 10;
    // The trailing () sets the new slots to null, which AddSurface takes as free. Capacity goes
    // 30, 40, 50; on failure the old array stays in use.
    Surface** fresh = new (std::nothrow) Surface*[static_cast<std::size_t>(capacity)]();
    if (fresh == nullptr) return kStatusNoMemory;
    for (int32_t i = 0; list_ != nullptr && i < listCapacity_; ++i) fresh[i] = list_[i];
    delete[] list_;
    list_ = fresh;
    listCapacity_ = capacity;
    return kStatusOk;
}

int DisplayDevice::AddSurface(Surface* surface) {
    if (surface == nullptr) return kStatusNoMemory;
    if (list_ == nullptr || registeredCount_ >= listCapacity_) {
        if (GrowList() != kStatusOk && list_ == nullptr) return kStatusSeekFailed;
    }
    // The first free slot is taken, so slots emptied by DestroySurface are reused. With 30 of 30
    // in use, the array grows to 40 and the surface lands in slot 30; if growth failed, no slot is
    // found.
    for (int32_t i = 0; i < listCapacity_; ++i) {
        if (list_[i] == nullptr) {
            list_[i] = surface;
            ++registeredCount_;
            surface->id = id_;
            surface->owner = this;
            return kStatusOk;
        }
    }
    return kStatusSeekFailed;
}

int DisplayDevice::DestroySurface(Surface* surface) {
    if (list_ == nullptr) return kStatusNotCreated;
    // Without this test null would match an empty slot and lower the count.
    if (surface == nullptr) return kStatusNoMemory;
    for (int32_t i = 0; i < listCapacity_; ++i) {
        if (list_[i] == surface) {
            if (surface == primary_) primary_ = nullptr;
            delete surface;
            list_[i] = nullptr;
            --registeredCount_;
            return kStatusOk;
        }
    }
    // An unregistered surface is not deleted here; DestroyPrimary relies on this result to delete
    // it itself.
    return kStatusNotCreated;
}

int DisplayDevice::DestroyAll() {
    if (list_ == nullptr) return kStatusNotCreated;
    for (int32_t i = 0; i < listCapacity_; ++i) {
        if (list_[i] != nullptr) {
            list_[i]->Release();
            delete list_[i];
            list_[i] = nullptr;
        }
    }
    delete[] list_;
    list_ = nullptr;
    listCapacity_ = 0;
    registeredCount_ = 0;
    primary_ = nullptr;
    return kStatusOk;
}

int Display32::Init(const DisplayDesc* desc) {
    if (desc == nullptr) return kStatusNullPointer;
    if (desc->size != kDisplayDescSize) return kStatusNotSetUp;
    // Set up again: the old window DC is given back (an old primary stays registered).
    if (windowDC_ != nullptr) platform::ReleaseDC(desc_.window, windowDC_);
    desc_ = *desc;
    presentedSurface_ = nullptr;
    surfaceType_ = kSurfaceType32;
    windowDC_ = platform::GetDC(desc_.window);
    presentMode_ = 32;
    primary_ = CreateDrawingSurface(1);
    if (primary_ == nullptr) return kStatusNoSurface;
    return primary_->Create(static_cast<int32_t>(desc_.width), static_cast<int32_t>(desc_.height));
}

Surface* Display32::CreateSurface(int32_t kind) { return MakePlainSurface<PlainSurface32Heap, PlainSurface32Dib>(kind); }

PixelSurface* Display32::CreateDrawingSurface(int32_t kind) { return MakeDrawingSurface<Surface32Heap, Surface32Dib>(kind); }

int Display32::Present(const Rect* rect) {
    if (windowDC_ == nullptr) return kStatusNoDC;
    // With no primary there is nothing to show, and that counts as success.
    if (primary_ == nullptr) return kStatusOk;
    platform::DeviceContext source = primary_->GetBlitDC();
    if (rect != nullptr) {
        platform::BitBlt(windowDC_, rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top, source,
                         rect->left, rect->top);
    } else {
        platform::BitBlt(windowDC_, 0, 0, static_cast<int>(desc_.width), static_cast<int>(desc_.height), source, 0, 0);
    }
    return kStatusOk;
}

int Display32::PresentAll() {
    if (windowDC_ == nullptr) return kStatusNoDC;
    if (primary_ == nullptr) return kStatusOk;
    // Unless another device presented to the window meanwhile, it shows these very pixels:
    // only its own changes (a new movie picture, lost contents) are left to show.
    if (presentedSurface_ == primary_ && primary_->DrawCount() == presentedDraws_ &&
        platform::GetPresentCounts(desc_.window).uploads == presentedUploads_) {
        platform::PresentUnchanged(desc_.window);
        return kStatusOk;
    }
    int status = Present(nullptr);
    presentedSurface_ = primary_;
    presentedDraws_ = primary_->DrawCount();
    presentedUploads_ = platform::GetPresentCounts(desc_.window).uploads;
    return status;
}

int Display32::OnPaint() {
    platform::PaintRect area;
    platform::BeginPaint(desc_.window, &area);
    Rect r{area.left, area.top, area.right, area.bottom};
    int status = Present(&r);
    platform::EndPaint(desc_.window);
    return status;
}
