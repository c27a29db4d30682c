// Fills and filters of the 16-bit surface, and the prologue its operations share.
#include <algorithm>
#include <cmath>
#include <cstddef>

#include "engine/Surface16.h"
#include "engine/Surface16Tables.h"

using namespace pixel16;

namespace {

// Largest multiple of n at or below v (v may be negative).
int64_t FloorToMultiple(int64_t v, int64_t n) {
    // Division truncates toward zero, so a negative v with a remainder needs one more step down:
    // for v = -5 and n = 4, q goes from -1 to -2 and the result is -8. An exact -8 stays -8. n
    // must be positive.
    int64_t q = v / n;
    if (v % n != 0 && v < 0) --q;
    return q * n;
}

// op may change the pixel in place through the reference. It is not called at all when the area is
// 0 × 0, which is how an empty rectangle passes through the operations without drawing.
template <typename Op>
void EachDest(const PixelArea16& a, Op op) {
    for (int32_t j = 0; j < a.height; ++j) {
        uint16_t* row = a.dest + static_cast<ptrdiff_t>(j) * a.destPitch;
        for (int32_t i = 0; i < a.width; ++i) op(row[i]);
    }
}

}  // namespace

// The drawing operations index g_tables without checking that it is filled, so the tables have to
// exist before the first of them runs; building them in the constructor ensures that.
Surface16::Surface16() { BuildTables(); }

// ---- shared prologue ----

int Surface16::BeginArea(const Rect* rect, PixelArea16* area) {
    Rect r;
    ResolveRect(&r, rect);
    int32_t w = r.right - r.left;
    int32_t h = r.bottom - r.top;
    // Only a rectangle negative in both directions counts as clipped away. With w = -3 and h = 5
    // the surface is still locked, the area becomes 0 × 0, and the operation ends with the
    // ordinary result of Unlock.
    if (w < 0 && h < 0) return kStatusClippedAway;
    auto* pixels = static_cast<uint16_t*>(Lock());
    if (pixels == nullptr) return info.lastStatus;
    *area = {};
    // Either both sizes are positive or both are 0, so callers can loop without testing for
    // negative values.
    area->width = w > 0 && h > 0 ? w : 0;
    area->height = w > 0 && h > 0 ? h : 0;
    area->destPitch = info.pitch;
    // An empty area keeps the pointer at the first pixel instead of forming an address from
    // coordinates that may lie outside. Otherwise the offset counts pixels: top 2, left 3 and
    // pitch 640 give 1283.
    area->dest = pixels + (area->width > 0 ? static_cast<ptrdiff_t>(r.top) * info.pitch + r.left : 0);
    return -1;
}

int Surface16::BeginBlitArea(int32_t x, int32_t y, Surface* source, const Rect* sourceRect, PixelArea16* area) {
    if (source == nullptr) return kStatusNullPointer;
    Rect r;
    SourceRect(&r, sourceRect, source);
    // Clipping may move x, y and r together, so the sizes and start pointers below must be worked
    // out after it, from the changed values.
    ClipBlit(&x, &y, source, &r);
    int32_t w = r.right - r.left;
    int32_t h = r.bottom - r.top;
    if (w < 0 && h < 0) return kStatusClippedAway;
    auto* pixels = static_cast<uint16_t*>(Lock());
    if (pixels == nullptr) return info.lastStatus;
    // The source memory is read as uint16_t, so source must hold 16-bit pixels. When source is
    // this same surface it is locked twice here, and EndArea unlocks it twice to match.
    auto* from = static_cast<const uint16_t*>(source->Lock());
    if (from == nullptr) {
        // The destination was locked first, so it has to be released before the source's failure
        // is reported.
        Unlock();
        return source->info.lastStatus;
    }
    bool draws = w > 0 && h > 0;
    *area = {};
    area->width = draws ? w : 0;
    area->height = draws ? h : 0;
    area->destPitch = info.pitch;
    area->sourcePitch = source->Pitch();
    // This is the column after clipping; the alternating blits take the phase of their pattern
    // from it.
    area->column = x;
    area->dest = pixels + (draws ? static_cast<ptrdiff_t>(y) * info.pitch + x : 0);
    area->source = from + (draws ? static_cast<ptrdiff_t>(r.top) * source->Pitch() + r.left : 0);
    return -1;
}

