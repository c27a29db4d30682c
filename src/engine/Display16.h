// The 16-bit display device: x1r5g5b5 surfaces. On a desktop of 16 bits or fewer it copies
// the primary surface straight to the window; on a deeper one it converts the presented
// rectangle through a table into a 32-bit DIB first. The game makes one only to refuse such a
// desktop; the library offers it whole.
#pragma once
#include <cstdint>

#include "engine/DisplayDevice.h"

class Display16 : public DisplayDevice {
public:
    ~Display16() override;

    int Init(const DisplayDesc* desc) override;
    // Frees the conversion DIB and table, then everything the base device holds.
    int Term() override;
    Surface* CreateSurface(int32_t kind) override;
    PixelSurface* CreateDrawingSurface(int32_t kind) override;
    int Present(const Rect* rect) override;
    // Re-checks the desktop depth, then presents the paint rectangle.
    virtual int OnPaint();

    // Switches the present mode to what the desktop needs: 32 (with the conversion built) on
    // a desktop deeper than 16 bits, 16 otherwise.
    int CheckDesktopDepth();
    // The memory DC, its 32-bit DIB of the descriptor's size and the 32768-entry table; 20
    // without a window DC, 23 or 24 when the DC or DIB cannot be made, 4 without memory.
    int BuildConversion();

    int32_t GetPresentMode() const { return presentMode_; }
    // 0x00RRGGBB of an x1r5g5b5 value (bit 15 ignored); null before BuildConversion.
    const uint32_t* GetConversionTable() const { return table_; }

private:
    void FreeConversion();

    platform::DeviceContext memoryDC_ = nullptr;
    platform::BitmapHandle dib_ = nullptr;
    platform::BitmapHandle previous_ = nullptr;
    uint32_t* dibBits_ = nullptr;
    uint32_t* table_ = nullptr;
};
