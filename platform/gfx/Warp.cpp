// The samples of one target row are taken several at a time: the row kernel is built once per
// processor target by Highway's foreach_target, and the best one for the processor is chosen at
// the first warp. Every target does the same single-precision steps, so all give the same bytes.
#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "platform/gfx/Warp.cpp"
#include <hwy/foreach_target.h>
#include <hwy/highway.h>

#include "platform/gfx/Warp.h"

#include "platform/gfx/Parallel.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#ifndef SCRIBLO_GFX_WARP_ROW
#define SCRIBLO_GFX_WARP_ROW
namespace gfx::warp {

// One run of target pixels: pixel i samples the source at (u / w - 0.5, v / w - 0.5), with
// u = u0 + i du, v = v0 + i dv, w = w0 + i dw, reading only source pixels inside [x0, x1) x [y0, y1).
struct Run {
    const uint32_t* source;
    int stride; // in pixels
    int x0, y0, x1, y1;
    float u0, du, v0, dv, w0, dw;
    uint32_t* out;
    int count;
};

} // namespace gfx::warp
#endif

HWY_BEFORE_NAMESPACE();
namespace gfx::warp {
namespace HWY_NAMESPACE {

namespace hn = hwy::HWY_NAMESPACE;

// Bilinear sampling with 8-bit fractions fx, fy (0..256): two channels of a pixel per 32-bit lane
// (red and blue, alpha and green), each blend rounding to nearest (a half in every channel before
// the shift), so the result has no bias; channels never carry into each other, as 255 * 256 + 128
// fits in 16 bits. Samples whose divisor is not positive (behind the viewer) or whose four
// neighbours all lie outside the source rectangle stay clear.
void WarpRun(const Run& r) {
    const hn::ScalableTag<float> df;
    const hn::RebindToSigned<decltype(df)> di;
    const hn::RebindToUnsigned<decltype(df)> du;
    const int lanes = int(hn::Lanes(df));

    const auto half = hn::Set(df, 0.5f), zero = hn::Zero(df), f256 = hn::Set(df, 256.0f);
    const auto minX = hn::Set(df, float(r.x0 - 1)), maxX = hn::Set(df, float(r.x1));
    const auto minY = hn::Set(df, float(r.y0 - 1)), maxY = hn::Set(df, float(r.y1));
    const auto x0 = hn::Set(di, r.x0), x1 = hn::Set(di, r.x1 - 1), y0 = hn::Set(di, r.y0),
               y1 = hn::Set(di, r.y1 - 1);
    const auto oneI = hn::Set(di, 1), stride = hn::Set(di, r.stride);
    const auto beforeX = hn::Set(di, r.x0 - 1), beforeY = hn::Set(di, r.y0 - 1);
    const auto parkX = hn::Set(df, float(r.x0)), parkY = hn::Set(df, float(r.y0));
    const auto channels = hn::Set(du, 0x00ff00ffu), rounding = hn::Set(du, 0x00800080u),
               whole = hn::Set(du, 256u);
    const auto u0 = hn::Set(df, r.u0), du_ = hn::Set(df, r.du), v0 = hn::Set(df, r.v0),
               dv = hn::Set(df, r.dv);
    const auto w0 = hn::Set(df, r.w0), dw = hn::Set(df, r.dw);

    auto lerp = [&](auto a, auto b, auto wa, auto wb) {
        return hn::And(hn::ShiftRight<8>(hn::Add(hn::Add(hn::Mul(a, wa), hn::Mul(b, wb)), rounding)),
                       channels);
    };

    HWY_ALIGN uint32_t tail[hn::MaxLanes(du)];
    for (int i = 0; i < r.count; i += lanes) {
        const auto t = hn::Iota(df, float(i));
        const auto w = hn::Add(w0, hn::Mul(t, dw));
        const auto inv = hn::Div(hn::Set(df, 1.0f), w);
        auto sx = hn::Sub(hn::Mul(hn::Add(u0, hn::Mul(t, du_)), inv), half);
        auto sy = hn::Sub(hn::Mul(hn::Add(v0, hn::Mul(t, dv)), inv), half);
        const auto seen = hn::And(hn::And(hn::Gt(w, zero), hn::And(hn::Gt(sx, minX), hn::Lt(sx, maxX))),
                                  hn::And(hn::Gt(sy, minY), hn::Lt(sy, maxY)));
        // Lanes that see nothing sample a harmless place (their results are cleared).
        sx = hn::IfThenElse(seen, sx, parkX);
        sy = hn::IfThenElse(seen, sy, parkY);
        const auto fxs = hn::Floor(sx), fys = hn::Floor(sy);
        const auto x = hn::ConvertTo(di, fxs), y = hn::ConvertTo(di, fys);
        const auto fx = hn::BitCast(du, hn::ConvertTo(di, hn::Add(hn::Mul(hn::Sub(sx, fxs), f256), half)));
        const auto fy = hn::BitCast(du, hn::ConvertTo(di, hn::Add(hn::Mul(hn::Sub(sy, fys), f256), half)));

        const auto on = hn::RebindMask(di, seen);
        const auto left = hn::And(on, hn::Gt(x, beforeX)), right = hn::And(on, hn::Lt(x, x1));
        const auto top = hn::Gt(y, beforeY), bottom = hn::Lt(y, y1);
        const auto xa = hn::Max(x, x0), xb = hn::Min(hn::Add(x, oneI), x1);
        const auto rowA = hn::Mul(hn::Max(y, y0), stride),
                   rowB = hn::Mul(hn::Min(hn::Add(y, oneI), y1), stride);
        auto fetch = [&](auto m, auto row, auto col) {
            return hn::IfThenElseZero(hn::RebindMask(du, m),
                                      hn::GatherIndex(du, r.source, hn::Add(row, col)));
        };
        const auto p00 = fetch(hn::And(left, top), rowA, xa), p10 = fetch(hn::And(right, top), rowA, xb);
        const auto p01 = fetch(hn::And(left, bottom), rowB, xa),
                   p11 = fetch(hn::And(right, bottom), rowB, xb);

        const auto gx = hn::Sub(whole, fx), gy = hn::Sub(whole, fy);
        auto blend = [&](auto a, auto b, auto c, auto d) {
            return lerp(lerp(a, b, gx, fx), lerp(c, d, gx, fx), gy, fy);
        };
        const auto rb = blend(hn::And(p00, channels), hn::And(p10, channels), hn::And(p01, channels),
                              hn::And(p11, channels));
        const auto ag =
            blend(hn::And(hn::ShiftRight<8>(p00), channels), hn::And(hn::ShiftRight<8>(p10), channels),
                  hn::And(hn::ShiftRight<8>(p01), channels), hn::And(hn::ShiftRight<8>(p11), channels));
        const auto pixel = hn::Or(rb, hn::ShiftLeft<8>(ag));
        if (i + lanes <= r.count) {
            hn::StoreU(pixel, du, r.out + i);
        } else {
            hn::Store(pixel, du, tail);
            std::memcpy(r.out + i, tail, size_t(r.count - i) * sizeof(uint32_t));
        }
    }
}

} // namespace HWY_NAMESPACE
} // namespace gfx::warp
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
namespace gfx {

namespace warp {
HWY_EXPORT(WarpRun);
} // namespace warp

namespace {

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
    const auto* sdata = reinterpret_cast<const uint32_t*>(source.data());
    const int sstride = source.stride() / 4;
    uint8_t* ddata = out->data();
    const size_t dstride = out->stride();
    const int width = targetRect.width;

    parallelFor(0, targetRect.height, 8, [&](int r0, int r1) {
        for (int j = r0; j < r1; ++j) {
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
            if (span.lo >= span.hi) continue;
            const double first = span.lo;
            const warp::Run run{sdata,
                                sstride,
                                x0,
                                y0,
                                x1,
                                y1,
                                float(u0 + first * du),
                                float(du),
                                float(v0 + first * dv),
                                float(dv),
                                float(w0 + first * dw),
                                float(dw),
                                reinterpret_cast<uint32_t*>(ddata + j * dstride) + span.lo,
                                span.hi - span.lo};
            HWY_DYNAMIC_DISPATCH(warp::WarpRun)(run);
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
#endif // HWY_ONCE