int Surface16::BeginMaskArea(int32_t x, int32_t y, Surface* source, const Rect* sourceRect, Surface* mask,
                             int32_t maskX, int32_t maskY, PixelArea16* area) {
    if (source == nullptr || mask == nullptr) return kStatusNullPointer;
    Rect r;
    SourceRect(&r, sourceRect, source);
    // The mask position is clipped along with the other two, so that one offset (i, j) means
    // matching pixels in destination, source and mask.
    ClipBlitMask(&x, &y, source, &r, mask, &maskX, &maskY);
    int32_t w = r.right - r.left;
    int32_t h = r.bottom - r.top;
    if (w < 0 && h < 0) return kStatusClippedAway;
    auto* pixels = static_cast<uint16_t*>(Lock());
    if (pixels == nullptr) return info.lastStatus;
    auto* from = static_cast<const uint16_t*>(source->Lock());
    if (from == nullptr) {
        Unlock();
        return source->info.lastStatus;
    }
    auto* weights = static_cast<const uint16_t*>(mask->Lock());
    if (weights == nullptr) {
        // Two locks are held by now, and both are given back before the mask's status is returned.
        // A further lock added to this sequence would need the same unwinding at each later exit.
        source->Unlock();
        Unlock();
        return mask->info.lastStatus;
    }
    bool draws = w > 0 && h > 0;
    *area = {};
    area->width = draws ? w : 0;
    area->height = draws ? h : 0;
    area->destPitch = info.pitch;
    area->sourcePitch = source->Pitch();
    area->maskPitch = mask->Pitch();
    area->column = x;
    area->dest = pixels + (draws ? static_cast<ptrdiff_t>(y) * info.pitch + x : 0);
    area->source = from + (draws ? static_cast<ptrdiff_t>(r.top) * source->Pitch() + r.left : 0);
    // The mask has its own start and pitch, so it need not have the size of the source or start at
    // the same place.
    area->mask = weights + (draws ? static_cast<ptrdiff_t>(maskY) * mask->Pitch() + maskX : 0);
    return -1;
}

// Pass the same source and mask that the Begin call locked, and null for those it did not. Only
// the result of this surface's own Unlock is returned; the other two are dropped.
int Surface16::EndArea(Surface* source, Surface* mask) {
    if (source != nullptr) source->Unlock();
    if (mask != nullptr) mask->Unlock();
    return Unlock();
}

// ---- fills and colour operations ----

int Surface16::Fill(uint32_t colour, const Rect* rect) {
    PixelArea16 a;
    int status = BeginArea(rect, &a);
    if (status != -1) return status;
    const uint16_t k = ColourToPixel16(colour);
    for (int32_t j = 0; j < a.height; ++j) std::fill_n(a.dest + static_cast<ptrdiff_t>(j) * a.destPitch, a.width, k);
    return EndArea(nullptr, nullptr);
}

int Surface16::FrameRect(uint32_t colour, const Rect* rect) {
    Rect r;
    ResolveRect(&r, rect);
    int32_t w = r.right - r.left;
    int32_t h = r.bottom - r.top;
    if (w < 0 && h < 0) return kStatusClippedAway;
    // This is why FrameRect does not use BeginArea: a height of 0 or less has its own status here.
    // A width of 0 or less with a positive height goes on, draws nothing and returns the result of
    // Unlock.
    if (h <= 0) return kStatusEmptyRect;
    auto* pixels = static_cast<uint16_t*>(Lock());
    if (pixels == nullptr) return info.lastStatus;
    if (w > 0) {
        const uint16_t k = ColourToPixel16(colour);
        auto at = [&](int32_t x, int32_t y) -> uint16_t& { return pixels[static_cast<ptrdiff_t>(y) * info.pitch + x]; };
        for (int32_t y = r.top; y < r.bottom; ++y) {
            at(r.left, y) = k;
            // right and bottom lie one past the last pixel, hence the - 1. In a rectangle one
            // pixel wide both writes hit the same column, and the corners are written again by the
            // loop over x, with the same value.
            at(r.right - 1, y) = k;
        }
        for (int32_t x = r.left; x < r.right; ++x) {
            at(x, r.top) = k;
            at(x, r.bottom - 1) = k;
        }
    }
    return Unlock();
}

