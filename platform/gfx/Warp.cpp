#include "platform/gfx/Warp.h"

#include "platform/gfx/Parallel.h"

#include <algorithm>
#include <cmath>

namespace gfx {

namespace {

// A pixel's four 8-bit channels spread into four 16-bit lanes, so one 64-bit multiply scales them
// all by a weight of up to 256 without overflow.
inline uint64_t spread(uint32_t p) {
    uint64_t v = p;
    v = (v | (v << 16)) & 0x0000ffff0000ffffull;
    v = (v | (v << 8)) & 0x00ff00ff00ff00ffull;
    return v;
}

inline uint32_t gather(uint64_t v) {
    v &= 0x00ff00ff00ff00ffull;
    v = (v | (v >> 8)) & 0x0000ffff0000ffffull;
    v = (v | (v >> 16)) & 0x00000000ffffffffull;
    return static_cast<uint32_t>(v);
}

// Bilinear blend with 8-bit fractions fx, fy (0..256). Each of the two steps rounds to nearest
// (a half in every lane before the shift), so the result has no bias; lanes never carry into each
// other, as 255 * 256 + 128 fits in 16 bits.
inline uint32_t bilinear(uint32_t p00, uint32_t p10, uint32_t p01, uint32_t p11, uint32_t fx, uint32_t fy) {
    constexpr uint64_t kHalf = 0x0080008000800080ull;
    uint64_t top = (spread(p00) * (256 - fx) + spread(p10) * fx + kHalf) >> 8;
    uint64_t bottom = (spread(p01) * (256 - fx) + spread(p11) * fx + kHalf) >> 8;
    top &= 0x00ff00ff00ff00ffull;
    bottom &= 0x00ff00ff00ff00ffull;
    return gather((top * (256 - fy) + bottom * fy + kHalf) >> 8);
}

// The open interval of steps i where c0 + c1 i > 0 for every (c0, c1), as [lo, hi) of whole
// steps within [0, count); it may hold a step or two at either end that fails (rounding), never
// miss one that passes.
struct Span {
    int lo, hi;
};
Span positiveSpan(const double (*c)[2], int constraints, int count) {
    double lo = -1, hi = count + 1;
    for (int k = 0; k < constraints; ++k) {
        const double c0 = c[k][0], c1 = c[k][1];
        if (c1 > 0) {
            lo = std::max(lo, -c0 / c1);
        } else if (c1 < 0) {
            hi = std::min(hi, -c0 / c1);
        } else if (!(c0 > 0)) {
            return {0, 0};
        }
    }
    if (!(lo < hi)) return {0, 0}; // NaN included
    lo = std::clamp(std::floor(lo), 0.0, double(count));
    hi = std::clamp(std::ceil(hi) + 1, 0.0, double(count));
    return {int(lo), int(hi)};
}

} // namespace

core::Result<ImagePtr> warpImage(const Image& source, const Homography& sourceToTarget,
                                 const IntRect& targetRect) {
    return warpImage(source, {0, 0, source.pixelWidth(), source.pixelHeight()}, sourceToTarget, targetRect);
}

core::Result<ImagePtr> warpImage(const Image& source, const IntRect& sourceRect,
                                 const Homography& sourceToTarget, const IntRect& targetRect) {
    auto inverse = sourceToTarget.inverted();
    if (!inverse) return core::platformError(1, "The warp cannot be inverted");
    auto made = Image::create(targetRect.width, targetRect.height, source.scale());
    if (!made) return made.error();
    ImagePtr out = *made;
    const IntRect read = sourceRect.intersection({0, 0, source.pixelWidth(), source.pixelHeight()});
    if (read.isEmpty()) return out;
    const auto& m = inverse->m;
    const int x0 = read.x, y0 = read.y, x1 = read.maxX(), y1 = read.maxY();
    const uint8_t* sdata = source.data();
    const size_t sstride = source.stride();
    uint8_t* ddata = out->data();
    const size_t dstride = out->stride();
    const int width = targetRect.width;

    // Pixels outside what is read count as transparent, so edges blend to nothing.
    auto at = [&](int x, int y) -> uint32_t {
        if (x < x0 || y < y0 || x >= x1 || y >= y1) return 0;
        return reinterpret_cast<const uint32_t*>(sdata + y * sstride)[x];
    };

    parallelFor(0, targetRect.height, 8, [&](int r0, int r1) {
        for (int j = r0; j < r1; ++j) {
            uint32_t* drow = reinterpret_cast<uint32_t*>(ddata + j * dstride);
            const double ty = targetRect.y + j + 0.5;
            const double tx0 = targetRect.x + 0.5;
            const double u0 = m[0] * tx0 + m[1] * ty + m[2], du = m[0];
            const double v0 = m[3] * tx0 + m[4] * ty + m[5], dv = m[3];
            const double w0 = m[6] * tx0 + m[7] * ty + m[8], dw = m[6];
            // The sample u / w - 0.5 must lie in (x0 - 1, x1), v / w - 0.5 in (y0 - 1, y1), with
            // w > 0: each a linear condition along the row, so the pixels that can see anything
            // form one run.
            const double conditions[5][2] = {
                {w0, dw},
                {u0 - (x0 - 0.5) * w0, du - (x0 - 0.5) * dw},
                {(x1 + 0.5) * w0 - u0, (x1 + 0.5) * dw - du},
                {v0 - (y0 - 0.5) * w0, dv - (y0 - 0.5) * dw},
                {(y1 + 0.5) * w0 - v0, (y1 + 0.5) * dw - dv},
            };
            const Span span = positiveSpan(conditions, 5, width);
            for (int i = span.lo; i < span.hi; ++i) {
                const double w = w0 + i * dw;
                if (!(w > 0)) continue; // behind the viewer
                const double inv = 1 / w;
                const double sx = (u0 + i * du) * inv - 0.5, sy = (v0 + i * dv) * inv - 0.5;
                if (!(sx > x0 - 1 && sy > y0 - 1 && sx < x1 && sy < y1)) continue;
                const double fxs = std::floor(sx), fys = std::floor(sy);
                const int x = static_cast<int>(fxs), y = static_cast<int>(fys);
                uint32_t p00, p10, p01, p11;
                if (x >= x0 && y >= y0 && x + 1 < x1 && y + 1 < y1) {
                    const uint32_t* q0 = reinterpret_cast<const uint32_t*>(sdata + y * sstride) + x;
                    const uint32_t* q1 = reinterpret_cast<const uint32_t*>(sdata + (y + 1) * sstride) + x;
                    p00 = q0[0];
                    p10 = q0[1];
                    p01 = q1[0];
                    p11 = q1[1];
                } else {
                    p00 = at(x, y);
                    p10 = at(x + 1, y);
                    p01 = at(x, y + 1);
                    p11 = at(x + 1, y + 1);
                }
                // Clear around the sample: the target is already clear there.
                if ((p00 | p10 | p01 | p11) == 0) continue;
                const uint32_t fx = static_cast<uint32_t>((sx - fxs) * 256 + 0.5);
                const uint32_t fy = static_cast<uint32_t>((sy - fys) * 256 + 0.5);
                drow[i] = (fx | fy) == 0 ? p00 : bilinear(p00, p10, p01, p11, fx, fy);
            }
        }
    });
    out->markDirty();
    return out;
}

IntRect warpedBounds(int sw, int sh, const Homography& h, const IntRect& clip) {
    return warpedBounds(IntRect{0, 0, sw, sh}, h, clip);
}

IntRect warpedBounds(const IntRect& source, const Homography& h, const IntRect& clip) {
    if (source.isEmpty() || clip.isEmpty()) return {};
    const double l = source.x, t = source.y, r = source.maxX(), b = source.maxY();
    const Point corners[4] = {{l, t}, {r, t}, {r, b}, {l, b}};
    double x0 = INFINITY, y0 = INFINITY, x1 = -INFINITY, y1 = -INFINITY;
    int inFront = 0;
    for (const Point& c : corners) {
        if (auto p = h.apply(c)) {
            ++inFront;
            x0 = std::min(x0, p->x);
            y0 = std::min(y0, p->y);
            x1 = std::max(x1, p->x);
            y1 = std::max(y1, p->y);
        }
    }
    if (inFront == 0) return {};
    // Part of the quad is behind the viewer: what is seen runs off towards infinity, so only the
    // clip bounds it.
    if (inFront < 4) return clip;
    IntRect box = IntRect::enclosing(Rect::fromEdges(x0, y0, x1, y1));
    // One more pixel each side for bilinear edges.
    box = {box.x - 1, box.y - 1, box.width + 2, box.height + 2};
    return box.intersection(clip);
}

} // namespace gfx
