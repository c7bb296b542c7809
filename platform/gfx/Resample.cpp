#include "platform/gfx/Resample.h"

#include "platform/gfx/Parallel.h"
#include "platform/gfx/PixelOver.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace gfx::resample {

namespace {

static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "pixels are filtered as bytes B, G, R, A");
constexpr int kAlpha = 3;

// Weights are 14-bit fixed point: the first pass keeps 7 bits more than a byte (sums of 255 times
// 16384 shifted by 7, which fit 16 signed bits), the second fits 32 signed bits (32640 times 16384).
constexpr int kWeightBits = 14;
constexpr uint32_t kWeightOne = 1u << kWeightBits;
constexpr int kFirstShift = 7;
constexpr int kSecondShift = 2 * kWeightBits - kFirstShift;

// The source pixels each target pixel along one axis reads: `count[i]` pixels from `start[i]`,
// with weights summing to kWeightOne.
struct Taps {
    std::vector<int> start;
    std::vector<int> count;
    std::vector<uint32_t> weights; // `most` per target pixel
    int most = 0;

    const uint32_t* weightsOf(int i) const { return weights.data() + size_t(i) * size_t(most); }
};

// How far each target pixel reaches along an axis: the width of the box, in source pixels.
double boxWidth(double scale) {
    // Shrinking by less than a quarter is bilinear (a box one pixel wide); beyond, the box widens
    // with the scale, up to 16 source pixels.
    return scale < 4.0 / 3.0 ? 1.0 : std::min(scale, 16.0);
}

// Target pixels [from, to) of an axis on which `sourceLength` source pixels are stretched over
// [origin, origin + length). `bilinear`: both axes are bilinear, and the weights take the steps of
// cairo's bilinear filter (the position in 16.16 fixed point, then 7 bits of it), so that such
// draws keep its pixels; otherwise they are exact.
Taps tapsFor(int from, int to, double origin, double length, int sourceLength, bool bilinear) {
    const double scale = sourceLength / length; // source pixels per target pixel
    const double reach = (boxWidth(scale) + 1) / 2;
    Taps taps;
    taps.most = int(std::ceil(2 * reach)) + 1;
    const int n = std::max(0, to - from);
    taps.start.resize(size_t(n));
    taps.count.resize(size_t(n));
    taps.weights.assign(size_t(n) * size_t(taps.most), 0);
    std::vector<double> w(size_t(taps.most));
    for (int i = 0; i < n; ++i) {
        uint32_t* out = taps.weights.data() + size_t(i) * size_t(taps.most);
        const double centre = (from + i + 0.5 - origin) * scale - 0.5;
        if (bilinear) {
            const int64_t fixed = int64_t(std::floor((centre + 0.5) * 65536)) - 32768;
            const int left = int(fixed >> 16);
            const uint32_t right = uint32_t((fixed >> 9) & 127);
            const int a = std::clamp(left, 0, sourceLength - 1),
                      b = std::clamp(left + 1, 0, sourceLength - 1);
            taps.start[size_t(i)] = a;
            taps.count[size_t(i)] = b - a + 1;
            out[0] = (128 - right) << 7;
            out[b - a] += right << 7;
            continue;
        }
        const int first = int(std::ceil(centre - reach)), last = int(std::floor(centre + reach));
        // The pixel-wide box convolved with the box of width r, sampled at each tap.
        std::fill(w.begin(), w.end(), 0.0);
        const int lo = std::clamp(first, 0, sourceLength - 1), hi = std::clamp(last, 0, sourceLength - 1);
        double total = 0;
        for (int j = first; j <= last; ++j) {
            const double v = std::clamp(reach - std::abs(j - centre), 0.0, 1.0);
            // Padded edges: taps beyond the picture read its edge pixel.
            w[size_t(std::clamp(j, lo, hi) - lo)] += v;
            total += v;
        }
        const int count = hi - lo + 1;
        taps.start[size_t(i)] = lo;
        if (!(total > 0)) {
            out[0] = kWeightOne;
            taps.count[size_t(i)] = 1;
            continue;
        }
        uint32_t sum = 0;
        int largest = 0;
        for (int k = 0; k < count; ++k) {
            out[k] = uint32_t(std::lround(w[size_t(k)] / total * kWeightOne));
            sum += out[k];
            if (out[k] > out[largest]) largest = k;
        }
        out[largest] += kWeightOne - sum; // the rounding's remainder, so flat areas stay exact
        taps.count[size_t(i)] = count;
    }
    return taps;
}

