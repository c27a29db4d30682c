// Row kernels of the per-frame pixel operations: four pixels per step with SSE2 where the
// compiler offers it, then a remainder loop on the plain formula; the results are those of the
// plain formula bit for bit.
#pragma once
#include <cstdint>

#include "engine/PixelMath.h"

namespace pixel {

// d = BlendPixel(d, s, k) for n pixels.
void BlendRow(uint32_t* d, const uint32_t* s, int32_t n, const Levels& k);
// d = s unless s equals the key (surface order), for n pixels.
void KeyRow(uint32_t* d, const uint32_t* s, int32_t n, uint32_t key);
// d = MaskBlend(d, s, m) where the mask pixel is not 0, for n pixels.
void MaskRow(uint32_t* d, const uint32_t* s, const uint32_t* m, int32_t n);
// d = MultiplyPixel(d, k) and d = ScreenPixel(d, k), k in surface order, for n pixels.
void MultiplyRow(uint32_t* d, int32_t n, uint32_t k);
void ScreenRow(uint32_t* d, int32_t n, uint32_t k);

}  // namespace pixel
