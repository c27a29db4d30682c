// The dissolve of both pixel sizes: sixteen steps, each copying one pixel of every 4 × 4 cell.
#pragma once
#include <cstddef>
#include <cstdint>

#include "engine/Surface.h"

// Column and row offsets inside each 4 × 4 cell of the sixteen dissolve steps; together they
// visit every pixel of the cell once.
struct DissolveOffset {
    int32_t column;
    int32_t row;
};
constexpr DissolveOffset kDissolveOffsets[16] = {
    {1, 1}, {3, 3}, {1, 3}, {3, 1}, {0, 0}, {2, 2}, {0, 2}, {2, 0},
    {1, 0}, {3, 2}, {1, 2}, {3, 0}, {0, 1}, {2, 3}, {0, 3}, {2, 1},
};

// Copies the area's pixels of one step (0 to 15) from the source.
template <typename Pixel>
inline void CopyDissolveCells(const PixelAreaOf<Pixel>& a, int32_t step) {
    const DissolveOffset offset = kDissolveOffsets[step];
    for (int32_t j = offset.row; j < a.height; j += 4) {
        Pixel* d = a.dest + static_cast<ptrdiff_t>(j) * a.destPitch;
        const Pixel* s = a.source + static_cast<ptrdiff_t>(j) * a.sourcePitch;
        for (int32_t i = offset.column; i < a.width; i += 4) d[i] = s[i];
    }
}