namespace {

// The colour operations differ only in their table.
int ColourTable(Surface16* surface, int status, const PixelArea16& a, const uint8_t (&table)[32][32],
                uint32_t colour) {
    // The callers hand over the BeginArea status unchecked. When it is not -1, the area may not
    // have been filled in, so it must not be read before this test.
    if (status != -1) return status;
    const uint16_t k = ColourToPixel16(colour);
    EachDest(a, [&](uint16_t& d) { d = PerChannel(table, d, k); });
    // EndArea is protected and out of reach for a free function. Without a source or mask it would
    // only do this Unlock.
    return surface->Unlock();
}

}  // namespace

int Surface16::AddColor(uint32_t colour, const Rect* rect) {
    PixelArea16 a;
    int status = BeginArea(rect, &a);
    return ColourTable(this, status, a, g_tables.add, colour);
}

int Surface16::SubColor(uint32_t colour, const Rect* rect) {
    PixelArea16 a;
    int status = BeginArea(rect, &a);
    return ColourTable(this, status, a, g_tables.subtract, colour);
}

int Surface16::ScreenColor(uint32_t colour, const Rect* rect) {
    PixelArea16 a;
    int status = BeginArea(rect, &a);
    return ColourTable(this, status, a, g_tables.screen, colour);
}

int Surface16::MultiplyColor(uint32_t colour, const Rect* rect) {
    PixelArea16 a;
    int status = BeginArea(rect, &a);
    return ColourTable(this, status, a, g_tables.multiply, colour);
}

int Surface16::GreyAverage(const Rect* rect) {
    PixelArea16 a;
    int status = BeginArea(rect, &a);
    if (status != -1) return status;
    EachDest(a, [](uint16_t& d) {
        // The division rounds down, so pure red (31, 0, 0) gives 10, and the result never passes
        // 31.
        uint32_t g = (Red(d) + Green(d) + Blue(d)) / 3;
        d = Pack(g, g, g);
    });
    return EndArea(nullptr, nullptr);
}

int Surface16::GreyWeighted(const Rect* rect) {
    PixelArea16 a;
    int status = BeginArea(rect, &a);
    if (status != -1) return status;
    EachDest(a, [](uint16_t& d) {
        // Each term is rounded down on its own before the sum: white (31, 31, 31) gives 12 + 15 +
        // 3 = 30, so the result fits in 5 bits.
        uint32_t g = 12 * Red(d) / 31 + Green(d) / 2 + Blue(d) / 8;
        d = Pack(g, g, g);
    });
    return EndArea(nullptr, nullptr);
}

int Surface16::Sepia(const Rect* rect) {
    PixelArea16 a;
    int status = BeginArea(rect, &a);
    if (status != -1) return status;
    // Single-precision constants, double-precision arithmetic, as on 32-bit pixels.
    const double redWeight = 0.3f, greenWeight = 0.59f, blueWeight = 0.11f, scale = 1.0f / 64.0f;
    EachDest(a, [&](uint16_t& d) {
        // For white the weighted sum is about 31, so x is about 0.484 and the pixel becomes (29,
        // 24, 17). These are the largest values the three factors can give, so no channel exceeds
        // 31.
        double x = (Red(d) * redWeight + Green(d) * greenWeight + Blue(d) * blueWeight) * scale;
        d = Pack(static_cast<uint32_t>(60 * x), static_cast<uint32_t>(50 * x), static_cast<uint32_t>(36 * x));
    });
    return EndArea(nullptr, nullptr);
}

