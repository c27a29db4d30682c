// Mask blends, rule copy and colour dodge of the 32-bit surface.
#include <algorithm>
#include <cstddef>

#include "engine/PixelKernels.h"
#include "engine/PixelMath.h"
#include "engine/Surface.h"

using namespace pixel;

namespace {

// ((d + 1) / (256 − c)) × 255, division first, truncated and limited to 255.
inline uint32_t Dodge(uint32_t d, uint32_t c) {
    // With c at most 255 the divisor stays at 1 or more. For d = 100 and c = 128 this is 101 / 128
    // × 255 = 201.2, giving 201. With c = 0 the result truncates back to d, so a black source
    // channel changes nothing.
    double v = (static_cast<double>(d + 1) / static_cast<double>(256 - c)) * 255.0;
    return v >= 255.0 ? 255u : static_cast<uint32_t>(v);
}

inline uint32_t DodgePixel(uint32_t d, uint32_t c) { return PerChannel(d, c, Dodge); }

}  // namespace

int Surface32::BlitMask(int32_t x, int32_t y, Surface* source, const Rect* sourceRect, Surface* mask, int32_t maskX,
                        int32_t maskY) {
    PixelArea a;
    int status = BeginMaskArea(x, y, source, sourceRect, mask, maskX, maskY, &a);
    // As in the other methods here, -1 means that the area is open; only then is EndArea due.
    if (status != -1) return status;
    for (int32_t j = 0; j < a.height; ++j) {
        MaskRow(a.dest + static_cast<ptrdiff_t>(j) * a.destPitch, a.source + static_cast<ptrdiff_t>(j) * a.sourcePitch,
                a.mask + static_cast<ptrdiff_t>(j) * a.maskPitch, a.width);
    }
    return EndArea(source, mask);
}

// Scales the mask by the opacity and hands the result to the normal mask blend. The first test is
// written as a negation so that a NaN, which fails every comparison, also becomes 0.
int Surface32::BlitMaskAlpha(int32_t x, int32_t y, Surface* source, const Rect* sourceRect, Surface* mask,
                             int32_t maskX, int32_t maskY, float opacity) {
    // Outside 0 to 1 the weights would leave the channel range.
    if (!(opacity >= 0.0f)) opacity = 0.0f;
    if (opacity > 1.0f) opacity = 1.0f;
    PixelArea a;
    int status = BeginMaskArea(x, y, source, sourceRect, mask, maskX, maskY, &a);
    if (status != -1) return status;
    EachTriple(a, [opacity](uint32_t& d, uint32_t s, uint32_t m) {
        if (m == 0) return;
        // The scaled level is truncated: 255 at an opacity of 0.5 gives 127.
        auto scale = [opacity](uint32_t v) { return static_cast<uint32_t>(static_cast<float>(v) * opacity); };
        d = MaskBlend(d, s, Pack(scale(Red(m)), scale(Green(m)), scale(Blue(m))));
    });
    return EndArea(source, mask);
}

int Surface32::BlitMaskMultiply(int32_t x, int32_t y, Surface* source, const Rect* sourceRect, Surface* mask,
                                int32_t maskX, int32_t maskY) {
    PixelArea a;
    int status = BeginMaskArea(x, y, source, sourceRect, mask, maskX, maskY, &a);
    if (status != -1) return status;
    EachTriple(a, [](uint32_t& d, uint32_t s, uint32_t m) {
        // The blended pixel is multiplied by the source once more: a blended channel of 200 and a
        // source channel of 128 give 100. A zero mask is not skipped, so the multiplication
        // reaches those pixels too.
        d = PerChannel(MaskBlend(d, s, m), s, [](uint32_t e, uint32_t v) { return (e * v) >> 8; });
    });
    return EndArea(source, mask);
}

int Surface32::BlitMaskOverMultiply(int32_t x, int32_t y, Surface* source, const Rect* sourceRect, Surface* mask,
                                    int32_t maskX, int32_t maskY) {
    PixelArea a;
    int status = BeginMaskArea(x, y, source, sourceRect, mask, maskX, maskY, &a);
    if (status != -1) return status;
    // The mask moves from the product to the plain source. With d = 200 and s = 100, m = 0 gives
    // 78 and m = 255 gives 100. The divisions run from left to right, each truncating, so
    // regrouping them would change results.
    auto channel = [](uint32_t d, uint32_t s, uint32_t m) { return d * s / 255 * (255 - m) / 255 + m * s / 255; };
    EachTriple(a, [&](uint32_t& d, uint32_t s, uint32_t m) {
        d = Pack(channel(Red(d), Red(s), Red(m)), channel(Green(d), Green(s), Green(m)),
                 channel(Blue(d), Blue(s), Blue(m)));
    });
    return EndArea(source, mask);
}

int Surface32::RuleCopy(int32_t x, int32_t y, Surface* source, const Rect* sourceRect, Surface* mask, int32_t maskX,
                        int32_t maskY, int32_t value) {
    PixelArea a;
    int status = BeginMaskArea(x, y, source, sourceRect, mask, maskX, maskY, &a);
    if (status != -1) return status;
    const uint32_t wanted = static_cast<uint32_t>(value);
    EachTriple(a, [wanted](uint32_t& d, uint32_t s, uint32_t m) {
        // Only the lowest byte of the mask is compared, but with the full value: a negative value
        // or one above 255 matches no pixel.
        if ((m & 0xFF) == wanted) d = s;
    });
    return EndArea(source, mask);
}

