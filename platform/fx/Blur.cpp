#include "platform/fx/Blur.h"

#include "platform/gfx/Parallel.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace fx::detail {

namespace {

struct Coefficients {
    double B, b1, b2, b3;
};

// Young and van Vliet's third-order recursive Gaussian for their parameter q.
Coefficients coefficientsFor(double q) {
    const double q2 = q * q, q3 = q2 * q;
    const double c0 = 1.57825 + 2.44413 * q + 1.4281 * q2 + 0.422205 * q3;
    const double c1 = 2.44413 * q + 2.85619 * q2 + 1.26661 * q3;
    const double c2 = -(1.4281 * q2 + 1.26661 * q3);
    const double c3 = 0.422205 * q3;
    return {1.0 - (c1 + c2 + c3) / c0, c1 / c0, c2 / c0, c3 / c0};
}

// Variance of the causal and anti-causal passes together, from the filter's transfer function
// H(t) = B / D(t), D(t) = 1 - b1 t - b2 t^2 - b3 t^3, at t = 1: twice H''(1) + H'(1) - H'(1)^2.
double varianceOf(const Coefficients& c) {
    const double a = 1.0 - c.b1 - c.b2 - c.b3;
    const double p = c.b1 + 2.0 * c.b2 + 3.0 * c.b3;
    const double q = 2.0 * c.b2 + 6.0 * c.b3;
    return 2.0 * (q / a + (p * p) / (a * a) + p / a);
}

} // namespace

RecursiveGaussian::RecursiveGaussian(float sigmaIn) {
    // One causal and one anti-causal third-order pass (Young and van Vliet), a cost per pixel
    // independent of sigma. Their closed form for q drifts from sigma by up to a fifth, so q is
    // found here such that the filter's variance is exactly sigma^2.
    const double sigma = std::max(double(sigmaIn), 0.0);
    double lo = 0.0, hi = 2.0 * sigma + 2.0;
    for (int i = 0; i < 60; ++i) {
        const double mid = 0.5 * (lo + hi);
        (varianceOf(coefficientsFor(mid)) < sigma * sigma ? lo : hi) = mid;
    }
    const Coefficients c = coefficientsFor(0.5 * (lo + hi));
    b1 = float(c.b1);
    b2 = float(c.b2);
    b3 = float(c.b3);
    // From the rounded feedback terms, so a flat input keeps its level exactly.
    B = float(1.0 - (double(b1) + double(b2) + double(b3)));
    // Follow the causal impulse response until it has fallen below 1e-7 of its peak.
    double w1 = 0, w2 = 0, w3 = 0, peak = 0;
    const int limit = int(30 * sigma) + 64;
    tail = limit;
    for (int n = 0; n < limit; ++n) {
        const double w = (n == 0 ? B : 0.0) + b1 * w1 + b2 * w2 + b3 * w3;
        peak = std::max(peak, std::fabs(w));
        w3 = w2, w2 = w1, w1 = w;
        if (n > 3 && std::fabs(w) + std::fabs(w2) + std::fabs(w3) < 1e-7 * peak) {
            tail = n + 1;
            break;
        }
    }
}

namespace {

// One RGBA pixel as a vector of four floats (GCC and Clang vector extension), so the row pass
// computes all four channels of a step at once.
typedef float Pixel4 __attribute__((vector_size(16)));

inline Pixel4 loadPixel(const float* p) {
    Pixel4 v;
    std::memcpy(&v, p, sizeof v);
    return v;
}
inline void storePixel(float* p, Pixel4 v) { std::memcpy(p, &v, sizeof v); }

// Both passes along R interleaved RGBA lines of `total` pixels (the row and its zero tail). Each
// step depends on the previous one, so R independent lines run side by side to keep the
// arithmetic units busy, and the term with the newest value is added last to shorten the chain.
template <int R> void blurLines(float* const* lines, int total, const RecursiveGaussian& g) {
    const Pixel4 B = {g.B, g.B, g.B, g.B}, b1 = {g.b1, g.b1, g.b1, g.b1};
    const Pixel4 b2 = {g.b2, g.b2, g.b2, g.b2}, b3 = {g.b3, g.b3, g.b3, g.b3};
    Pixel4 w1[R] = {}, w2[R] = {}, w3[R] = {};
    for (int i = 0; i < total; ++i)
        for (int r = 0; r < R; ++r) {
            const Pixel4 w = (B * loadPixel(lines[r] + 4 * i) + b3 * w3[r] + b2 * w2[r]) + b1 * w1[r];
            w3[r] = w2[r], w2[r] = w1[r], w1[r] = w;
            storePixel(lines[r] + 4 * i, w);
        }
    for (int r = 0; r < R; ++r)
        w1[r] = w2[r] = w3[r] = Pixel4{};
    for (int i = total - 1; i >= 0; --i)
        for (int r = 0; r < R; ++r) {
            const Pixel4 w = (B * loadPixel(lines[r] + 4 * i) + b3 * w3[r] + b2 * w2[r]) + b1 * w1[r];
            w3[r] = w2[r], w2[r] = w1[r], w1[r] = w;
            storePixel(lines[r] + 4 * i, w);
        }
}

// Working memory of one thread, kept between passes so no pass allocates.
std::vector<float>& scratch(int which, size_t floats) {
    thread_local std::vector<float> buffers[3];
    std::vector<float>& b = buffers[which];
    if (b.size() < floats) b.resize(floats);
    return b;
}

// One step of the recursion for a run of floats: out = B x + b1 s1 + b2 s2 + b3 s3.
inline void step(float* __restrict out, const float* __restrict x, const float* __restrict s1,
                 const float* __restrict s2, const float* __restrict s3, int n, const RecursiveGaussian& g) {
    const float B = g.B, b1 = g.b1, b2 = g.b2, b3 = g.b3;
    for (int j = 0; j < n; ++j)
        out[j] = B * x[j] + b1 * s1[j] + b2 * s2[j] + b3 * s3[j];
}

} // namespace

