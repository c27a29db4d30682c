// Fills and filters of the 32-bit surface.
#include <algorithm>
#include <cmath>
#include <cstddef>

#include "engine/PixelKernels.h"
#include "engine/PixelKernelsAvx2.h"
#include "engine/PixelMath.h"
#include "engine/Surface.h"
#include "engine/SurfaceBlur.h"

using namespace pixel;

namespace {

// Largest multiple of n at or below v (v may be negative).
int64_t FloorToMultiple(int64_t v, int64_t n) {
    // Division truncates toward zero, so a negative value with a remainder needs one step further
    // down: −5 / 4 gives −1, corrected to −2, and the result is −8. An exact multiple such as −8
    // is left alone. n must be positive.
    int64_t q = v / n;
    if (v % n != 0 && v < 0) --q;
    return q * n;
}

}  // namespace

int Surface32::Fill(uint32_t colour, const Rect* rect) {
    PixelArea a;
    int status = BeginArea(rect, &a);
    if (status != -1) return status;
    uint32_t k = ColourToPixel(colour);
    // Rows are filled one at a time because the pitch, not the width, separates them.
    for (int32_t j = 0; j < a.height; ++j) std::fill_n(a.dest + static_cast<ptrdiff_t>(j) * a.destPitch, a.width, k);
    return EndArea(nullptr, nullptr);
}

int Surface32::FrameRect(uint32_t colour, const Rect* rect) {
    Rect r;
    ResolveRect(&r, rect);
    int32_t w = r.right - r.left;
    int32_t h = r.bottom - r.top;
    // Only a rectangle negative in both directions counts as clipped away. One without height is
    // reported as empty, while one with height but no width goes on to lock and unlock and draws
    // nothing.
    if (w < 0 && h < 0) return kStatusClippedAway;
    if (h <= 0) return kStatusEmptyRect;
    auto* pixels = static_cast<uint32_t*>(Lock());
    if (pixels == nullptr) return info.lastStatus;
    if (w > 0) {
        uint32_t k = ColourToPixel(colour);
        auto at = [&](int32_t x, int32_t y) -> uint32_t& { return pixels[static_cast<ptrdiff_t>(y) * info.pitch + x]; };
        for (int32_t y = r.top; y < r.bottom; ++y) {
            at(r.left, y) = k;
            // The right and bottom edges are exclusive, so the frame lies wholly inside the
            // rectangle: left = 2 and right = 6 draw columns 2 and 5. In a rectangle one pixel
            // wide both writes hit the same pixel, which does no harm.
            at(r.right - 1, y) = k;
        }
        for (int32_t x = r.left; x < r.right; ++x) {
            at(x, r.top) = k;
            at(x, r.bottom - 1) = k;
        }
    }
    return Unlock();
}

int Surface32::AddColor(uint32_t colour, const Rect* rect) {
    PixelArea a;
    int status = BeginArea(rect, &a);
    if (status != -1) return status;
    uint32_t k = ColourToPixel(colour);
    // The sum of two channels is at most 510, so it is limited to 255 after the addition without
    // wrapping.
    EachDest(a, [k](uint32_t& d) { d = PerChannel(d, k, [](uint32_t v, uint32_t c) { return std::min(v + c, 255u); }); });
    return EndArea(nullptr, nullptr);
}

int Surface32::SubColor(uint32_t colour, const Rect* rect) {
    PixelArea a;
    int status = BeginArea(rect, &a);
    if (status != -1) return status;
    uint32_t k = ColourToPixel(colour);
    // The test keeps the unsigned difference from wrapping below 0.
    EachDest(a, [k](uint32_t& d) { d = PerChannel(d, k, [](uint32_t v, uint32_t c) { return v > c ? v - c : 0u; }); });
    return EndArea(nullptr, nullptr);
}

