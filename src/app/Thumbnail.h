// Save thumbnails: an 800×600 picture shrunk into a 640×480 box by sampling blocks.
#pragma once
#include <cstdint>

class Surface;

// The size of `width` × `height` fitted into `maxWidth` × `maxHeight`, aspect kept.
void FitThumbnailSize(int32_t width, int32_t height, int32_t maxWidth, int32_t maxHeight, int32_t* outWidth,
                      int32_t* outHeight);
// (Re)creates `destination` at `width` (raised to a multiple of 8) × `height` and fills it with
// block averages of the 32-bit `source`. 1 on success, 0 on failure.
int ShrinkSurface(int32_t width, int32_t height, Surface* source, Surface* destination);
// FitThumbnailSize of the source's size, then ShrinkSurface.
int MakeThumbnail(Surface* source, Surface* destination, int32_t maxWidth, int32_t maxHeight);