int Surface16::Mosaic(int32_t blockSize, const Rect* rect, int32_t step, int32_t gridX, int32_t gridY) {
    if (blockSize < 1 || step < 1) return kStatusBadArgument;
    // A step past the surface samples the first pixel alone either way; this keeps x + step
    // in range.
    step = std::min(step, std::max(info.width, info.height) + 1);
    Rect r;
    ResolveRect(&r, rect);
    if (r.right - r.left < 0 && r.bottom - r.top < 0) return kStatusClippedAway;
    auto* pixels = static_cast<uint16_t*>(Lock());
    if (pixels == nullptr) return info.lastStatus;
    const int64_t n = blockSize;
    // Cells are laid out from the grid origin, not from the rectangle. With top 10, gridY 3 and
    // blocks of 8, the first cell starts at 3 and is cut to row 10 alone; the next starts at 11.
    // The 64-bit arithmetic keeps cellTop + n from overflowing for a huge block size.
    for (int64_t cellTop = FloorToMultiple(r.top - int64_t{gridY}, n) + gridY; cellTop < r.bottom; cellTop += n) {
        int32_t top = static_cast<int32_t>(std::max<int64_t>(cellTop, r.top));
        int32_t bottom = static_cast<int32_t>(std::min<int64_t>(cellTop + n, r.bottom));
        for (int64_t cellLeft = FloorToMultiple(r.left - int64_t{gridX}, n) + gridX; cellLeft < r.right;
             cellLeft += n) {
            int32_t left = static_cast<int32_t>(std::max<int64_t>(cellLeft, r.left));
            int32_t right = static_cast<int32_t>(std::min<int64_t>(cellLeft + n, r.right));
            // The step is not raised for large cells here, so a cell may hold any number of
            // samples: the sums run in 64 bits.
            uint64_t red = 0, green = 0, blue = 0, count = 0;
            // Sampling starts at the corner of the cut cell, so a cell with any pixels gives at
            // least one sample, however large the step.
            for (int32_t y = top; y < bottom; y += step) {
                const uint16_t* row = pixels + static_cast<ptrdiff_t>(y) * info.pitch;
                for (int32_t x = left; x < right; x += step) {
                    red += Red(row[x]);
                    green += Green(row[x]);
                    blue += Blue(row[x]);
                    ++count;
                }
            }
            // A rectangle that is empty in just one direction gets past the test above and can
            // produce cells without pixels. Skipping them avoids a division by zero and a fill
            // over a reversed range.
            if (count == 0) continue;
            const uint16_t average = Pack(static_cast<uint32_t>(red / count), static_cast<uint32_t>(green / count),
                                          static_cast<uint32_t>(blue / count));
            // Writing in place works because all samples of the cell have been read by now and
            // cells do not overlap, so no later cell reads these pixels.
            for (int32_t y = top; y < bottom; ++y) {
                std::fill(pixels + static_cast<ptrdiff_t>(y) * info.pitch + left,
                          pixels + static_cast<ptrdiff_t>(y) * info.pitch + right, average);
            }
        }
    }
    return Unlock();
}

