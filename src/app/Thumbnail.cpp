/*
 * Shrinks a picture to fit a box by averaging blocks of its pixels. MakeThumbnail first asks
 * FitThumbnailSize for a size that keeps the aspect, then has ShrinkSurface create the destination
 * and fill it. ShrinkSurface raises the width to a multiple of 8 after the fitting, so the result
 * can be a few pixels wider than the fitted size.
 */
#include "app/Thumbnail.h"

#include <cstddef>

#include "engine/Surface.h"

void FitThumbnailSize(int32_t width, int32_t height, int32_t maxWidth, int32_t maxHeight, int32_t* outWidth,
                      int32_t* outHeight) {
    double w = width, h = height;
    // A picture that already fits keeps its size; nothing is enlarged.
    if (width > maxWidth || height > maxHeight) {
        if (width >= height) {
            // The longer side is fitted first: 800x600 in a 640x480 box becomes 640 wide and 600 x
            // 0.8 = 480 high. Fractions are cut off, so a very flat picture such as 10000x1 ends
            // with height 0, which ShrinkSurface refuses.
            if (width > maxWidth) {
                h = static_cast<int32_t>(h * (static_cast<double>(maxWidth) / width));
                w = maxWidth;
            }
            // The other side can still be too long: 800x700 is now 640x560, so the width becomes
            // 640 x 480 / 560 = 548 and the height 480.
            if (h > maxHeight) {
                w = static_cast<int32_t>(w * (maxHeight / h));
                h = maxHeight;
            }
        } else {
            if (height > maxHeight) {
                w = static_cast<int32_t>(w * (static_cast<double>(maxHeight) / height));
                h = maxHeight;
            }
            if (w > maxWidth) {
                h = static_cast<int32_t>(h * (maxWidth / w));
                w = maxWidth;
            }
        }
    }
    if (outWidth != nullptr) *outWidth = static_cast<int32_t>(w);
    if (outHeight != nullptr) *outHeight = static_cast<int32_t>(h);
}

int ShrinkSurface(int32_t width, int32_t height, Surface* source, Surface* destination) {
    // The upper limit keeps the rounding below from overflowing: 0x7FFFFFF8 + 7 is the largest
    // int32_t.
    if (source == nullptr || destination == nullptr || width < 1 || height < 1 || width > 0x7FFFFFF8) return 0;
    const SurfaceInfo& in = source->GetInfo();
    bool sourceWide = in.type == kSurfaceType32 || in.type == kSurfaceType32Alt;
    if (!sourceWide || in.width < 1 || in.height < 1) return 0;
    // 548 becomes 552, while 640 stays 640.
    width = (width + 7) & ~7;
    if (destination->Create(width, height) != kStatusOk) return 0;
    const SurfaceInfo& out = destination->GetInfo();
    if (out.type != kSurfaceType32 && out.type != kSurfaceType32Alt) return 0;
    const auto* from = static_cast<const uint32_t*>(source->Lock());
    auto* to = static_cast<uint32_t*>(destination->Lock());
    if (from == nullptr || to == nullptr) return 0;

    // The scales use the rounded width, so the whole source width is spread over the columns
    // actually created. With 1600 source pixels for 640 columns the scale is 2.5: blocks are 2
    // wide and start at 0, 2, 5 and so on.
    float sx = static_cast<float>(in.width) / static_cast<float>(width);
    float sy = static_cast<float>(in.height) / static_cast<float>(height);
    // A source smaller than the thumbnail would give an empty block; take one pixel then.
    int32_t blockWidth = static_cast<int32_t>(sx) > 0 ? static_cast<int32_t>(sx) : 1;
    int32_t blockHeight = static_cast<int32_t>(sy) > 0 ? static_cast<int32_t>(sy) : 1;
    int64_t sourcePixels = static_cast<int64_t>(in.width) * in.height;
    // Both factors are at least 1, so the divisions by count below cannot divide by zero.
    uint32_t count = static_cast<uint32_t>(blockWidth) * static_cast<uint32_t>(blockHeight);
    for (int32_t i = 0; i < height; ++i) {
        int32_t top = static_cast<int32_t>(static_cast<float>(i) * sy);
        for (int32_t j = 0; j < width; ++j) {
            int32_t left = static_cast<int32_t>(static_cast<float>(j) * sx);
            uint64_t red = 0, green = 0, blue = 0;
            for (int32_t row = top; row < top + blockHeight; ++row) {
                for (int32_t column = left; column < left + blockWidth; ++column) {
                    // Samples are counted by index, so a block past the right edge runs into
                    // the next row, and one past the last pixel counts as white.
                    int64_t index = static_cast<int64_t>(row) * in.width + column;
                    uint32_t pixel = 0xFFFFFF;
                    // The index counts visible pixels only, while rows in memory are pitch pixels
                    // apart, so it is split back into row and column. In an 800-wide source, row
                    // 2, column 801 is index 2401 and reads row 3, column 1.
                    if (index < sourcePixels)
                        pixel = from[static_cast<std::size_t>(index / in.width) * in.pitch + index % in.width];
                    red += (pixel >> 16) & 0xFF;
                    green += (pixel >> 8) & 0xFF;
                    blue += pixel & 0xFF;
                }
            }
            // The top byte of the source pixel is dropped and stays 0 in the result.
            to[static_cast<std::size_t>(i) * out.pitch + j] = static_cast<uint32_t>(red / count) << 16 |
                                                         static_cast<uint32_t>(green / count) << 8 |
                                                         static_cast<uint32_t>(blue / count);
        }
    }
    source->Unlock();
    destination->Unlock();
    return 1;
}

int MakeThumbnail(Surface* source, Surface* destination, int32_t maxWidth, int32_t maxHeight) {
    // Checked here as well because the source's size is read before ShrinkSurface does its own
    // check.
    if (source == nullptr || destination == nullptr) return 0;
    int32_t width = 0, height = 0;
    FitThumbnailSize(source->Width(), source->Height(), maxWidth, maxHeight, &width, &height);
    return ShrinkSurface(width, height, source, destination);
}