int Surface32::ScreenColor(uint32_t colour, const Rect* rect) {
    PixelArea a;
    int status = BeginArea(rect, &a);
    if (status != -1) return status;
    uint32_t k = ColourToPixel(colour);
    for (int32_t j = 0; j < a.height; ++j) ScreenRow(a.dest + static_cast<ptrdiff_t>(j) * a.destPitch, a.width, k);
    return EndArea(nullptr, nullptr);
}

int Surface32::MultiplyColor(uint32_t colour, const Rect* rect) {
    PixelArea a;
    int status = BeginArea(rect, &a);
    if (status != -1) return status;
    uint32_t k = ColourToPixel(colour);
    for (int32_t j = 0; j < a.height; ++j) MultiplyRow(a.dest + static_cast<ptrdiff_t>(j) * a.destPitch, a.width, k);
    return EndArea(nullptr, nullptr);
}

int Surface32::GreyAverage(const Rect* rect) {
    PixelArea a;
    int status = BeginArea(rect, &a);
    if (status != -1) return status;
    EachDest(a, [](uint32_t& d) {
        // The average is truncated: channels 10, 20 and 31 add up to 61 and give 20.
        uint32_t g = (Red(d) + Green(d) + Blue(d)) / 3;
        d = Pack(g, g, g);
    });
    return EndArea(nullptr, nullptr);
}

int Surface32::GreyWeighted(const Rect* rect) {
    PixelArea a;
    int status = BeginArea(rect, &a);
    if (status != -1) return status;
    EachDest(a, [](uint32_t& d) {
        // Each of the three terms is truncated on its own, so white does not stay white: 95 + 127
        // + 31 = 253.
        uint32_t g = 3 * Red(d) / 8 + Green(d) / 2 + Blue(d) / 8;
        d = Pack(g, g, g);
    });
    return EndArea(nullptr, nullptr);
}

int Surface32::Sepia(const Rect* rect) {
    PixelArea a;
    int status = BeginArea(rect, &a);
    if (status != -1) return status;
    // Single-precision constants, double-precision arithmetic: white comes out at exactly
    // (240, 200, 145) because the float 1/255 is a shade above the true value.
    const double blueWeight = 0.11f, redWeight = 0.3f, greenWeight = 0.59f, scale = 1.0f / 255.0f;
    EachDest(a, [&](uint32_t& d) {
        double luminance = (Blue(d) * blueWeight + Red(d) * redWeight) + Green(d) * greenWeight;
        // x runs from 0 for black to about 1 for white and scales the fixed tint. A grey of 128
        // gives x of about 0.502 and the pixel (120, 100, 72) after truncation.
        double x = luminance * scale;
        d = Pack(static_cast<uint32_t>(240 * x), static_cast<uint32_t>(200 * x), static_cast<uint32_t>(145 * x));
    });
    return EndArea(nullptr, nullptr);
}

