#pragma once
// Makers of every per-pixel stage (not for use outside the library; Filter builds them from its
// inputs). The definitions are documented in Filter.h beside the filter names.

#include "platform/fx/Kernel.h"

#include <array>
#include <memory>

namespace fx::detail {

using KernelPtr = std::shared_ptr<const Kernel>;

enum class BlendMode { SourceOver, Screen, Overlay, Lighten, Luminosity, Color, Multiply, Divide, SoftLight };

KernelPtr makeColorControls(float brightness, float contrast, float saturation);
KernelPtr makeExposure(float ev);
KernelPtr makeVibrance(float amount);
KernelPtr makeVignette(float intensity, float radius, const Extent& extent);
KernelPtr makeHueAdjust(float angle);
KernelPtr makeColorPolynomial(const Vector& red, const Vector& green, const Vector& blue,
                              const Vector& alpha);
KernelPtr makeToneCurve(const std::array<Vector, 5>& points);
KernelPtr makeColorMatrix(const Vector& r, const Vector& g, const Vector& b, const Vector& a,
                          const Vector& bias);
KernelPtr makeHighlightShadow(float highlight, float shadow);
// rgb' = M · (r, g, b, 1) with M given as three rows of four; alpha unchanged.
KernelPtr makeAffineColor(const std::array<std::array<float, 4>, 3>& rows);
// One kernel for two affine kernels run one after the other (`first`, then `second`), or null when
// either is not affine. Linear (domain Any) when both are.
KernelPtr composeAffine(const Kernel& first, const Kernel& second);
KernelPtr makeBlend(BlendMode mode);

std::shared_ptr<const PixelSource> makeLinearGradient(const Vector& point0, const Vector& point1,
                                                      const Vector& color0, const Vector& color1);

// A natural cubic spline through up to five points, for the tone curve: sorted by x, points with
// an x already seen are dropped, straight lines with the end slopes outside the points.
class ToneSpline {
public:
    explicit ToneSpline(const std::array<Vector, 5>& points);
    float operator()(float x) const;

    // Pieces: [-inf, x0), [x0, x1), ..., [x(n-1), +inf); y = y_i + d (s_i + d (c2_i + d c3_i)).
    static constexpr int kMaxPieces = 6;
    int pieces = 1;
    std::array<float, kMaxPieces> start{};  // x where piece i begins (piece 0: -inf, unused)
    std::array<float, kMaxPieces> origin{}; // x the piece's polynomial is centred on
    std::array<float, kMaxPieces> y{};
    std::array<float, kMaxPieces> s{};
    std::array<float, kMaxPieces> c2{};
    std::array<float, kMaxPieces> c3{};
};

} // namespace fx::detail
