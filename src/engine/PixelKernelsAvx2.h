// AVX2 steps of the row kernels: each does the whole steps of eight pixels it can and returns
// how many pixels it did; the caller finishes the row. Call only when Available().
#pragma once
#include <cstdint>

namespace pixel {
namespace avx2 {

// True when the processor has AVX2 and the wide steps are allowed.
bool Available();
// Tests turn the wide steps off to check the four-pixel ones on the same machine.
void Allow(bool allowed);
int32_t BlendRow(uint32_t* d, const uint32_t* s, int32_t n, uint32_t red, uint32_t green, uint32_t blue);
int32_t MaskRow(uint32_t* d, const uint32_t* s, const uint32_t* m, int32_t n);
int32_t MultiplyRow(uint32_t* d, int32_t n, uint32_t red, uint32_t green, uint32_t blue);
int32_t ScreenRow(uint32_t* d, int32_t n, uint32_t red, uint32_t green, uint32_t blue);
// d[j] = picture[(y >> 32) · pitch + (x >> 32)] with x, y stepped by stepX, stepY per pixel;
// every position sampled must lie inside the picture with x, y ≥ 0.
int32_t RotateRow(uint32_t* d, const uint32_t* picture, int32_t pitch, int64_t x, int64_t y, int64_t stepX,
                  int64_t stepY, int32_t n);

}  // namespace avx2
}  // namespace pixel
