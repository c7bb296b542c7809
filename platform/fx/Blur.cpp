#include "platform/fx/Blur.h"

#include "platform/gfx/Parallel.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <type_traits>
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
    b1 = c.b1;
    b2 = c.b2;
    b3 = c.b3;
    B = 1.0 - (b1 + b2 + b3);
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

// The recursion's coefficients in the precision it runs in.
template <typename T> struct Coefficients4 { T B, b1, b2, b3; };

Coefficients4<float> inFloat(const RecursiveGaussian& g) {
    const float b1 = float(g.b1), b2 = float(g.b2), b3 = float(g.b3);
    // From the rounded feedback terms, so a flat input keeps its level exactly.
    return {float(1.0 - (double(b1) + double(b2) + double(b3))), b1, b2, b3};
}
Coefficients4<double> inDouble(const RecursiveGaussian& g) {
    return {1.0 - (g.b1 + g.b2 + g.b3), g.b1, g.b2, g.b3};
}

// One RGBA pixel as a vector of four numbers (GCC and Clang vector extension), so the row pass
// computes all four channels of a step at once.
template <typename T> struct Pixel4Of;
template <> struct Pixel4Of<float> { typedef float type __attribute__((vector_size(16))); };
template <> struct Pixel4Of<double> { typedef double type __attribute__((vector_size(32))); };

// Both passes along R interleaved RGBA lines of `total` pixels (the row and its zero tail). Each
// step depends on the previous one, so R independent lines run side by side to keep the
// arithmetic units busy, and the term with the newest value is added last to shorten the chain.
template <int R, typename T> void blurLines(T* const* lines, int total, const Coefficients4<T>& c) {
    using P = typename Pixel4Of<T>::type;
    const P B = {c.B, c.B, c.B, c.B}, b1 = {c.b1, c.b1, c.b1, c.b1};
    const P b2 = {c.b2, c.b2, c.b2, c.b2}, b3 = {c.b3, c.b3, c.b3, c.b3};
    P w1[R] = {}, w2[R] = {}, w3[R] = {};
    auto at = [&](int i) {
        for (int r = 0; r < R; ++r) {
            P x;
            std::memcpy(&x, lines[r] + 4 * i, sizeof x);
            const P w = (B * x + b3 * w3[r] + b2 * w2[r]) + b1 * w1[r];
            w3[r] = w2[r], w2[r] = w1[r], w1[r] = w;
            std::memcpy(lines[r] + 4 * i, &w, sizeof w);
        }
    };
    for (int i = 0; i < total; ++i)
        at(i);
    for (int r = 0; r < R; ++r)
        w1[r] = w2[r] = w3[r] = P{};
    for (int i = total - 1; i >= 0; --i)
        at(i);
}

// Working memory of one thread, kept between passes so no pass allocates.
template <typename T> std::vector<T>& scratch(int which, size_t count) {
    thread_local std::vector<T> buffers[3];
    std::vector<T>& b = buffers[which];
    if (b.size() < count) b.resize(count);
    return b;
}

// One step of the recursion for a run of numbers: out = B x + b1 s1 + b2 s2 + b3 s3.
template <typename T, typename X>
inline void step(T* __restrict out, const X* __restrict x, const T* __restrict s1, const T* __restrict s2,
                 const T* __restrict s3, int n, const Coefficients4<T>& c) {
    const T B = c.B, b1 = c.b1, b2 = c.b2, b3 = c.b3;
    for (int j = 0; j < n; ++j)
        out[j] = B * T(x[j]) + b3 * s3[j] + b2 * s2[j] + b1 * s1[j];
}

template <typename T, typename X> inline void convert(T* __restrict out, const X* __restrict in, size_t n) {
    for (size_t j = 0; j < n; ++j)
        out[j] = T(in[j]);
}

