#pragma once
// Operations on whole images. Each returns a new image and leaves its input untouched; sizes are in
// pixels unless a name says points.

#include "platform/core/Error.h"
#include "platform/gfx/Color.h"
#include "platform/gfx/Image.h"

namespace gfx {

// Resamples to exactly width x height pixels (orientation and scale kept). Shrinking averages every
// source pixel under a target pixel (box filter over a bilinear pre-step), so thumbnails do not
// alias; enlarging is bilinear. Large pictures are resampled in bands of rows on the worker pool.
[[nodiscard]] core::Result<ImagePtr> scaleImage(const Image& image, int pixelWidth, int pixelHeight);
// Draws `image` (upright, all of its stored pixels) stretched over `rect` of `target` (in pixels),
// over what is there, only inside `clip`: resampled as scaleImage() resamples and as a context
// draws at the default interpolation, the edges padded; in bands of rows on the worker pool.
void drawImageScaled(const Image& image, Image& target, const Rect& rect, const Rect& clip);
// Lays `image` over `target` at one pixel per pixel (premultiplied source-over, as a context draws
// it), only inside `rect` (pixels, clipped to both), in bands of rows on the worker pool.
void drawImageOver(const Image& image, Image& target, const IntRect& rect);
// How many source pixels beyond the ones under a target pixel the resampling of scaleImage() and
// drawImageScaled() reads, at most (the filter's reach at the largest shrink, rounded up).
constexpr int kResamplingReach = 9;
// The pixels of a copy scaled by scaleImage() to pixelWidth x pixelHeight that a change to
// `changed` (stored pixels of `image`) reaches, filter footprint included; inside the copy.
IntRect scaledRegion(const Image& image, const IntRect& changed, int pixelWidth, int pixelHeight);
// Makes `region` of `scaled` (a copy of `image` made by scaleImage()) again from the image's
// pixels as they are now and marks it changed. The pixels are those of a new copy to within two
// levels of rounding (the filter's sample positions round with where the region starts), and are
// made from the image alone, so redoing regions over and over does not drift.
void rescaleRegion(const Image& image, Image& scaled, const IntRect& region);
// The stored pixels inside `rect`, clipped to the image; an error when nothing is left.
[[nodiscard]] core::Result<ImagePtr> cropImage(const Image& image, const IntRect& rect);
// The pixels turned as the orientation says, orientation Up (a plain copy when already Up).
[[nodiscard]] core::Result<ImagePtr> redrawUpright(const Image& image);
// The image drawn upright, then the colour painted over it source-atop: shape and anti-aliased
// alpha kept, colour replaced (a template image).
[[nodiscard]] core::Result<ImagePtr> tintImage(const Image& image, const Color& color);
// An image of one colour, `size` in points.
[[nodiscard]] core::Result<ImagePtr> solidColorImage(Size size, const Color& color, double scale = 1);
[[nodiscard]] core::Result<ImagePtr> blankImage(Size size, double scale = 1);
// The mean colour of all pixels, weighted by alpha (a transparent image gives clear).
Color averageColor(const Image& image);
// The smallest box of stored pixels holding every pixel that is not fully clear (all four
// channels zero); empty for a clear image.
IntRect paintedBounds(const Image& image);

} // namespace gfx
