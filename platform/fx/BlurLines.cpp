// Built once per processor target by Highway's foreach_target: the loops below are the same source
// for every target, and the compiler vectorises each at that target's width.
#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "platform/fx/BlurLines.cpp"
#include <hwy/cache_control.h>
#include <hwy/foreach_target.h>
#include <hwy/highway.h>

#include "platform/fx/Blur.h"
#include "platform/fx/BlurLines.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

HWY_BEFORE_NAMESPACE();
namespace fx::detail {
namespace HWY_NAMESPACE {

namespace {

struct Sections {
    float b0, a1, a2, c1, c2;
};

// One step of both sections for n lanes, in place: xo holds the input and receives the output;
// u1, u2 are the first section's last two values, p1, p2 the last two outputs.
inline void step(float* __restrict xo, float* __restrict unew, const float* __restrict u1,
                 const float* __restrict u2, const float* __restrict p1, const float* __restrict p2, int n,
                 const Sections& s) {
    for (int j = 0; j < n; ++j) {
        const float u = (s.b0 * xo[j] - s.a2 * u2[j]) - s.a1 * u1[j];
        unew[j] = u;
        xo[j] = (u - s.c2 * p2[j]) - s.c1 * p1[j];
    }
}

// The same with a zero input (the forward pass running on past the line's end).
inline void stepFromZero(float* __restrict out, float* __restrict unew, const float* __restrict u1,
                         const float* __restrict u2, const float* __restrict p1, const float* __restrict p2,
                         int n, const Sections& s) {
    for (int j = 0; j < n; ++j) {
        const float u = -s.a2 * u2[j] - s.a1 * u1[j];
        unew[j] = u;
        out[j] = (u - s.c2 * p2[j]) - s.c1 * p1[j];
    }
}

namespace hn = hwy::HWY_NAMESPACE;

// Both passes over a block of K vectors of lanes, their state held in registers: per step one load
// and one store of each vector. Forward down the rows and on through the zero tail (whose results
// go to `tail`, tail * K * lanes floats), then backward from the tail's end; the backward pass
// keeps no result in the tail, which nothing reads.
template <int K>
void recursiveBlock(const Sections& s, float* data, size_t pitch, int count, int tailLength, float* tail) {
    const hn::ScalableTag<float> d;
    using V = hn::Vec<decltype(d)>;
    const size_t lanes = hn::Lanes(d), width = K * lanes;
    const V b0 = hn::Set(d, s.b0), a1 = hn::Set(d, s.a1), a2 = hn::Set(d, s.a2);
    const V c1 = hn::Set(d, s.c1), c2 = hn::Set(d, s.c2);
    V u1[K], u2[K], p1[K], p2[K];
    auto clear = [&] {
        for (int k = 0; k < K; ++k)
            u1[k] = u2[k] = p1[k] = p2[k] = hn::Zero(d);
    };
    // One step: u = b0 x - a2 u2 - a1 u1, y = u - c2 p2 - c1 p1 (the newest terms last).
    auto advance = [&](int k, V x) {
        const V u = hn::NegMulAdd(a1, u1[k], hn::NegMulAdd(a2, u2[k], hn::Mul(b0, x)));
        const V y = hn::NegMulAdd(c1, p1[k], hn::NegMulAdd(c2, p2[k], u));
        u2[k] = u1[k];
        u1[k] = u;
        p2[k] = p1[k];
        p1[k] = y;
        return y;
    };
    clear();
    // Down columns each step is a row apart, beyond what the processor fetches ahead by itself:
    // the rows a few steps on are asked for while this one is computed.
    constexpr int kAhead = 8;
    const bool farApart = pitch * sizeof(float) > 4096;
    for (int i = 0; i < count; ++i) {
        float* row = data + size_t(i) * pitch;
        if (farApart && i + kAhead < count)
            for (int k = 0; k < K; ++k)
                hwy::Prefetch(row + kAhead * pitch + k * lanes);
        for (int k = 0; k < K; ++k)
            hn::StoreU(advance(k, hn::LoadU(d, row + k * lanes)), d, row + k * lanes);
    }
    for (int t = 0; t < tailLength; ++t)
        for (int k = 0; k < K; ++k)
            hn::StoreU(advance(k, hn::Zero(d)), d, tail + size_t(t) * width + k * lanes);
    clear();
    for (int t = tailLength - 1; t >= 0; --t)
        for (int k = 0; k < K; ++k)
            advance(k, hn::LoadU(d, tail + size_t(t) * width + k * lanes));
    for (int i = count - 1; i >= 0; --i) {
        float* row = data + size_t(i) * pitch;
        for (int k = 0; k < K; ++k)
            hn::StoreU(advance(k, hn::LoadU(d, row + k * lanes)), d, row + k * lanes);
    }
}

// Lanes left over beyond whole vectors: both passes with the state in memory.
void recursiveRest(const Sections& s, float* data, size_t pitch, int count, int n, int tailLength,
                   float* tail, float* scratch) {
    const int total = count + tailLength;
    float* zero = scratch + 3 * size_t(n);
    auto row = [&](int i) { return i < count ? data + size_t(i) * pitch : tail + size_t(i - count) * n; };
    for (int pass = 0; pass < 2; ++pass) {
        std::memset(scratch, 0, 4 * size_t(n) * sizeof(float));
        float *unew = scratch, *u1 = scratch + n, *u2 = scratch + 2 * size_t(n);
        const float *p1 = zero, *p2 = zero;
        for (int k = 0; k < total; ++k) {
            const int i = pass == 0 ? k : total - 1 - k;
            float* xo = row(i);
            if (pass == 0 && i >= count)
                stepFromZero(xo, unew, u1, u2, p1, p2, n, s);
            else
                step(xo, unew, u1, u2, p1, p2, n, s);
            p2 = p1;
            p1 = xo;
            float* freed = u2;
            u2 = u1;
            u1 = unew;
            unew = freed;
        }
    }
}

void recursiveAll(const BlurFilter& f, float* data, size_t pitch, int count, int n, float* tailRows,
                  float* scratch) {
    const Sections s{f.b0, f.a1, f.a2, f.c1, f.c2};
    int j = 0;
#if (HWY_TARGET & (HWY_EMU128 | HWY_SCALAR)) == 0 // the portable build has no vectors to hold state in
    const hn::ScalableTag<float> d;
    const int lanes = int(hn::Lanes(d));
    // Four vectors where there are 32 registers, two where there are 16. Each vector's lanes are
    // a chain of dependent steps, so what is left is taken in as few blocks as it can.
    constexpr int kBlock = HWY_TARGET <= HWY_AVX3 ? 4 : 2;
    for (; j + kBlock * lanes <= n; j += kBlock * lanes)
        recursiveBlock<kBlock>(s, data + j, pitch, count, f.tail, tailRows);
    if constexpr (kBlock == 4) {
        if (j + 3 * lanes <= n) {
            recursiveBlock<3>(s, data + j, pitch, count, f.tail, tailRows);
            j += 3 * lanes;
        } else if (j + 2 * lanes <= n) {
            recursiveBlock<2>(s, data + j, pitch, count, f.tail, tailRows);
            j += 2 * lanes;
        }
    }
    for (; j + lanes <= n; j += lanes)
        recursiveBlock<1>(s, data + j, pitch, count, f.tail, tailRows);
#endif
    if (j < n) recursiveRest(s, data + j, pitch, count, n - j, f.tail, tailRows, scratch);
}

// The band's lanes out to its rows, a piece of columns of every row at a time: the piece's lanes
// stay in the first-level cache while each row is written in order. Whole aligned vectors go
// straight to memory (the rows are read next by another pass, long after this cache has moved on),
// so their lines are not first read in.
template <size_t C> void writeBand(const float* lanes, int n, const BandOutput& out) {
    constexpr int kPiece = 64;
    const hn::ScalableTag<float> d;
    const size_t lanesPerVector = hn::Lanes(d);
    HWY_ALIGN float gathered[C * kPiece];
    const int rows = n / int(C);
    bool streamed = false;
    for (int x0 = 0; x0 < out.width; x0 += kPiece) {
        const int piece = std::min(kPiece, out.width - x0);
        const float* from = lanes + size_t(out.from + x0) * size_t(n);
        for (int r = 0; r < rows; ++r) {
            float* __restrict to = out.rows[r] + C * size_t(x0);
            const float* __restrict src = from + C * size_t(r);
            const size_t floats = C * size_t(piece);
            if (piece == kPiece && reinterpret_cast<uintptr_t>(to) % (lanesPerVector * sizeof(float)) == 0 &&
                floats % lanesPerVector == 0) {
                for (int x = 0; x < piece; ++x)
                    std::memcpy(gathered + C * size_t(x), src + size_t(x) * size_t(n), C * sizeof(float));
                for (size_t i = 0; i < floats; i += lanesPerVector)
                    hn::Stream(hn::Load(d, gathered + i), d, to + i);
                streamed = true;
                continue;
            }
            for (int x = 0; x < piece; ++x)
                std::memcpy(to + C * size_t(x), src + size_t(x) * size_t(n), C * sizeof(float));
        }
    }
    if (streamed) hwy::FlushStream();
}

} // namespace

void RecursiveLines(const BlurFilter& f, float* data, size_t pitch, int count, int n, float* tailRows,
                    float* scratch) {
    recursiveAll(f, data, pitch, count, n, tailRows, scratch);
}

void RecursiveBand(const BlurFilter& f, float* lanes, int count, int n, float* tailRows, float* scratch,
                   const BandOutput& out) {
    recursiveAll(f, lanes, size_t(n), count, n, tailRows, scratch);
    if (out.channels == 3)
        writeBand<3>(lanes, n, out);
    else
        writeBand<4>(lanes, n, out);
}

// Symmetric weights: the outer taps are added in pairs.
void ExactColumns(const float* weights, int taps, const float* in, size_t pitch, float* out, int n) {
    const int r = taps / 2;
    const float* __restrict centre = in + size_t(r) * pitch;
    float* __restrict o = out;
    const float wc = weights[r];
    for (int j = 0; j < n; ++j)
        o[j] = wc * centre[j];
    for (int d = 1; d <= r; ++d) {
        const float w = weights[r - d];
        const float* __restrict up = centre - size_t(d) * pitch;
        const float* __restrict down = centre + size_t(d) * pitch;
        for (int j = 0; j < n; ++j)
            o[j] += w * (up[j] + down[j]);
    }
}

} // namespace HWY_NAMESPACE
} // namespace fx::detail
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
namespace fx::detail {

HWY_EXPORT(RecursiveLines);
HWY_EXPORT(RecursiveBand);
HWY_EXPORT(ExactColumns);

void recursiveLines(const BlurFilter& filter, float* data, size_t pitch, int count, int n, float* tailRows,
                    float* scratch) {
    HWY_DYNAMIC_DISPATCH(RecursiveLines)(filter, data, pitch, count, n, tailRows, scratch);
}

void recursiveBand(const BlurFilter& filter, float* lanes, int count, int n, float* tailRows, float* scratch,
                   const BandOutput& out) {
    HWY_DYNAMIC_DISPATCH(RecursiveBand)(filter, lanes, count, n, tailRows, scratch, out);
}

// Along a row the taps are a pixel apart: the column loop with a pitch of four floats.
void exactRow(const float* weights, int taps, const float* in, float* out, int count) {
    HWY_DYNAMIC_DISPATCH(ExactColumns)(weights, taps, in, 4, out, 4 * count);
}

void exactColumns(const float* weights, int taps, const float* in, size_t pitch, float* out, int n) {
    HWY_DYNAMIC_DISPATCH(ExactColumns)(weights, taps, in, pitch, out, n);
}

} // namespace fx::detail
#endif