// Columns [0, bytes) of `n` source rows weighed together, with 7 bits kept below the byte.
void columnPass(const uint8_t* const* rows, const uint32_t* weights, int n, int bytes, uint16_t* out) {
    int begin = 0;
#if defined(__SSE2__)
    // Sixteen bytes at a time, two rows at a time: the rows' bytes interleaved as 16-bit values,
    // multiplied by the two weights and added in pairs.
    const __m128i zero = _mm_setzero_si128();
    for (; begin + 16 <= bytes; begin += 16) {
        __m128i s[4];
        for (__m128i& v : s)
            v = _mm_set1_epi32(1 << (kFirstShift - 1));
        for (int k = 0; k < n; k += 2) {
            const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(rows[k] + begin));
            const __m128i b =
                k + 1 < n ? _mm_loadu_si128(reinterpret_cast<const __m128i*>(rows[k + 1] + begin)) : zero;
            const __m128i w = _mm_set1_epi32(int(weights[k] | (k + 1 < n ? weights[k + 1] << 16 : 0)));
            const __m128i alo = _mm_unpacklo_epi8(a, zero), ahi = _mm_unpackhi_epi8(a, zero);
            const __m128i blo = _mm_unpacklo_epi8(b, zero), bhi = _mm_unpackhi_epi8(b, zero);
            s[0] = _mm_add_epi32(s[0], _mm_madd_epi16(_mm_unpacklo_epi16(alo, blo), w));
            s[1] = _mm_add_epi32(s[1], _mm_madd_epi16(_mm_unpackhi_epi16(alo, blo), w));
            s[2] = _mm_add_epi32(s[2], _mm_madd_epi16(_mm_unpacklo_epi16(ahi, bhi), w));
            s[3] = _mm_add_epi32(s[3], _mm_madd_epi16(_mm_unpackhi_epi16(ahi, bhi), w));
        }
        for (__m128i& v : s)
            v = _mm_srli_epi32(v, kFirstShift);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + begin), _mm_packs_epi32(s[0], s[1]));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + begin + 8), _mm_packs_epi32(s[2], s[3]));
    }
#endif
    for (int i = begin; i < bytes; ++i) {
        uint32_t sum = 1u << (kFirstShift - 1);
        for (int k = 0; k < n; ++k)
            sum += weights[k] * rows[k][i];
        out[i] = uint16_t(sum >> kFirstShift);
    }
}

// One target pixel's four channels from the column pass's pixels `p` (`n` of them, weights `w`):
// the sums before the final shift.
#if defined(__SSE2__)
inline __m128i rowSums(const uint16_t* p, const uint32_t* w, int n) {
    __m128i sum = _mm_setzero_si128();
    int k = 0;
    // Two pixels at a time: their channels interleaved, then multiplied by the two weights and
    // added in pairs.
    for (; k + 1 < n; k += 2) {
        const __m128i two = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 4 * k));
        const __m128i paired = _mm_unpacklo_epi16(two, _mm_srli_si128(two, 8));
        sum = _mm_add_epi32(sum, _mm_madd_epi16(paired, _mm_set1_epi32(int(w[k] | (w[k + 1] << 16)))));
    }
    if (k < n) {
        const __m128i one = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p + 4 * k));
        sum = _mm_add_epi32(
            sum, _mm_madd_epi16(_mm_unpacklo_epi16(one, _mm_setzero_si128()), _mm_set1_epi32(int(w[k]))));
    }
    return sum;
}
#endif

