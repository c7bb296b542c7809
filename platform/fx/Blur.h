#pragma once
// The Gaussian blur pass (not for use outside the library).

#include "platform/fx/FloatImage.h"

#include <functional>

namespace fx::detail {

// Blurs the part `area` of the frame. `produceRow(y, x, count, rgba)` writes `count` premultiplied
// pixels of the input's row y from column x, interleaved. The result goes to `out`, whose top-left
// pixel is the frame's (originX, originY); pixels of `out` outside `area` are made transparent.
// Everything outside `area` counts as transparent, so edges fade.
void gaussianBlur(float sigma, const Extent& area,
                  const std::function<void(int y, int x, int count, float* rgba)>& produceRow,
                  FloatImage& out, int originX, int originY);

// The recursive filter's coefficients for a sigma. Any sigma >= 0; 0 is the identity.
struct RecursiveGaussian {
    double B = 1, b1 = 0, b2 = 0, b3 = 0; // w[n] = B x[n] + b1 w[n-1] + b2 w[n-2] + b3 w[n-3]
    int tail = 0;                         // samples after which the response has died out
    explicit RecursiveGaussian(float sigma);
    // Up to this sigma the passes run in single precision; wider blurs in double.
    static constexpr float kSinglePrecisionSigma = 24.0f;
};

} // namespace fx::detail