// The row and column passes over `area` of `out` (offset ax, ay), in precision T.
template <typename T>
void blurPasses(const Coefficients4<T>& c, int tail, const Extent& area, int ax, int ay,
                const std::function<void(int, int, int, float*)>& produceRow, FloatImage& out) {
    const int w = area.width, h = area.height;

    // Rows: read the input row, blur it with its trailing zeros, keep the area's part.
    constexpr int kLines = 4;
    gfx::parallelFor(0, h, 8, [&](int begin, int end) {
        const size_t lineCount = 4 * size_t(w + tail);
        T* memory = scratch<T>(0, kLines * lineCount).data();
        float* input = std::is_same_v<T, float> ? nullptr : scratch<float>(2, 4 * size_t(w)).data();
        T* lines[kLines];
        for (int r = 0; r < kLines; ++r)
            lines[r] = memory + r * lineCount;
        for (int y = begin; y < end; y += kLines) {
            const int count = std::min(kLines, end - y);
            for (int r = 0; r < count; ++r) {
                std::fill(lines[r] + 4 * size_t(w), lines[r] + lineCount, T(0));
                if constexpr (std::is_same_v<T, float>) {
                    produceRow(area.y + y + r, area.x, w, lines[r]);
                } else {
                    produceRow(area.y + y + r, area.x, w, input);
                    convert(lines[r], input, 4 * size_t(w));
                }
            }
            if (count == kLines) {
                blurLines<kLines>(lines, w + tail, c);
            } else {
                for (int r = 0; r < count; ++r)
                    blurLines<1>(lines + r, w + tail, c);
            }
            for (int r = 0; r < count; ++r)
                convert(out.pixel(ax, ay + y + r), lines[r], 4 * size_t(w));
        }
    });

    // Columns, in place, a strip of columns per task so every row step is one contiguous run.
    // Strips are narrowed when the tail is long, to bound each thread's memory for wide blurs.
    const int wanted = ((w + 2 * gfx::parallelism() - 1) / (2 * gfx::parallelism()) + 15) / 16 * 16;
    const int budget = int((size_t(4) << 20) / (size_t(std::max(tail, 1)) * 4 * sizeof(T)));
    const int stripPixels = std::max(4, std::min(std::max(16, wanted), budget));
    const int strips = (w + stripPixels - 1) / stripPixels;
    gfx::parallelFor(0, strips, 1, [&](int begin, int end) {
        const int n = 4 * stripPixels;
        std::vector<T>& state = scratch<T>(0, 5 * size_t(n));
        std::fill(state.begin() + 4 * n, state.begin() + 5 * n, T(0));
        const T* zeros = state.data() + 4 * n;
        T* tailRows = scratch<T>(1, size_t(tail) * n).data();
        for (int s = begin; s < end; ++s) {
            const int x0 = s * stripPixels;
            const int count = 4 * std::min(stripPixels, w - x0);
            auto at = [&](int y) { return out.pixel(ax + x0, ay + y); };
            // s1, s2, s3: the last three results; next: where the new one goes.
            T *s1, *s2, *s3, *next;
            auto restart = [&] {
                std::fill(state.begin(), state.begin() + 4 * n, T(0));
                s1 = state.data(), s2 = s1 + n, s3 = s2 + n, next = s3 + n;
            };
            auto advance = [&](const auto* x) {
                step(next, x, s1, s2, s3, count, c);
                T* freed = s3;
                s3 = s2, s2 = s1, s1 = next, next = freed;
            };
            // Causal pass down the strip, then on through the zero rows below it.
            restart();
            for (int y = 0; y < h; ++y) {
                advance(at(y));
                convert(at(y), s1, count);
            }
            for (int t = 0; t < tail; ++t) {
                advance(zeros);
                std::memcpy(tailRows + size_t(t) * n, s1, count * sizeof(T));
            }
            // Anti-causal pass back up.
            restart();
            for (int t = tail - 1; t >= 0; --t)
                advance(static_cast<const T*>(tailRows + size_t(t) * n));
            for (int y = h - 1; y >= 0; --y) {
                advance(static_cast<const float*>(at(y)));
                convert(at(y), s1, count);
            }
        }
    });
}

} // namespace

void gaussianBlur(float sigma, const Extent& area,
                  const std::function<void(int, int, int, float*)>& produceRow, FloatImage& out, int originX,
                  int originY) {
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
        if (right < out.width())
            std::memset(row + 4 * size_t(right), 0, 4 * size_t(out.width() - right) * sizeof(float));
    }
    if (area.isEmpty()) return;

    const RecursiveGaussian g(sigma);
    // With wide blurs the filter's poles come so close to 1 that single precision no longer holds
    // its response together; such blurs run in double precision.
    if (sigma <= RecursiveGaussian::kSinglePrecisionSigma)
        blurPasses(inFloat(g), g.tail, area, ax, ay, produceRow, out);
    else
        blurPasses(inDouble(g), g.tail, area, ax, ay, produceRow, out);
}

} // namespace fx::detail