// Target pixels [0, count) of one row from the column pass's row (which starts at source column
// `firstColumn`), written over or into `out`.
void rowPass(const Taps& columns, int from, int count, const uint16_t* line, int firstColumn, uint32_t half,
             bool over, uint8_t* out) {
    for (int x = 0; x < count; ++x) {
        const int i = from + x;
        const uint16_t* p = line + size_t(columns.start[size_t(i)] - firstColumn) * 4;
        const uint32_t* w = columns.weightsOf(i);
        const int n = columns.count[size_t(i)];
        uint8_t c[4];
#if defined(__SSE2__)
        __m128i sum =
            _mm_srli_epi32(_mm_add_epi32(rowSums(p, w, n), _mm_set1_epi32(int(half))), kSecondShift);
        sum = _mm_packs_epi32(sum, sum);
        const uint32_t packed = uint32_t(_mm_cvtsi128_si32(_mm_packus_epi16(sum, sum)));
        std::memcpy(c, &packed, 4);
#else
        uint32_t s0 = half, s1 = s0, s2 = s0, s3 = s0;
        for (int k = 0; k < n; ++k, p += 4) {
            s0 += w[k] * p[0];
            s1 += w[k] * p[1];
            s2 += w[k] * p[2];
            s3 += w[k] * p[3];
        }
        c[0] = uint8_t(std::min(s0 >> kSecondShift, 255u));
        c[1] = uint8_t(std::min(s1 >> kSecondShift, 255u));
        c[2] = uint8_t(std::min(s2 >> kSecondShift, 255u));
        c[3] = uint8_t(std::min(s3 >> kSecondShift, 255u));
#endif
        uint8_t* d = out + size_t(x) * 4;
        if (over)
            detail::overPixel(c, d, kAlpha);
        else
            std::memcpy(d, c, 4);
    }
}

} // namespace

void drawStretched(const Image& image, Image& target, const Rect& rect, const IntRect& clip, bool over) {
    const int sw = image.pixelWidth(), sh = image.pixelHeight();
    const IntRect area = clip.intersection({0, 0, target.pixelWidth(), target.pixelHeight()});
    if (area.isEmpty() || sw <= 0 || sh <= 0 || !(rect.width() > 0) || !(rect.height() > 0)) return;
    const bool bilinear = boxWidth(sw / rect.width()) == 1 && boxWidth(sh / rect.height()) == 1;
    const Taps columns = tapsFor(area.x, area.maxX(), rect.x(), rect.width(), sw, bilinear);
    const Taps rows = tapsFor(area.y, area.maxY(), rect.y(), rect.height(), sh, bilinear);
    // The bilinear filter's sums are exact (7-bit weights) and cut off, as cairo's are.
    const uint32_t half = bilinear ? 0 : 1u << (kSecondShift - 1);
    // The source columns any target pixel reads (the taps move right with the target pixel).
    const int firstColumn = columns.start.front();
    const int endColumn = columns.start.back() + columns.count.back();
    const int bytes = (endColumn - firstColumn) * 4;
    const uint8_t* source = image.data();
    uint8_t* pixels = target.data();
    const int stride = target.stride(), sourceStride = image.stride();
    parallelFor(0, area.height, 32, [&](int begin, int end) {
        thread_local std::vector<uint16_t> line;
        line.resize(size_t(bytes));
        const uint8_t* taken[64];
        for (int y = begin; y < end; ++y) {
            const int n = rows.count[size_t(y)];
            for (int k = 0; k < n; ++k)
                taken[k] = source + size_t(rows.start[size_t(y)] + k) * size_t(sourceStride) +
                           size_t(firstColumn) * 4;
            columnPass(taken, rows.weightsOf(y), n, bytes, line.data());
            rowPass(columns, 0, area.width, line.data(), firstColumn, half, over,
                    pixels + size_t(area.y + y) * size_t(stride) + size_t(area.x) * 4);
        }
    });
}

} // namespace gfx::resample
