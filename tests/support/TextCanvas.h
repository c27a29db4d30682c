// A memory DC with a 32-bit DIB selected, for tests that draw text and read the pixels back.
#pragma once
#include <cstdint>

#include "platform/Font.h"
#include "platform/Graphics.h"

#ifndef VELMO_SOURCE_DIR
#define VELMO_SOURCE_DIR "."
#endif

// The alias file the program ships, as the program loads it from beside itself.
inline bool LoadShippedFontAliases() {
    // The static is set on the first call only, so later calls return that first result without
    // reading the file again.
    static bool loaded = platform::LoadFontAliasFile(VELMO_SOURCE_DIR "/data/fonts/velmo-fonts.conf");
    return loaded;
}

class TextCanvas {
public:
    TextCanvas(int width, int height, uint32_t fill = 0) : width_(width), height_(height) {
        dc_ = platform::CreateCompatibleDC(nullptr);
        void* bits = nullptr;
        // The negative height asks for a top-down bitmap: row 0 is the top one, and At can index y
        // * width + x directly. Rows of 32-bit pixels need no padding.
        bitmap_ = platform::CreateDIBSection(dc_, width, -height, 32, &bits);
        pixels_ = static_cast<uint32_t*>(bits);
        // The DC's former bitmap is kept so that the destructor can select it again before it
        // deletes the DC and then this bitmap.
        previous_ = platform::SelectObject(dc_, bitmap_);
        Fill(fill);
    }
    ~TextCanvas() {
        platform::SelectObject(dc_, previous_);
        platform::DeleteDC(dc_);
        platform::DeleteObject(bitmap_);
    }
    TextCanvas(const TextCanvas&) = delete;
    TextCanvas& operator=(const TextCanvas&) = delete;

    void Fill(uint32_t pixel) {
        for (int i = 0; i < width_ * height_; ++i) pixels_[i] = pixel;
    }
    platform::DeviceContext dc() const { return dc_; }
    // There is no range check: x and y must lie inside the canvas.
    uint32_t At(int x, int y) const { return pixels_[y * width_ + x]; }
    int width() const { return width_; }
    int height() const { return height_; }

private:
    int width_;
    int height_;
    platform::DeviceContext dc_ = nullptr;
    platform::BitmapHandle bitmap_ = nullptr;
    platform::BitmapHandle previous_ = nullptr;
    uint32_t* pixels_ = nullptr;
};

inline platform::LogFont MakeLogFont(const char* face, int32_t height, int32_t width = 0, int32_t weight = 400) {
    platform::LogFont lf = {};
    lf.height = height;
    lf.width = width;
    lf.weight = weight;
    lf.charSet = 134;
    // At most 31 bytes are copied. The structure starts zeroed, so the name stays terminated even
    // when it is cut.
    for (int i = 0; i < 31 && face[i] != '\0'; ++i) lf.faceName[i] = face[i];
    return lf;
}
