#pragma once
// Gaussian blur of an alpha-only (A8) or premultiplied ARGB32 buffer, in place, for layer shadows
// and blurred backdrops. Outside the buffer counts as transparent, so pad the buffer by about
// 3 x sigma to keep the whole blurred shape. Separable and split across the worker pool. Small
// sigmas are convolved with the exact kernel; larger ones use three box passes whose combined
// variance equals sigma squared (within a few percent of the true Gaussian).

#include "platform/gfx/Image.h"

#include <cstdint>

namespace gfx {

enum class PixelLayout { A8, ARGB32 };

void gaussianBlur(uint8_t* data, int width, int height, int stride, PixelLayout layout, double sigma);
// Blurs the image's pixels in place (sigma in pixels).
void gaussianBlur(Image& image, double sigma);

} // namespace gfx
