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

} // namespace

core::Result<ImagePtr> warpImage(const Image& source, const Homography& sourceToTarget,
                                 const IntRect& targetRect) {
    auto inverse = sourceToTarget.inverted();
    if (!inverse) return core::platformError(1, "The warp cannot be inverted");
    auto made = Image::create(targetRect.width, targetRect.height, source.scale());
    if (!made) return made.error();
    ImagePtr out = *made;
    const auto& m = inverse->m;
    const int sw = source.pixelWidth(), sh = source.pixelHeight();
    const uint8_t* sdata = source.data();
    const size_t sstride = source.stride();
    uint8_t* ddata = out->data();
    const size_t dstride = out->stride();
    const int width = targetRect.width;

    // Pixels outside the source read as transparent, so edges blend to nothing.
    auto at = [&](int x, int y) -> uint32_t {
        if (x < 0 || y < 0 || x >= sw || y >= sh) return 0;
        return reinterpret_cast<const uint32_t*>(sdata + y * sstride)[x];
    };

    parallelFor(0, targetRect.height, 8, [&](int y0, int y1) {
        for (int j = y0; j < y1; ++j) {
            uint32_t* drow = reinterpret_cast<uint32_t*>(ddata + j * dstride);
            const double ty = targetRect.y + j + 0.5;
            const double tx0 = targetRect.x + 0.5;
            double u = m[0] * tx0 + m[1] * ty + m[2];
            double v = m[3] * tx0 + m[4] * ty + m[5];
            double w = m[6] * tx0 + m[7] * ty + m[8];
            for (int i = 0; i < width; ++i, u += m[0], v += m[3], w += m[6]) {
                if (!(w > 0)) continue; // behind the viewer
                const double inv = 1 / w;
                const double sx = u * inv - 0.5, sy = v * inv - 0.5;
                if (!(sx > -1 && sy > -1 && sx < sw && sy < sh)) continue;
                const double fxs = std::floor(sx), fys = std::floor(sy);
                const int x = static_cast<int>(fxs), y = static_cast<int>(fys);
                const uint32_t fx = static_cast<uint32_t>((sx - fxs) * 256 + 0.5);
                const uint32_t fy = static_cast<uint32_t>((sy - fys) * 256 + 0.5);
                uint32_t p00, p10, p01, p11;
                if (x >= 0 && y >= 0 && x + 1 < sw && y + 1 < sh) {
                    const uint32_t* r0 = reinterpret_cast<const uint32_t*>(sdata + y * sstride) + x;
                    const uint32_t* r1 = reinterpret_cast<const uint32_t*>(sdata + (y + 1) * sstride) + x;
                    p00 = r0[0];
                    p10 = r0[1];
                    p01 = r1[0];
                    p11 = r1[1];
                } else {
                    p00 = at(x, y);
                    p10 = at(x + 1, y);
                    p01 = at(x, y + 1);
                    p11 = at(x + 1, y + 1);
                }
                drow[i] = (fx | fy) == 0 ? p00 : bilinear(p00, p10, p01, p11, fx, fy);
            }
        }
    });
    out->markDirty();
    return out;
}

IntRect warpedBounds(int sw, int sh, const Homography& h, const IntRect& clip) {
    if (sw <= 0 || sh <= 0 || clip.isEmpty()) return {};
    const Point corners[4] = {{0, 0}, {double(sw), 0}, {double(sw), double(sh)}, {0, double(sh)}};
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
