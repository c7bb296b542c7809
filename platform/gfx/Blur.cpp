// The pass along a line is built once per processor target by Highway's foreach_target and the
// best one for the processor is chosen at the first blur.
#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "platform/gfx/Blur.cpp"
#include <hwy/foreach_target.h>
#include <hwy/highway.h>

#include "platform/gfx/Blur.h"

#include "platform/gfx/Parallel.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#ifndef SCRIBLO_GFX_BLUR_PASS
#define SCRIBLO_GFX_BLUR_PASS
namespace gfx::blur {

// One smoothing pass along a line: either a box of odd width or a short exact kernel. Weights are
// 16-bit fixed point; every output is (sum * weight + half) >> 16, which is monotonic in the sum, so
// premultiplied colour never exceeds its alpha.
struct Pass {
    int radius = 0;
    bool box = true;
    uint32_t boxWeight = 0;       // round(65536 / (2r + 1))
    std::vector<uint32_t> kernel; // 2r + 1 weights summing to 65536 (exact kernel)
};

} // namespace gfx::blur
#endif

HWY_BEFORE_NAMESPACE();
namespace gfx::blur {
namespace HWY_NAMESPACE {

// Smooths `lines` parallel lines of `count` elements each. Element i of line j is at
// src[(pad + i) * step + j]; pad elements of zeros lie before and after (at least radius + 1).
// Output goes to dst with the same layout. Inner loop runs over j, which is contiguous, so the
// compiler vectorises it.
// Built once per processor target (32-bit multiplies in 4, 8 or 16 lanes).
void RunPass(const Pass& p, const uint8_t* src, uint8_t* dst, int count, int pad, int step, int lines,
             uint32_t* sums) {
    const int r = p.radius;
    const uint8_t* s = src + static_cast<size_t>(pad) * step;
    uint8_t* d = dst + static_cast<size_t>(pad) * step;
    if (p.box) {
        const uint32_t w = p.boxWeight;
        std::fill(sums, sums + lines, 0u);
        for (int i = -r - 1; i < r; ++i) {
            const uint8_t* row = s + static_cast<ptrdiff_t>(i) * step;
            for (int j = 0; j < lines; ++j)
                sums[j] += row[j];
        }
        for (int i = 0; i < count; ++i) {
            const uint8_t* add = s + static_cast<ptrdiff_t>(i + r) * step;
            const uint8_t* sub = s + static_cast<ptrdiff_t>(i - r - 1) * step;
            uint8_t* out = d + static_cast<ptrdiff_t>(i) * step;
            for (int j = 0; j < lines; ++j) {
                uint32_t v = sums[j] + add[j] - sub[j];
                sums[j] = v;
                out[j] = static_cast<uint8_t>((v * w + 32768) >> 16);
            }
        }
        return;
    }
    for (int i = 0; i < count; ++i) {
        std::fill(sums, sums + lines, 0u);
        for (int k = -r; k <= r; ++k) {
            const uint8_t* row = s + static_cast<ptrdiff_t>(i + k) * step;
            const uint32_t w = p.kernel[k + r];
            for (int j = 0; j < lines; ++j)
                sums[j] += row[j] * w;
        }
        uint8_t* out = d + static_cast<ptrdiff_t>(i) * step;
        for (int j = 0; j < lines; ++j)
            out[j] = static_cast<uint8_t>((sums[j] + 32768) >> 16);
    }
}

} // namespace HWY_NAMESPACE
} // namespace gfx::blur
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
namespace gfx {

namespace blur {

HWY_EXPORT(RunPass);

namespace {

std::vector<Pass> makePasses(double sigma) {
    std::vector<Pass> passes;
    if (sigma < 2.0) {
        // Exact Gaussian, cut at 3 sigma.
        Pass p;
        p.box = false;
        p.radius = std::max(1, static_cast<int>(std::ceil(3 * sigma)));
        std::vector<double> w(2 * p.radius + 1);
        double total = 0;
        for (int i = -p.radius; i <= p.radius; ++i)
            total += w[i + p.radius] = std::exp(-i * i / (2 * sigma * sigma));
        p.kernel.resize(w.size());
        uint32_t sum = 0;
        for (size_t i = 0; i < w.size(); ++i)
            sum += p.kernel[i] = static_cast<uint32_t>(std::lround(w[i] / total * 65536));
        p.kernel[p.radius] += 65536 - sum; // the weights sum to exactly one
        passes.push_back(std::move(p));
        return passes;
    }
    // Three boxes whose variances add up to sigma^2: widths wl and wl + 2 mixed as needed.
    const int n = 3;
    double ideal = std::sqrt(12 * sigma * sigma / n + 1);
    int wl = static_cast<int>(std::floor(ideal));
    if (wl % 2 == 0) --wl;
    int wu = wl + 2;
    int m = static_cast<int>(
        std::lround((12 * sigma * sigma - n * wl * wl - 4 * n * wl - 3 * n) / (-4.0 * wl - 4)));
    for (int i = 0; i < n; ++i) {
        Pass p;
        int width = i < m ? wl : wu;
        p.radius = width / 2;
        p.boxWeight = static_cast<uint32_t>(std::lround(65536.0 / width));
        passes.push_back(std::move(p));
    }
    return passes;
}

int maxRadius(const std::vector<Pass>& passes) {
    int r = 0;
    for (const Pass& p : passes)
        r = std::max(r, p.radius);
    return r;
}

// Horizontal passes over groups of rows: the pixels of `group` rows are interleaved into a scratch
// block, pixel x of every row side by side, so the same vectorised pass runs along x with 64 bytes
// per step instead of one pixel's few channels.
void blurRows(uint8_t* data, int width, int height, int stride, int bpp, const std::vector<Pass>& passes) {
    const int pad = maxRadius(passes) + 1;
    const int group = 64 / bpp;
    const int groups = (height + group - 1) / group;
    parallelFor(0, groups, 1, [&](int g0, int g1) {
        const int step = group * bpp;
        const size_t len = size_t(width + 2 * pad) * step;
        std::vector<uint8_t> a(len, 0), b(len, 0);
        std::vector<uint32_t> sums(step);
        for (int g = g0; g < g1; ++g) {
            const int y0 = g * group;
            const int rows = std::min(group, height - y0);
            const int lines = rows * bpp;
            for (int r = 0; r < rows; ++r) {
                const uint8_t* row = data + size_t(y0 + r) * stride;
                uint8_t* dst = a.data() + size_t(pad) * step + r * bpp;
                if (bpp == 4) {
                    for (int x = 0; x < width; ++x)
                        std::memcpy(dst + size_t(x) * step, row + size_t(x) * 4, 4);
                } else {
                    for (int x = 0; x < width; ++x)
                        dst[size_t(x) * step] = row[x];
                }
            }
            uint8_t* src = a.data();
            uint8_t* dst = b.data();
            for (const Pass& p : passes) {
                HWY_DYNAMIC_DISPATCH(RunPass)(p, src, dst, width, pad, step, lines, sums.data());
                std::swap(src, dst);
            }
            for (int r = 0; r < rows; ++r) {
                uint8_t* row = data + size_t(y0 + r) * stride;
                const uint8_t* from = src + size_t(pad) * step + r * bpp;
                if (bpp == 4) {
                    for (int x = 0; x < width; ++x)
                        std::memcpy(row + size_t(x) * 4, from + size_t(x) * step, 4);
                } else {
                    for (int x = 0; x < width; ++x)
                        row[x] = from[size_t(x) * step];
                }
            }
            // Passes write only between the pads, which therefore stay zero for the next group; a
            // short last group leaves stale lanes beyond `lines`, which nothing reads.
        }
    });
}

// Vertical passes over strips of columns copied into a padded scratch block.
void blurColumns(uint8_t* data, int width, int height, int stride, int bpp, const std::vector<Pass>& passes) {
    const int pad = maxRadius(passes) + 1;
    const int rowBytes = width * bpp;
    const int strip = 256; // bytes per strip: a multiple of 4, so pixels are never split
    const int strips = (rowBytes + strip - 1) / strip;
    parallelFor(0, strips, 1, [&](int s0, int s1) {
        const size_t rows = static_cast<size_t>(height + 2 * pad);
        std::vector<uint8_t> a(rows * strip, 0), b(rows * strip, 0);
        std::vector<uint32_t> sums(strip);
        for (int s = s0; s < s1; ++s) {
            const int x0 = s * strip;
            const int n = std::min(strip, rowBytes - x0);
            std::fill(a.begin(), a.end(), 0);
            std::fill(b.begin(), b.end(), 0);
            for (int y = 0; y < height; ++y)
                std::memcpy(&a[(pad + y) * static_cast<size_t>(strip)],
                            data + static_cast<size_t>(y) * stride + x0, n);
            uint8_t* src = a.data();
            uint8_t* dst = b.data();
            for (const Pass& p : passes) {
                HWY_DYNAMIC_DISPATCH(RunPass)(p, src, dst, height, pad, strip, n, sums.data());
                std::swap(src, dst);
            }
            for (int y = 0; y < height; ++y)
                std::memcpy(data + static_cast<size_t>(y) * stride + x0,
                            &src[(pad + y) * static_cast<size_t>(strip)], n);
        }
    });
}

} // namespace
} // namespace blur

void gaussianBlur(uint8_t* data, int width, int height, int stride, PixelLayout layout, double sigma) {
    if (!data || width <= 0 || height <= 0 || !(sigma > 0.2) || !std::isfinite(sigma)) return;
    // Beyond this the result is flat anyway; the bound keeps the scratch buffers reasonable.
    sigma = std::min(sigma, 2.0 * std::max(width, height) + 10);
    const int bpp = layout == PixelLayout::ARGB32 ? 4 : 1;
    const std::vector<blur::Pass> passes = blur::makePasses(sigma);
    blur::blurRows(data, width, height, stride, bpp, passes);
    blur::blurColumns(data, width, height, stride, bpp, passes);
}

void gaussianBlur(Image& image, double sigma) {
    gaussianBlur(image.data(), image.pixelWidth(), image.pixelHeight(), image.stride(), PixelLayout::ARGB32,
                 sigma);
    image.markDirty();
}

} // namespace gfx
#endif