int Surface32::ColorDodge(int32_t x, int32_t y, Surface* source, const Rect* sourceRect) {
    PixelArea a;
    int status = BeginBlitArea(x, y, source, sourceRect, &a);
    if (status != -1) return status;
    EachPair(a, [](uint32_t& d, uint32_t s) { d = DodgePixel(d, s); });
    return EndArea(source, nullptr);
}

int Surface32::ColorDodgeKey(int32_t x, int32_t y, Surface* source, const Rect* sourceRect, uint32_t key) {
    PixelArea a;
    int status = BeginBlitArea(x, y, source, sourceRect, &a);
    if (status != -1) return status;
    const uint32_t k = ColourToPixel(key);
    EachPair(a, [k](uint32_t& d, uint32_t s) {
        // Source pixels equal to the key in all 32 bits leave the destination untouched.
        if (s != k) d = DodgePixel(d, s);
    });
    return EndArea(source, nullptr);
}

int Surface32::ColorDodgeColor(int32_t x, int32_t y, uint32_t colour, const Rect* rect) {
    // A null rectangle is refused rather than taken as the whole surface, because the rectangle
    // supplies the size of the area; its position comes from x and y.
    if (rect == nullptr) return kStatusNullPointer;
    // The subtraction is done in 64 bits, since the difference of two 32-bit edges may not fit in
    // 32.
    const int64_t w = int64_t{rect->right} - rect->left;
    const int64_t h = int64_t{rect->bottom} - rect->top;
    if (w < 0 && h < 0) return kStatusClippedAway;
    // The area is kept inside the surface rather than trusted to lie there.
    auto clamp = [](int64_t v, int32_t limit) { return static_cast<int32_t>(std::clamp<int64_t>(v, 0, limit)); };
    // Both ends are clamped separately, so what hangs over an edge is cut off and not shifted: x =
    // −10 with a width of 30 covers columns 0 to 19. A negative width or height counts as 0, which
    // leaves the loops empty.
    const Rect area = {clamp(x, info.width), clamp(y, info.height), clamp(x + std::max<int64_t>(w, 0), info.width),
                       clamp(y + std::max<int64_t>(h, 0), info.height)};
    auto* pixels = static_cast<uint32_t*>(Lock());
    if (pixels == nullptr) return info.lastStatus;
    const uint32_t k = ColourToPixel(colour);
    for (int32_t j = area.top; j < area.bottom; ++j) {
        uint32_t* row = pixels + static_cast<ptrdiff_t>(j) * info.pitch;
        for (int32_t i = area.left; i < area.right; ++i) row[i] = DodgePixel(row[i], k);
    }
    return Unlock();
}

int Surface32::ColorDodgeMask(int32_t x, int32_t y, Surface* source, const Rect* sourceRect, Surface* mask,
                              int32_t maskX, int32_t maskY) {
    PixelArea a;
    int status = BeginMaskArea(x, y, source, sourceRect, mask, maskX, maskY, &a);
    if (status != -1) return status;
    EachTriple(a, [](uint32_t& d, uint32_t s, uint32_t m) {
        if (m == 0) return;
        // The mask scales the source before the dodge. The shift divides by 256, so even a full
        // mask takes a source channel of 255 down to 254.
        d = DodgePixel(d, PerChannel(s, m, [](uint32_t v, uint32_t w) { return (v * w) >> 8; }));
    });
    return EndArea(source, mask);
}

int Surface32::OverlayGreyMask(int32_t x, int32_t y, Surface* source, const Rect* sourceRect, Surface* mask,
                               int32_t maskX, int32_t maskY) {
    PixelArea a;
    int status = BeginMaskArea(x, y, source, sourceRect, mask, maskX, maskY, &a);
    if (status != -1) return status;
    const float k = 1.0f / 255.0f;
    EachTriple(a, [k](uint32_t& d, uint32_t s, uint32_t m) {
        // Without this return a zero mask would make t = 0 and darken the pixel; instead it keeps
        // its colour.
        if (m == 0) return;
        // Only the red channels of mask, source and destination are read, and the result is
        // written as a grey. t is the masked source brought to the range 0 to 1.
        const float t = static_cast<float>((Red(m) * Red(s)) >> 8) * k;
        const uint32_t o = Red(d);
        int32_t g;
        if (o >= 128) {
            // The upper half works on the inverted values. For o = 200 and t = 127 / 255 the
            // product is 55.2, and 255 − 55 gives 200.
            g = 255 - static_cast<int32_t>((1.0f - t) * (1.0f - static_cast<float>(o) * k) * 2.0f * 255.0f);
        } else {
            // In the lower half the values are multiplied directly and doubled: o = 100 with t =
            // 127 / 255 gives 99.6, truncated to 99.
            g = static_cast<int32_t>(t * (static_cast<float>(o) * k) * 2.0f * 255.0f);
        }
        const uint32_t grey = static_cast<uint32_t>(std::clamp(g, 0, 255));
        d = Pack(grey, grey, grey);
    });
    return EndArea(source, mask);
}
