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

// Square tiles turned over in registers: unpack pairs of rows, then pairs of pairs, so that each
// 128-bit block holds four rows of one column (u[g + m], block L: column 4 L + m of rows g to g + 3),
// then move the blocks into place.
#if HWY_ARCH_X86 && HWY_TARGET <= HWY_AVX3
constexpr int kTile = 16;
template <class V> void storeColumns(const V* u, float* out, size_t pitch) {
    for (int m = 0; m < 4; ++m) {
        const __m512 a = _mm512_shuffle_f32x4(u[m].raw, u[4 + m].raw, 0x44);
        const __m512 b = _mm512_shuffle_f32x4(u[8 + m].raw, u[12 + m].raw, 0x44);
        const __m512 c = _mm512_shuffle_f32x4(u[m].raw, u[4 + m].raw, 0xee);
        const __m512 d = _mm512_shuffle_f32x4(u[8 + m].raw, u[12 + m].raw, 0xee);
        _mm512_storeu_ps(out + size_t(m) * pitch, _mm512_shuffle_f32x4(a, b, 0x88));
        _mm512_storeu_ps(out + size_t(4 + m) * pitch, _mm512_shuffle_f32x4(a, b, 0xdd));
        _mm512_storeu_ps(out + size_t(8 + m) * pitch, _mm512_shuffle_f32x4(c, d, 0x88));
        _mm512_storeu_ps(out + size_t(12 + m) * pitch, _mm512_shuffle_f32x4(c, d, 0xdd));
    }
}
#elif HWY_ARCH_X86 && HWY_TARGET == HWY_AVX2
constexpr int kTile = 8;
template <class V> void storeColumns(const V* u, float* out, size_t pitch) {
    for (int m = 0; m < 4; ++m) {
        _mm256_storeu_ps(out + size_t(m) * pitch, _mm256_permute2f128_ps(u[m].raw, u[4 + m].raw, 0x20));
        _mm256_storeu_ps(out + size_t(4 + m) * pitch, _mm256_permute2f128_ps(u[m].raw, u[4 + m].raw, 0x31));
    }
}
#else
constexpr int kTile = 0;
#endif

#if HWY_ARCH_X86 && HWY_TARGET <= HWY_AVX2
void transposeTile(const float* in, size_t inPitch, float* out, size_t outPitch) {
    const hn::ScalableTag<float> d;
    const hn::Repartition<double, decltype(d)> dd;
    using V = hn::Vec<decltype(d)>;
    auto low64 = [&](V a, V b) {
        return hn::BitCast(d, hn::InterleaveLower(dd, hn::BitCast(dd, a), hn::BitCast(dd, b)));
    };
    auto high64 = [&](V a, V b) {
        return hn::BitCast(d, hn::InterleaveUpper(dd, hn::BitCast(dd, a), hn::BitCast(dd, b)));
    };
    V t[kTile], u[kTile];
    for (int i = 0; i < kTile; i += 2) {
        const V a = hn::LoadU(d, in + size_t(i) * inPitch), b = hn::LoadU(d, in + size_t(i + 1) * inPitch);
        t[i] = hn::InterleaveLower(d, a, b);
        t[i + 1] = hn::InterleaveUpper(d, a, b);
    }
    for (int g = 0; g < kTile; g += 4) {
        u[g] = low64(t[g], t[g + 2]);
        u[g + 1] = high64(t[g], t[g + 2]);
        u[g + 2] = low64(t[g + 1], t[g + 3]);
        u[g + 3] = high64(t[g + 1], t[g + 3]);
    }
    storeColumns(u, out, outPitch);
}
#else
void transposeTile(const float*, size_t, float*, size_t) {}
#endif

void transposeAll(const float* in, size_t inPitch, int rows, int columns, float* out, size_t outPitch) {
    int i0 = 0;
    if constexpr (kTile > 0) {
        for (; i0 + kTile <= rows; i0 += kTile) {
            int j0 = 0;
            for (; j0 + kTile <= columns; j0 += kTile)
                transposeTile(in + size_t(i0) * inPitch + j0, inPitch, out + size_t(j0) * outPitch + i0,
                              outPitch);
            for (; j0 < columns; ++j0)
                for (int i = i0; i < i0 + kTile; ++i)
                    out[size_t(j0) * outPitch + i] = in[size_t(i) * inPitch + j0];
        }
    }
    for (; i0 < rows; ++i0)
        for (int j = 0; j < columns; ++j)
            out[size_t(j) * outPitch + i0] = in[size_t(i0) * inPitch + j];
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
// are turned back into a plane per channel of every row (in the first-level cache), and each row's
// piece is interleaved and written in order. Whole aligned vectors go straight to memory (the rows
// are read next by another pass, long after this cache has moved on), so their lines are not first
// read in.
template <size_t C> void writeBand(const float* lanes, int n, const BandOutput& out) {
    constexpr int kPiece = 64;
    const hn::ScalableTag<float> d;
    const size_t lanesPerVector = hn::Lanes(d);
    HWY_ALIGN float gathered[C * kPiece];
    // Row r's channel k at planes + (C r + k) kPiece; n is at most four channels of 16 rows.
    HWY_ALIGN float planes[64 * kPiece];
    const int rows = n / int(C);
    bool streamed = false;
    for (int x0 = 0; x0 < out.width; x0 += kPiece) {
        const int piece = std::min(kPiece, out.width - x0);
        transposeAll(lanes + size_t(out.from + x0) * size_t(n), size_t(n), piece, n, planes, kPiece);
        for (int r = 0; r < rows; ++r) {
            const float* p = planes + C * size_t(r) * kPiece;
            int x = 0;
            for (; x + int(lanesPerVector) <= piece; x += int(lanesPerVector)) {
                if constexpr (C == 3)
                    hn::StoreInterleaved3(hn::Load(d, p + x), hn::Load(d, p + kPiece + x),
                                          hn::Load(d, p + 2 * kPiece + x), d, gathered + C * size_t(x));
                else
                    hn::StoreInterleaved4(hn::Load(d, p + x), hn::Load(d, p + kPiece + x),
                                          hn::Load(d, p + 2 * kPiece + x), hn::Load(d, p + 3 * kPiece + x), d,
                                          gathered + C * size_t(x));
            }
            for (; x < piece; ++x)
                for (size_t k = 0; k < C; ++k)
                    gathered[C * size_t(x) + k] = p[k * kPiece + size_t(x)];
            float* __restrict to = out.rows[r] + C * size_t(x0);
            const size_t floats = C * size_t(piece);
            if (piece == kPiece && reinterpret_cast<uintptr_t>(to) % (lanesPerVector * sizeof(float)) == 0 &&
                floats % lanesPerVector == 0) {
                for (size_t i = 0; i < floats; i += lanesPerVector)
                    hn::Stream(hn::Load(d, gathered + i), d, to + i);
                streamed = true;
                continue;
            }
            std::memcpy(to, gathered, floats * sizeof(float));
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

void Transpose(const float* in, size_t inPitch, int rows, int columns, float* out, size_t outPitch) {
    transposeAll(in, inPitch, rows, columns, out, outPitch);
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
HWY_EXPORT(Transpose);

void transpose(const float* in, size_t inPitch, int rows, int columns, float* out, size_t outPitch) {
    HWY_DYNAMIC_DISPATCH(Transpose)(in, inPitch, rows, columns, out, outPitch);
}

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