void gaussianBlur(float sigma, const Extent& area, const std::function<void(int, int, int, float*)>& produceRow,
                  FloatImage& out, int originX, int originY) {
    // Transparent outside the area.
    const int ax = area.x - originX, ay = area.y - originY;
    for (int y = 0; y < out.height(); ++y) {
        float* row = out.row(y);
        if (y < ay || y >= ay + area.height || area.isEmpty()) {
            std::memset(row, 0, out.rowFloats() * sizeof(float));
            continue;
        }
        std::memset(row, 0, 4 * size_t(std::max(ax, 0)) * sizeof(float));
        const int right = ax + area.width;
        if (right < out.width()) std::memset(row + 4 * size_t(right), 0, 4 * size_t(out.width() - right) * sizeof(float));
    }
    if (area.isEmpty()) return;

    const RecursiveGaussian g(sigma);
    const int w = area.width, h = area.height;

    // Rows: read the input row, blur it with its trailing zeros, keep the area's part.
    constexpr int kLines = 4;
    gfx::parallelFor(0, h, 8, [&](int begin, int end) {
        const size_t lineFloats = 4 * size_t(w + g.tail);
        float* memory = scratch(0, kLines * lineFloats).data();
        float* lines[kLines];
        for (int r = 0; r < kLines; ++r)
            lines[r] = memory + r * lineFloats;
        for (int y = begin; y < end; y += kLines) {
            const int count = std::min(kLines, end - y);
            for (int r = 0; r < count; ++r) {
                std::fill(lines[r] + 4 * size_t(w), lines[r] + lineFloats, 0.0f);
                produceRow(area.y + y + r, area.x, w, lines[r]);
            }
            if (count == kLines) {
                blurLines<kLines>(lines, w + g.tail, g);
            } else {
                for (int r = 0; r < count; ++r)
                    blurLines<1>(lines + r, w + g.tail, g);
            }
            for (int r = 0; r < count; ++r)
                std::memcpy(out.pixel(ax, ay + y + r), lines[r], 4 * size_t(w) * sizeof(float));
        }
    });

    // Columns, in place, a strip of columns per task so every row step is one contiguous run.
    const int stripPixels = std::max(16, ((w + 2 * gfx::parallelism() - 1) / (2 * gfx::parallelism()) + 15) / 16 * 16);
    const int strips = (w + stripPixels - 1) / stripPixels;
    gfx::parallelFor(0, strips, 1, [&](int begin, int end) {
        const int n = 4 * stripPixels;
        std::vector<float>& state = scratch(0, 5 * size_t(n));
        std::fill(state.begin() + 4 * n, state.begin() + 5 * n, 0.0f);
        const float* zeros = state.data() + 4 * n;
        float* tail = scratch(1, size_t(g.tail) * n).data();
        for (int s = begin; s < end; ++s) {
            const int x0 = s * stripPixels;
            const int floats = 4 * std::min(stripPixels, w - x0);
            auto at = [&](int y) { return out.pixel(ax + x0, ay + y); };
            // s1, s2, s3: the last three results; next: where the new one goes.
            float *s1, *s2, *s3, *next;
            auto restart = [&] {
                std::fill(state.begin(), state.begin() + 4 * n, 0.0f);
                s1 = state.data(), s2 = s1 + n, s3 = s2 + n, next = s3 + n;
            };
            auto advance = [&](const float* x) {
                step(next, x, s1, s2, s3, floats, g);
                float* freed = s3;
                s3 = s2, s2 = s1, s1 = next, next = freed;
            };
            // Causal pass down the strip, then on through the zero rows below it.
            restart();
            for (int y = 0; y < h; ++y) {
                advance(at(y));
                std::memcpy(at(y), s1, floats * sizeof(float));
            }
            for (int t = 0; t < g.tail; ++t) {
                advance(zeros);
                std::memcpy(tail + size_t(t) * n, s1, floats * sizeof(float));
            }
            // Anti-causal pass back up.
            restart();
            for (int t = g.tail - 1; t >= 0; --t)
                advance(tail + size_t(t) * n);
            for (int y = h - 1; y >= 0; --y) {
                advance(at(y));
                std::memcpy(at(y), s1, floats * sizeof(float));
            }
        }
    });
}

} // namespace fx::detail
