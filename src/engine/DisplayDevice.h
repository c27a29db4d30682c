// The display device: owns the window's device context and the primary (back) surface, is
// the factory of every other surface, destroys them together, and presents the primary
// surface to the window.
#pragma once
#include <cstdint>
#include <new>

#include "engine/Rect.h"
#include "engine/StatusCode.h"
#include "engine/Surface.h"
#include "platform/Graphics.h"

// The record's size word must say 28, its size on the system the game was written for; the
// window handle is wider here, so the word is checked rather than sizeof.
constexpr uint32_t kDisplayDescSize = 28;

struct DisplayDesc {
    uint32_t size;
    uint32_t reserved1;
    uint32_t reserved2;
    uint32_t width;
    uint32_t height;
    uint32_t bitsPerPixel;
    platform::WindowHandle window;
};

// Incremented by every device constructed; each device's surfaces carry its id.
extern int32_t g_DisplayDeviceCounter;

class DisplayDevice {
public:
    DisplayDevice();
    DisplayDevice(const DisplayDevice&) = delete;
    DisplayDevice& operator=(const DisplayDevice&) = delete;
    virtual ~DisplayDevice();

    virtual int Init(const DisplayDesc* desc) = 0;
    virtual int Term();
    virtual const DisplayDesc* GetDesc() const { return &desc_; }
    virtual uint32_t GetSurfaceType() const { return surfaceType_; }
    // A surface without drawing operations: kind 0 heap, 1 or 2 DIB; other kinds give null.
    virtual Surface* CreateSurface(int32_t kind) = 0;
    // A drawing surface: kind 0 heap, 1 or 2 DIB.
    virtual PixelSurface* CreateDrawingSurface(int32_t kind) = 0;
    virtual int DestroySurface(Surface* surface);
    virtual int DestroyAll();
    virtual PixelSurface* GetPrimary() const { return primary_; }
    // Copies the rectangle (null: the whole primary surface) to the window now; does not wait
    // for vertical sync.
    virtual int Present(const Rect* rect) = 0;
    virtual int PresentAll() { return Present(nullptr); }

    int32_t GetId() const { return id_; }
    int32_t GetRegisteredCount() const { return registeredCount_; }
    int32_t GetListCapacity() const { return listCapacity_; }

protected:
    int AddSurface(Surface* surface);
    // The factories of both pixel sizes: kind 0 a heap store, 1 and 2 a DIB section, anything
    // else none. A plain surface that cannot be registered is deleted; a drawing surface is
    // returned unregistered (its Create then reports 20).
    template <typename Heap, typename Dib>
    Surface* MakePlainSurface(int32_t kind) {
        Surface* surface = NewOfKind<Surface, Heap, Dib>(kind);
        if (surface == nullptr) return nullptr;
        if (AddSurface(surface) != kStatusOk) {
            delete surface;
            return nullptr;
        }
        return surface;
    }
    template <typename Heap, typename Dib>
    PixelSurface* MakeDrawingSurface(int32_t kind) {
        PixelSurface* surface = NewOfKind<PixelSurface, Heap, Dib>(kind);
        if (surface != nullptr) AddSurface(surface);
        return surface;
    }
    int GrowList();
    void DestroyPrimary();

    platform::DeviceContext windowDC_ = nullptr;
    int32_t id_;
    PixelSurface* primary_ = nullptr;
    uint32_t surfaceType_ = 0;
    int32_t registeredCount_ = 0;
    int32_t listCapacity_ = 0;
    Surface** list_ = nullptr;
    DisplayDesc desc_ = {};
    int32_t presentMode_ = 0;

private:
    template <typename Base, typename Heap, typename Dib>
    static Base* NewOfKind(int32_t kind) {
        if (kind == 0) return new (std::nothrow) Heap;
        if (kind == 1 || kind == 2) return new (std::nothrow) Dib;
        return nullptr;
    }
};

class Display32 : public DisplayDevice {
public:
    int Init(const DisplayDesc* desc) override;
    Surface* CreateSurface(int32_t kind) override;
    PixelSurface* CreateDrawingSurface(int32_t kind) override;
    int Present(const Rect* rect) override;
    // As Present (null), without comparing the frame with the window's when nothing was drawn
    // on the primary surface since it was last presented whole: the screens present every pass.
    int PresentAll() override;
    virtual int OnPaint();

private:
    // The primary surface's draw count and the window's uploads at its last whole present.
    const Surface* presentedSurface_ = nullptr;
    uint32_t presentedDraws_ = 0;
    uint64_t presentedUploads_ = 0;
};
