// The box blur, written once over the pixel size: Channels (pixel::Channels or
// pixel16::Channels) reads and packs the pixels.
#pragma once
#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "engine/Surface.h"

template <typename Channels>
int PixelSurface::BoxBlur(int32_t radius, Surface* source, const Rect* rect, int32_t step) {
    using Pixel = typename Channels::Pixel;
    if (radius < 1 || step < 1) return kStatusBadArgument;
    if (source == nullptr) return kStatusNullPointer;
    Rect r;
    ResolveRect(&r, rect);
    r.right = std::min(r.right, source->Width());
    r.bottom = std::min(r.bottom, source->Height());
    if (r.right - r.left < 0 && r.bottom - r.top < 0) return kStatusClippedAway;
    auto* pixels = static_cast<Pixel*>(Lock());
    if (pixels == nullptr) return info.lastStatus;
    auto* from = static_cast<const Pixel*>(source->Lock());
    if (from == nullptr) {
        Unlock();
        return source->info.lastStatus;
    }
    // As in Mosaic: a longer step samples the pixel alone either way.
    step = std::min(step, std::max(info.width, info.height) + 1);
    const int32_t reach = step * (radius / step);
    const int32_t sourcePitch = source->Pitch();
    // First sample at or after `edge` that keeps the remainder of v − reach (64 bits: the
    // radius may be anything).
    auto firstSample = [step, reach](int32_t v, int32_t edge) {
        int64_t first = int64_t{v} - reach;
        if (first < edge) first += (edge - first + step - 1) / step * step;
        return static_cast<int32_t>(first);
    };
    auto lastSample = [reach](int32_t v, int32_t end) {
        return static_cast<int32_t>(std::min<int64_t>(int64_t{v} + reach, end - 1));
    };
    for (int32_t y = r.top; y < r.bottom; ++y) {
        int32_t rowFirst = firstSample(y, r.top);
        int32_t rowLast = lastSample(y, r.bottom);
        for (int32_t x = r.left; x < r.right; ++x) {
            int32_t columnFirst = firstSample(x, r.left);
            int32_t columnLast = lastSample(x, r.right);
            uint32_t red = 0, green = 0, blue = 0, count = 0;
            for (int32_t yy = rowFirst; yy <= rowLast; yy += step) {
                const Pixel* row = from + static_cast<ptrdiff_t>(yy) * sourcePitch;
                for (int32_t xx = columnFirst; xx <= columnLast; xx += step) {
                    red += Channels::Red(row[xx]);
                    green += Channels::Green(row[xx]);
                    blue += Channels::Blue(row[xx]);
                    ++count;
                }
            }
            pixels[static_cast<ptrdiff_t>(y) * info.pitch + x] = Channels::Pack(red / count, green / count, blue / count);
        }
    }
    source->Unlock();
    return Unlock();
}