int Surface16::Blur(int32_t radius, Surface* source, const Rect* rect, int32_t step) {
    if (radius < 1 || step < 1) return kStatusBadArgument;
    if (source == nullptr) return kStatusNullPointer;
    Rect r;
    ResolveRect(&r, rect);
    // The source is read at the same coordinates as the destination is written, so the rectangle
    // must fit inside both surfaces.
    r.right = std::min(r.right, source->Width());
    r.bottom = std::min(r.bottom, source->Height());
    if (r.right - r.left < 0 && r.bottom - r.top < 0) return kStatusClippedAway;
    auto* pixels = static_cast<uint16_t*>(Lock());
    if (pixels == nullptr) return info.lastStatus;
    auto* from = static_cast<const uint16_t*>(source->Lock());
    if (from == nullptr) {
        Unlock();
        return source->info.lastStatus;
    }
    // A step longer than both sides reaches no neighbour inside the rectangle, so the cut changes
    // no result; it keeps the additions of step in the loops below from overflowing.
    step = std::min(step, std::max(info.width, info.height) + 1);
    // The distance to the farthest sample is a whole number of steps: radius 5 and step 2 give 4,
    // so samples lie at -4, -2, 0, 2 and 4. A step above the radius gives 0, and the pixel is
    // averaged with nothing else.
    const int32_t reach = step * (radius / step);
    const int32_t sourcePitch = source->Pitch();
    auto firstSample = [step, reach](int32_t v, int32_t edge) {
        int64_t first = int64_t{v} - reach;
        // Moves forward by whole steps, so that the samples stay in line with the pixel itself.
        // For v = 1, edge 0, reach 4 and step 2, first goes from -3 to 1. Starting at the edge
        // instead could miss the centre pixel.
        if (first < edge) first += (edge - first + step - 1) / step * step;
        return static_cast<int32_t>(first);
    };
    auto lastSample = [reach](int32_t v, int32_t end) {
        // The limit need not fall on a sample; the loops just stop at the last one not beyond it.
        return static_cast<int32_t>(std::min<int64_t>(int64_t{v} + reach, end - 1));
    };
    for (int32_t y = r.top; y < r.bottom; ++y) {
        int32_t rowFirst = firstSample(y, r.top);
        int32_t rowLast = lastSample(y, r.bottom);
        for (int32_t x = r.left; x < r.right; ++x) {
            int32_t columnFirst = firstSample(x, r.left);
            int32_t columnLast = lastSample(x, r.right);
            uint32_t red = 0, green = 0, blue = 0, count = 0;
            // Samples are limited to the rectangle, so colours from outside it do not bleed in.
            for (int32_t yy = rowFirst; yy <= rowLast; yy += step) {
                const uint16_t* row = from + static_cast<ptrdiff_t>(yy) * sourcePitch;
                for (int32_t xx = columnFirst; xx <= columnLast; xx += step) {
                    red += Red(row[xx]);
                    green += Green(row[xx]);
                    blue += Blue(row[xx]);
                    ++count;
                }
            }
            // The centre pixel is always among the samples, so count is at least 1. Near the edges
            // the divisor is the smaller number of samples really taken, which keeps the borders
            // from darkening.
            pixels[static_cast<ptrdiff_t>(y) * info.pitch + x] = Pack(red / count, green / count, blue / count);
        }
    }
    source->Unlock();
    return Unlock();
}

int Surface16::Rotate(Surface* destination, float angle, int32_t) {
    // This surface is the picture and destination receives the result. The lock comes before the
    // null test, so that test has to unlock before it returns.
    auto* picture = static_cast<const uint16_t*>(Lock());
    if (picture == nullptr) return info.lastStatus;
    if (destination == nullptr) {
        Unlock();
        return kStatusNullPointer;
    }
    auto* to = static_cast<uint16_t*>(destination->Lock());
    if (to == nullptr) {
        Unlock();
        return destination->info.lastStatus;
    }
    const int32_t width = info.width, height = info.height;
    const int32_t halfWidth = width / 2, halfHeight = height / 2;
    const double c = std::cos(static_cast<double>(angle));
    const double s = std::sin(static_cast<double>(angle));
    // Only the part that both surfaces share is drawn; a larger destination keeps its remaining
    // rows and columns.
    const int32_t columns = std::min(width, destination->Width());
    const int32_t rows = std::min(height, destination->Height());
    for (int32_t i = 0; i < rows; ++i) {
        const double e = i - halfHeight;
        uint16_t* row = to + static_cast<ptrdiff_t>(i) * destination->Pitch();
        for (int32_t j = 0; j < columns; ++j) {
            const double d = j - halfWidth;
            // The mapping runs backwards, from each destination pixel to the picture position that
            // lands there, so the turned picture has no holes. The angle is in radians. At a
            // quarter turn, the pixel 10 rows below the centre comes from about 10 columns left of
            // it; at angle 0, fx = j and fy = i.
            const double fx = halfWidth + d * c - e * s;
            const double fy = halfHeight + d * s + e * c;
            // Truncation toward zero keeps (−1, 0) at 0.
            if (!(fx > -1.0 && fx < width && fy > -1.0 && fy < height)) continue;
            // The nearest pixel is taken by truncation, without mixing neighbours, and copied
            // whole. Destination pixels whose position falls outside the picture were skipped
            // above and keep their old content.
            row[j] = picture[static_cast<ptrdiff_t>(static_cast<int32_t>(fy)) * info.pitch + static_cast<int32_t>(fx)];
        }
    }
    destination->Unlock();
    return Unlock();
}
