// Mask blends, rule copy and colour dodge of the 16-bit surface.
#include <cstddef>

#include "engine/Surface16.h"
#include "engine/Surface16Tables.h"

using namespace pixel16;

namespace {

// Each plane steps by its own pitch, counted in 16-bit pixels, and the row offset is widened to
// ptrdiff_t before it is multiplied. The operation gets the destination by reference, so one that
// returns without writing leaves the pixel as it was.
template <typename Op>
void EachTriple(const PixelArea16& a, Op op) {
    for (int32_t j = 0; j < a.height; ++j) {
        uint16_t* d = a.dest + static_cast<ptrdiff_t>(j) * a.destPitch;
        const uint16_t* s = a.source + static_cast<ptrdiff_t>(j) * a.sourcePitch;
        const uint16_t* m = a.mask + static_cast<ptrdiff_t>(j) * a.maskPitch;
        for (int32_t i = 0; i < a.width; ++i) op(d[i], s[i], m[i]);
    }
}

// ((d + 1) / (32 − c)) × 31, division first, truncated and limited to 31: the 32-bit dodge
// with 5-bit channels.
inline uint32_t Dodge(uint32_t d, uint32_t c) {
    // With c at most 31 the divisor stays at 1 or more. For d = 10 and c = 16 this is 11 / 16 × 31
    // = 21.3, giving 21; with c = 0 it is 10.66, which truncates back to d.
    double v = (static_cast<double>(d + 1) / static_cast<double>(32 - c)) * 31.0;
    // Pack does not mask its arguments, so a result over 31 would spill into the next channel.
    return v >= 31.0 ? 31u : static_cast<uint32_t>(v);
}

}  // namespace

int Surface16::BlitMask(int32_t x, int32_t y, Surface* source, const Rect* sourceRect, Surface* mask, int32_t maskX,
                        int32_t maskY) {
    PixelArea16 a;
    int status = BeginMaskArea(x, y, source, sourceRect, mask, maskX, maskY, &a);
    // A status of -1 means that the area is ready; anything else goes straight back to the caller
    // without EndArea.
    if (status != -1) return status;
    // Every pixel: a mask channel of 0 gives d back exactly.
    EachTriple(a, [](uint16_t& d, uint16_t s, uint16_t m) { d = PerChannel(g_tables.blend, d, s, m); });
    return EndArea(source, mask);
}

int Surface16::BlitMaskOverMultiply(int32_t x, int32_t y, Surface* source, const Rect* sourceRect, Surface* mask,
                                    int32_t maskX, int32_t maskY) {
    PixelArea16 a;
    int status = BeginMaskArea(x, y, source, sourceRect, mask, maskX, maskY, &a);
    if (status != -1) return status;
    // A zero mask channel does not leave the destination alone here: it multiplies. With d = 20
    // and s = 10, m = 0 gives 6 and m = 31 gives 10, the source itself.
    EachTriple(a, [](uint16_t& d, uint16_t s, uint16_t m) { d = PerChannel(g_tables.overMultiply, d, s, m); });
    return EndArea(source, mask);
}

int Surface16::RuleCopy(int32_t x, int32_t y, Surface* source, const Rect* sourceRect, Surface* mask, int32_t maskX,
                        int32_t maskY, int32_t value) {
    PixelArea16 a;
    int status = BeginMaskArea(x, y, source, sourceRect, mask, maskX, maskY, &a);
    if (status != -1) return status;
    // The rule's values are 8-bit levels; the mask holds 5-bit channels.
    const int32_t wanted = value >> 3;
    EachTriple(a, [wanted](uint16_t& d, uint16_t s, uint16_t m) {
        // Only the mask's blue channel decides. Eight neighbouring values share one level, so 200
        // to 207 all look for 25, and a value of 256 or more matches no pixel.
        if (static_cast<int32_t>(Blue(m)) == wanted) d = s;
    });
    return EndArea(source, mask);
}

int Surface16::ColorDodgeMask(int32_t x, int32_t y, Surface* source, const Rect* sourceRect, Surface* mask,
                              int32_t maskX, int32_t maskY) {
    PixelArea16 a;
    int status = BeginMaskArea(x, y, source, sourceRect, mask, maskX, maskY, &a);
    if (status != -1) return status;
    const auto& multiply = g_tables.multiply;
    EachTriple(a, [&](uint16_t& d, uint16_t s, uint16_t m) {
        // A zero mask would scale the source to 0, and a dodge by 0 returns d, so leaving early
        // skips work without changing a channel.
        if (m == 0) return;
        d = Pack(Dodge(Red(d), multiply[Red(s)][Red(m)]), Dodge(Green(d), multiply[Green(s)][Green(m)]),
                 Dodge(Blue(d), multiply[Blue(s)][Blue(m)]));
    });
    return EndArea(source, mask);
}

// This method and the five after it return their status without touching a surface, so no lock has
// to be released.
int Surface16::BlitMaskAlpha(int32_t, int32_t, Surface*, const Rect*, Surface*, int32_t, int32_t, float) {
    return kStatusUnsupportedType;
}

int Surface16::BlitMaskMultiply(int32_t, int32_t, Surface*, const Rect*, Surface*, int32_t, int32_t) {
    return kStatusUnsupportedType;
}

int Surface16::ColorDodge(int32_t, int32_t, Surface*, const Rect*) { return kStatusUnsupportedType; }

int Surface16::ColorDodgeKey(int32_t, int32_t, Surface*, const Rect*, uint32_t) { return kStatusUnsupportedType; }

int Surface16::ColorDodgeColor(int32_t, int32_t, uint32_t, const Rect*) { return kStatusUnsupportedType; }

int Surface16::OverlayGreyMask(int32_t, int32_t, Surface*, const Rect*, Surface*, int32_t, int32_t) {
    return kStatusUnsupportedType;
}
