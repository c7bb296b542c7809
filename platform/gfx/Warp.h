#pragma once
// Projective warp of an image by a homography with bilinear sampling: the 3-D tilt of layers.
// Target pixels whose inverse-mapped divisor is not positive (behind the viewer) or that fall
// outside the source stay transparent.

#include "platform/core/Error.h"
#include "platform/gfx/Image.h"
#include "platform/gfx/Transform3D.h"

#include <optional>

namespace gfx {

// The pixels of `source` mapped by `sourceToTarget` (source pixel coordinates to target pixel
// coordinates) into a new image covering `targetRect` of target space; pixel (i, j) of the result is
// target point (targetRect.x + i, targetRect.y + j). Sampling is at pixel centres.
[[nodiscard]] core::Result<ImagePtr> warpImage(const Image& source, const Homography& sourceToTarget,
                                               const IntRect& targetRect);
// The same, reading only the pixels of `sourceRect` (clipped to the source): those outside count as
// transparent, so a source whose painted pixels all lie inside it warps to the same result, and
// target pixels that can only see outside it are not visited.
[[nodiscard]] core::Result<ImagePtr> warpImage(const Image& source, const IntRect& sourceRect,
                                               const Homography& sourceToTarget, const IntRect& targetRect);
// The whole-pixel box of the source rectangle (0, 0, w, h) mapped by the homography, clipped to
// `clip` (where the map goes behind the viewer the box may reach the clip's edges). Empty when
// nothing can be seen.
IntRect warpedBounds(int sourceWidth, int sourceHeight, const Homography& sourceToTarget,
                     const IntRect& clip);
// The same for a rectangle of source pixels.
IntRect warpedBounds(const IntRect& sourceRect, const Homography& sourceToTarget, const IntRect& clip);

} // namespace gfx
