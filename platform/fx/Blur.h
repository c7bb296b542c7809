#pragma once
// The Gaussian blur pass (not for use outside the library).
//
// The blur is separable: a pass along the rows, then one down the columns. Small sigmas are
// convolved with the exact (sampled, normalised) Gaussian kernel cut at three sigma. From
// kRecursiveSigma up, where an exact kernel grows long, each pass is a fourth-order recursive
// filter run forward and then backward (van Vliet, Young and Verbeek's poles, scaled so the
// variance is exactly sigma squared), as two second-order sections so single precision holds it
// together at any sigma. Either way the 2-D impulse response is within 0.6 percent of the
// sampled Gaussian's peak.

#include "platform/fx/FloatImage.h"

#include <functional>
#include <vector>

namespace fx::detail {

// The filter for one sigma (at least 0.5; smaller values are taken as 0.5).
struct BlurFilter {
    static constexpr float kRecursiveSigma = 3.0f;

    explicit BlurFilter(float sigma);

    bool recursive = false;
    // Exact kernel: 2 * radius + 1 weights summing to one.
    int radius = 0;
    std::vector<float> weights;
    // Recursive: u[n] = b0 x[n] - a1 u[n-1] - a2 u[n-2], then y[n] = u[n] - c1 y[n-1] - c2 y[n-2];
    // forward along the line, then the same backward over the result.
    float b0 = 1, a1 = 0, a2 = 0, c1 = 0, c2 = 0;
    int tail = 0; // samples after the line's end over which the forward response dies out

    // Input further than this from a pixel changes it by less than 1e-4 of the input's range.
    int reach = 0;
};

// Blurs the input into `out`, which covers `output` (its pixel (0, 0) is output's top-left
// corner). `produceRow(y, x, count, data, pixelStride, channelStride, channels)` writes `count`
// premultiplied pixels of the input's row y from column x, channel k of pixel i at
// data + i * pixelStride + k * channelStride floats (RGBA, or the colour alone when `channels` is
// 3); it is asked only for pixels inside `input`, and everything outside `input` counts as
// transparent. `output` must lie inside `input`.
//
// A three-channel `out` (recursive filters only) takes the colour alone: for an input whose alpha
// is a product a(x) b(y) (an opaque photo: one inside its extent, zero outside), the blurred alpha
// is the product of a and b each blurred along its line (blurLine), so it need not be carried
// through the passes.
void gaussianBlur(const BlurFilter& filter, const Extent& input, const Extent& output,
                  const std::function<void(int y, int x, int count, float* data, int pixelStride,
                                           int channelStride, int channels)>& produceRow,
                  FloatImage& out);

// The filter along one line of values, in place, taking everything beyond its ends as zero.
void blurLine(const BlurFilter& filter, std::vector<float>& values);

} // namespace fx::detail