// The grid of cells is anchored at (gridX, gridY) rather than at the rectangle, so the same grid
// serves different rectangles. Each cell is cut to the rectangle, sampled every step pixels in
// both directions and then filled with the average. Cells do not overlap, so filling one does not
// disturb the samples of the next.
int Surface32::Mosaic(int32_t blockSize, const Rect* rect, int32_t step, int32_t gridX, int32_t gridY) {
    if (blockSize < 1 || step < 1) return kStatusBadArgument;
    // Keeps every cell at 256 samples or fewer.
    if (blockSize / step >= 16) step = blockSize / 8;
    // A step past the surface samples the first pixel alone either way; this keeps x + step
    // in range.
    step = std::min(step, std::max(info.width, info.height) + 1);
    Rect r;
    ResolveRect(&r, rect);
    if (r.right - r.left < 0 && r.bottom - r.top < 0) return kStatusClippedAway;
    auto* pixels = static_cast<uint32_t*>(Lock());
    if (pixels == nullptr) return info.lastStatus;
    const int64_t n = blockSize;
    // The first cell starts at or above the rectangle's top: with r.top = 5, gridY = 3 and n = 8
    // it starts at 3 and the next at 11. The 64-bit arithmetic keeps a large block size or grid
    // offset from overflowing.
    for (int64_t cellTop = FloorToMultiple(r.top - int64_t{gridY}, n) + gridY; cellTop < r.bottom; cellTop += n) {
        int32_t top = static_cast<int32_t>(std::max<int64_t>(cellTop, r.top));
        int32_t bottom = static_cast<int32_t>(std::min<int64_t>(cellTop + n, r.bottom));
        for (int64_t cellLeft = FloorToMultiple(r.left - int64_t{gridX}, n) + gridX; cellLeft < r.right;
             cellLeft += n) {
            int32_t left = static_cast<int32_t>(std::max<int64_t>(cellLeft, r.left));
            int32_t right = static_cast<int32_t>(std::min<int64_t>(cellLeft + n, r.right));
            // With at most 256 samples of at most 255 each, a sum stays within 65280.
            uint32_t red = 0, green = 0, blue = 0, count = 0;
            // Sampling starts at the cut edge of the cell, so a partly covered cell is averaged
            // from its pixels inside the rectangle alone.
            for (int32_t y = top; y < bottom; y += step) {
                const uint32_t* row = pixels + static_cast<ptrdiff_t>(y) * info.pitch;
                for (int32_t x = left; x < right; x += step) {
                    red += Red(row[x]);
                    green += Green(row[x]);
                    blue += Blue(row[x]);
                    ++count;
                }
            }
            // A rectangle empty in one direction can still enter the loops: with left and right
            // both 5 and a cell from 0 to 8, no pixel is sampled, and the division below would be
            // by zero.
            if (count == 0) continue;
            uint32_t average = Pack(red / count, green / count, blue / count);
            for (int32_t y = top; y < bottom; ++y) {
                std::fill(pixels + static_cast<ptrdiff_t>(y) * info.pitch + left,
                          pixels + static_cast<ptrdiff_t>(y) * info.pitch + right, average);
            }
        }
    }
    return Unlock();
}

int Surface32::Blur(int32_t radius, Surface* source, const Rect* rect, int32_t step) {
    return BoxBlur<pixel::Channels>(radius, source, rect, step);
}

// Runs the banded rotation without a callback; the third argument is ignored.
int Surface32::Rotate(Surface* destination, float angle, int32_t) { return RotateInBands(destination, angle, nullptr, nullptr); }

