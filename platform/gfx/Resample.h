#pragma once
// Resampling of premultiplied ARGB32 pixels with the filter a context draws a scaled image with at
// the default interpolation: when shrinking by more than a quarter, each target pixel averages the
// source pixels under it (a box as wide as the scale, at most 16 source pixels, convolved with a
// pixel-wide box); otherwise bilinear. The edges are padded. The filter is separable and applied in
// two passes, down the columns and then along the rows, with its weights worked out exactly for
// every target row and column: a part of a picture resampled alone gives the same pixels as the
// whole. Used by ImageOps (library-internal).

#include "platform/gfx/Geometry.h"
#include "platform/gfx/Image.h"

namespace gfx::resample {

// Draws all of `image` stretched over `rect` of `target` (in pixels), inside `clip` (whole pixels,
// within the target), over what is there (`over`) or replacing it. Rows are shared out over the
// worker pool.
void drawStretched(const Image& image, Image& target, const Rect& rect, const IntRect& clip, bool over);

} // namespace gfx::resample