// Works backwards from the destination: each of its pixels looks up the one picture pixel it comes
// from, without mixing neighbours. Pixels that fall outside the picture are not written, so the
// destination keeps what it held there. The angle is in radians. For each band of up to 32 rows
// the sampled run of every row is worked out first, then the band is drawn tile by tile and
// reported through the callback.
int Surface32::RotateInBands(Surface* destination, float angle, RowsDrawn drawn, void* context) {
    auto* picture = static_cast<const uint32_t*>(Lock());
    if (picture == nullptr) return info.lastStatus;
    if (destination == nullptr) {
        // This surface is already locked here, so the failure returns from this point on release
        // it first.
        Unlock();
        return kStatusNullPointer;
    }
    auto* to = static_cast<uint32_t*>(destination->Lock());
    if (to == nullptr) {
        Unlock();
        return destination->info.lastStatus;
    }
    const int32_t width = info.width, height = info.height;
    const int32_t halfWidth = width / 2, halfHeight = height / 2;
    const double c = std::cos(static_cast<double>(angle));
    const double s = std::sin(static_cast<double>(angle));
    // A smaller destination only receives what fits in it.
    const int32_t columns = std::min(width, destination->Width());
    const int32_t rows = std::min(height, destination->Height());
    // The sampled position (W2 + d·cos − e·sin, H2 + d·sin + e·cos) in 32.32 fixed point,
    // anchored at the centre column of each row and stepped along it by whole increments, so
    // that no floating point is done per pixel. The error stays below 2^-24 of a pixel.
    constexpr int64_t kOne = int64_t{1} << 32;
    const int64_t stepX = std::llround(c * static_cast<double>(kOne));
    const int64_t stepY = std::llround(s * static_cast<double>(kOne));
    const int64_t limitX = static_cast<int64_t>(width) * kOne;
    const int64_t limitY = static_cast<int64_t>(height) * kOne;
    // Positions between −1 and 0 count as inside because they are drawn from line or column 0; the
    // upper limits are exclusive.
    auto inside = [&](int64_t fx, int64_t fy) { return fx > -kOne && fx < limitX && fy > -kOne && fy < limitY; };
    struct RowRun {
        int64_t firstX, firstY;  // the position sampled by column 0
        int32_t begin, end;      // the columns that sample inside the picture
    };
    // Tiles of the destination keep the picture lines a tile samples in the cache while it is drawn.
    constexpr int32_t kTile = 32;
    // The runs are worked out once per band and shared by all its tiles.
    RowRun runs[kTile];
    const ptrdiff_t sourcePitch = info.pitch;
    const ptrdiff_t destPitch = destination->Pitch();
    const bool wide = avx2::Available();
    // The eight-pixel steps fetch the lines they will sample ahead themselves: they go along
    // whole rows, which the processor also streams best.
    const int32_t tileWidth = wide ? std::max(columns, 1) : kTile;
    for (int32_t top = 0; top < rows; top += kTile) {
        const int32_t tileRows = std::min(kTile, rows - top);
        for (int32_t k = 0; k < tileRows; ++k) {
            const double e = (top + k) - halfHeight;
            // Each row's centre is computed afresh from e, so rounding does not add up from row to
            // row.
            const int64_t centreX = std::llround((halfWidth - e * s) * static_cast<double>(kOne));
            const int64_t centreY = std::llround((halfHeight + e * c) * static_cast<double>(kOne));
            // Going back from the centre by the same integer step makes column j exactly firstX +
            // j · stepX. With a width of 4 and no rotation, the centre is 2 and column 0 samples
            // 0.
            const int64_t firstX = centreX - static_cast<int64_t>(halfWidth) * stepX;
            const int64_t firstY = centreY - static_cast<int64_t>(halfWidth) * stepY;
            auto inAt = [&](int32_t j) {
                return inside(firstX + static_cast<int64_t>(j) * stepX, firstY + static_cast<int64_t>(j) * stepY);
            };
            // The columns that sample inside the picture are one run along the row: find its
            // ends from the line's equation, then settle them on the exact test.
            double low = 0, high = columns;
            // Narrows low and high to the columns for which one coordinate is inside; called for
            // both axes, it leaves their intersection.
            auto clip = [&](double first, double step, double limit) {
                // first + j·step must lie in (−1, limit).
                if (step == 0) {
                    // The coordinate is constant along the row, so the row is either unrestricted
                    // or empty. Taking off 3 puts high further below low than the two columns of
                    // margin can bridge, and the second call can only narrow the range more.
                    if (!(first > -1.0 && first < limit)) high = low - 3.0;
                    return;
                }
                // With first = −3, step = 0.5 and limit = 8 the ends are 4 and 22. A negative step
                // yields them in reverse order, hence the swap.
                double a = (-1.0 - first) / step, b = (limit - first) / step;
                if (a > b) std::swap(a, b);
                low = std::max(low, a);
                high = std::min(high, b);
            };
            clip(static_cast<double>(firstX) / kOne, static_cast<double>(stepX) / kOne, width);
            clip(static_cast<double>(firstY) / kOne, static_cast<double>(stepY) / kOne, height);
            int32_t begin = 0, end = 0;
            // A column of margin on each side absorbs the rounding of the estimate.
            if (high + 1.0 > low - 1.0) {
                // The limits are applied while the values are still doubles, because a step close
                // to zero can put an end far outside the range of int32_t.
                begin = static_cast<int32_t>(std::max(0.0, std::floor(low) - 1.0));
                end = static_cast<int32_t>(std::min(static_cast<double>(columns), std::ceil(high) + 1.0));
                // The four loops that follow need begin at or before end. They move each end
                // inward past columns that fail the exact test, then outward over those that pass
                // it.
                if (begin > end) begin = end;
                while (begin < end && !inAt(begin)) ++begin;
                while (begin > 0 && inAt(begin - 1)) --begin;
                while (end > begin && !inAt(end - 1)) --end;
                while (end < columns && inAt(end)) ++end;
            }
            runs[k] = {firstX, firstY, begin, end};
        }
        for (int32_t left = 0; left < columns; left += tileWidth) {
            const int32_t right = std::min(columns, left + tileWidth);
            for (int32_t k = 0; k < tileRows; ++k) {
                const RowRun& run = runs[k];
                // Only the part of the run inside this tile is drawn; a tile that misses the run
                // is skipped.
                const int32_t from = std::max(left, run.begin), until = std::min(right, run.end);
                if (from >= until) continue;
                uint32_t* row = to + static_cast<ptrdiff_t>(top + k) * destPitch;
                // The position is derived from column 0 by an integer product, so neighbouring
                // tiles continue each other exactly.
                const int64_t fx = run.firstX + static_cast<int64_t>(from) * stepX;
                const int64_t fy = run.firstY + static_cast<int64_t>(from) * stepY;
                // Truncation toward zero keeps (−1, 0) at 0; only the ends of a run can lie there.
                auto sample = [&](int32_t j, bool clamp) {
                    const int64_t x = fx + static_cast<int64_t>(j - from) * stepX;
                    const int64_t y = fy + static_cast<int64_t>(j - from) * stepY;
                    // The shift rounds down, so −0.5 becomes −1; adding 1 for a negative position
                    // brings it to 0. Without that the index would lie before the picture's first
                    // line or column.
                    const int32_t sx = static_cast<int32_t>(x >> 32) + (clamp && x < 0);
                    const int32_t sy = static_cast<int32_t>(y >> 32) + (clamp && y < 0);
                    row[j] = picture[sy * sourcePitch + sx];
                };
                auto negative = [&](int32_t j) {
                    return fx + static_cast<int64_t>(j - from) * stepX < 0 || fy + static_cast<int64_t>(j - from) * stepY < 0;
                };
                int32_t a = from, b = until;
                // Pixels with a negative coordinate are taken off both ends first, so that the
                // loops over the middle can use the bare shift.
                for (; a < b && negative(a); ++a) sample(a, true);
                for (; b > a && negative(b - 1); --b) sample(b - 1, true);
                int64_t x = fx + static_cast<int64_t>(a - from) * stepX;
                int64_t y = fy + static_cast<int64_t>(a - from) * stepY;
                if (wide && b > a) {
                    // RotateRow reports how many columns it has drawn. The position moves on by
                    // the same number, and the plain loop finishes the rest, or the whole stretch
                    // when the wide path is not available.
                    const int32_t done = avx2::RotateRow(row + a, picture, static_cast<int32_t>(sourcePitch), x, y,
                                                         stepX, stepY, b - a);
                    a += done;
                    x += static_cast<int64_t>(done) * stepX;
                    y += static_cast<int64_t>(done) * stepY;
                }
                for (int32_t j = a; j < b; ++j, x += stepX, y += stepY) {
                    row[j] = picture[(y >> 32) * sourcePitch + (x >> 32)];
                }
            }
        }
        // The band is complete at this point, but both surfaces are still locked. The end row is
        // exclusive: 70 rows are reported as 0 to 32, 32 to 64 and 64 to 70.
        if (drawn != nullptr) drawn(context, top, top + tileRows);
    }
    destination->Unlock();
    return Unlock();
}
