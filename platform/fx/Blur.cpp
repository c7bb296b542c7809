#include "platform/fx/Blur.h"

#include "platform/fx/BlurLines.h"
#include "platform/gfx/Parallel.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstring>

namespace fx::detail {

namespace {

using Complex = std::complex<double>;

// van Vliet, Young and Verbeek's fourth-order poles for sigma 2 (two conjugate pairs, given as
// the reciprocals of the poles of the forward filter). Other sigmas raise them to the power 1 / q.
constexpr Complex kPoles[2] = {{1.13228, 1.28114}, {1.78534, 0.46763}};

// Variance of the forward and backward passes together for the poles scaled by q.
double varianceFor(double q) {
    double sum = 0;
    for (const Complex& d : kPoles) {
        const Complex z = std::pow(d, 1.0 / q);
        // Each pair counts twice: the pole and its conjugate give conjugate terms.
        sum += 2.0 * (2.0 * z / ((z - 1.0) * (z - 1.0))).real();
    }
    return sum;
}

void makeRecursive(BlurFilter& f, double sigma) {
    double lo = 1e-3, hi = 4.0 * sigma + 4.0;
    for (int i = 0; i < 80; ++i) {
        const double mid = 0.5 * (lo + hi);
        (varianceFor(mid) < sigma * sigma ? lo : hi) = mid;
    }
    const double q = 0.5 * (lo + hi);
    // A conjugate pair of poles p, p* is the section 1 + a1 z^-1 + a2 z^-2 with a1 = -2 Re p and
    // a2 = |p|^2.
    const Complex p = 1.0 / std::pow(kPoles[0], 1.0 / q), r = 1.0 / std::pow(kPoles[1], 1.0 / q);
    f.a1 = float(-2.0 * p.real());
    f.a2 = float(std::norm(p));
    f.c1 = float(-2.0 * r.real());
    f.c2 = float(std::norm(r));
    // The gain from the rounded coefficients, so a flat input keeps its level.
    f.b0 = float((1.0 + double(f.a1) + double(f.a2)) * (1.0 + double(f.c1) + double(f.c2)));

    // Follow the forward response until it has fallen below 1e-5 of its peak.
    double u1 = 0, u2 = 0, y1 = 0, y2 = 0, peak = 0;
    const int limit = int(40 * sigma) + 64;
    f.tail = limit;
    for (int n = 0; n < limit; ++n) {
        const double u = (n == 0 ? f.b0 : 0.0) - f.a1 * u1 - f.a2 * u2;
        const double y = u - f.c1 * y1 - f.c2 * y2;
        u2 = u1, u1 = u, y2 = y1, y1 = y;
        peak = std::max(peak, std::fabs(y));
        if (n > 4 && std::fabs(y) + std::fabs(y2) < 1e-5 * peak) {
            f.tail = n + 1;
            break;
        }
    }
    // The response's absolute weight beyond seven sigma is below 1e-4.
    f.reach = int(std::ceil(7.0 * sigma));
}

void makeExact(BlurFilter& f, double sigma) {
    f.radius = std::max(1, int(std::ceil(3.0 * sigma)));
    std::vector<double> w(2 * size_t(f.radius) + 1);
    double total = 0;
    for (int i = -f.radius; i <= f.radius; ++i)
        total += w[size_t(i + f.radius)] = std::exp(-double(i) * i / (2.0 * sigma * sigma));
    f.weights.resize(w.size());
    for (size_t i = 0; i < w.size(); ++i)
        f.weights[i] = float(w[i] / total);
    f.reach = f.radius;
}

// Scratch memory of one thread, kept between passes so no pass allocates.
std::vector<float>& scratch(int which, size_t count) {
    thread_local std::vector<float> buffers[4];
    std::vector<float>& b = buffers[which];
    if (b.size() < count) b.resize(count);
    return b;
}

// Rows of the input pass through the row filter into `rows` (the output's columns, every row of
// the input); produce(y, x, count, data, pixelStride, channelStride, channels) reads the input.
using Producer = std::function<void(int, int, int, float*, int, int, int)>;

void exactRows(const BlurFilter& f, const Extent& input, const Extent& output, const Producer& produce,
               FloatImage& rows) {
    const int r = f.radius, taps = 2 * r + 1;
    gfx::parallelFor(0, input.height, 8, [&](int begin, int end) {
        // The input row between r transparent pixels on either side.
        const size_t length = 4 * (size_t(input.width) + 2 * size_t(r));
        float* line = scratch(0, length).data();
        std::memset(line, 0, 4 * size_t(r) * sizeof(float));
        std::memset(line + length - 4 * size_t(r), 0, 4 * size_t(r) * sizeof(float));
        for (int y = begin; y < end; ++y) {
            produce(input.y + y, input.x, input.width, line + 4 * size_t(r), 4, 1, 4);
            // Output column x needs input columns x - r .. x + r, which start at line + 4 (x - input.x).
            exactRow(f.weights.data(), taps, line + 4 * size_t(output.x - input.x), rows.row(y),
                     output.width);
        }
    });
}

void exactColumnsPass(const BlurFilter& f, const Extent& input, const Extent& output, FloatImage& rows,
                      FloatImage& out) {
    const int r = f.radius, taps = 2 * r + 1;
    const int stripPixels = 64;
    const int strips = (output.width + stripPixels - 1) / stripPixels;
    gfx::parallelFor(0, strips, 1, [&](int begin, int end) {
        const int n = 4 * stripPixels;
        const size_t height = size_t(input.height) + 2 * size_t(r);
        float* block = scratch(1, height * n).data();
        std::memset(block, 0, size_t(r) * n * sizeof(float));
        std::memset(block + (height - r) * n, 0, size_t(r) * n * sizeof(float));
        for (int s = begin; s < end; ++s) {
            const int x0 = s * stripPixels;
            const int count = 4 * std::min(stripPixels, output.width - x0);
            for (int y = 0; y < input.height; ++y)
                std::memcpy(block + (size_t(r) + y) * n, rows.pixel(x0, y), count * sizeof(float));
            // Output row y needs input rows y - r .. y + r, which start at block row y - input.y.
            for (int y = 0; y < output.height; ++y)
                exactColumns(f.weights.data(), taps, block + size_t(output.y - input.y + y) * n, n,
                             out.pixel(x0, y), count);
        }
    });
}

// The recursive row pass: bands of rows are laid side by side, pixel x of every row of the band
// together, so the filter runs along x over many independent lanes at once. A three-channel
// `rows` takes the colour alone.
void recursiveRows(const BlurFilter& f, const Extent& input, const Extent& output, const Producer& produce,
                   FloatImage& rows) {
    constexpr int kBand = 16, kPiece = 64;
    const int c = rows.channels();
    const int bands = (input.height + kBand - 1) / kBand;
    gfx::parallelFor(
        0, bands, 1,
        [&](int begin, int end) {
            const int width = input.width;
            float* lanes = scratch(0, size_t(width) * 4 * kBand).data();
            float* tailRows = scratch(1, 4 * kBand * (size_t(f.tail) + 4)).data();
            float* state = tailRows + 4 * kBand * size_t(f.tail);
            // A piece of every row of the band, a plane per channel: row r's channel k at
            // planes + (c r + k) kPiece.
            float* planes = scratch(3, size_t(4) * kBand * kPiece).data();
            for (int band = begin; band < end; ++band) {
                const int y0 = band * kBand;
                const int count = std::min(kBand, input.height - y0);
                const int n = c * count;
                // Each row goes into its lanes: pixel x of row r at lanes[x * n + c r]. A piece of
                // kPiece columns of every row of the band at a time is made as planes and turned
                // over into the lanes, all in the first-level cache.
                for (int x0 = 0; x0 < width; x0 += kPiece) {
                    const int piece = std::min(kPiece, width - x0);
                    for (int r = 0; r < count; ++r)
                        produce(input.y + y0 + r, input.x + x0, piece, planes + size_t(c) * r * kPiece, 1,
                                kPiece, c);
                    transpose(planes, kPiece, n, piece, lanes + size_t(x0) * n, size_t(n));
                }
                float* outRows[kBand];
                for (int r = 0; r < count; ++r)
                    outRows[r] = rows.row(y0 + r);
                recursiveBand(f, lanes, width, n, tailRows, state,
                              {outRows, output.x - input.x, output.width, c});
            }
        },
        gfx::kFineChunks);
}

// The recursive column pass, in place down strips of columns; the output's rows are then where
// the input's rows were. Every float of a row is a lane of its own, so a strip is a run of kStrip
// floats whatever pixels they belong to: whole blocks of vectors whose state stays in registers
// (the last strip takes what is left), and enough strips that the threads finish together.
void recursiveColumns(const BlurFilter& f, const Extent& input, FloatImage& rows) {
    constexpr int kStrip = 128;
    const int floats = int(rows.rowFloats());
    const int strips = (floats + kStrip - 1) / kStrip;
    gfx::parallelFor(
        0, strips, 1,
        [&](int begin, int end) {
            float* tailRows = scratch(2, size_t(f.tail + 4) * kStrip).data();
            float* state = tailRows + size_t(f.tail) * kStrip;
            for (int s = begin; s < end; ++s) {
                const int from = s * kStrip;
                recursiveLines(f, rows.row(0) + from, rows.rowFloats(), input.height,
                               std::min(kStrip, floats - from), tailRows, state);
            }
        },
        gfx::kFineChunks);
}

} // namespace

BlurFilter::BlurFilter(float sigmaIn) {
    const double sigma = std::isfinite(sigmaIn) ? std::max(double(sigmaIn), 0.5) : 0.5;
    recursive = sigma >= kRecursiveSigma;
    if (recursive)
        makeRecursive(*this, sigma);
    else
        makeExact(*this, sigma);
}

void gaussianBlur(const BlurFilter& f, const Extent& input, const Extent& output, const Producer& produce,
                  FloatImage& out) {
    if (output.isEmpty()) return;
    // The row pass keeps the output's columns of every input row. When the input has no rows
    // beyond the output's (a whole-frame render), it works in the output itself.
    const bool sameRows = input.y == output.y && input.height == output.height;
    FloatImage spare;
    if (!sameRows) spare = FloatImage(output.width, input.height, out.channels(), FloatImage::Uncleared{});
    FloatImage& rows = sameRows ? out : spare;
    if (f.recursive) {
        recursiveRows(f, input, output, produce, rows);
        recursiveColumns(f, input, rows);
        if (!sameRows)
            for (int y = 0; y < output.height; ++y)
                std::memcpy(out.row(y), rows.row(output.y - input.y + y), out.rowFloats() * sizeof(float));
    } else {
        exactRows(f, input, output, produce, rows);
        exactColumnsPass(f, input, output, rows, out);
    }
}

void blurLine(const BlurFilter& f, std::vector<float>& values) {
    const int count = int(values.size());
    if (count == 0) return;
    if (f.recursive) {
        std::vector<float> tail(size_t(f.tail) + 4);
        recursiveLines(f, values.data(), 1, count, 1, tail.data(), tail.data() + f.tail);
        return;
    }
    const int r = f.radius;
    std::vector<float> padded(values.size() + 2 * size_t(r), 0.0f);
    std::copy(values.begin(), values.end(), padded.begin() + r);
    for (int i = 0; i < count; ++i) {
        float sum = 0;
        for (int k = 0; k <= 2 * r; ++k)
            sum += f.weights[size_t(k)] * padded[size_t(i + k)];
        values[size_t(i)] = sum;
    }
}

} // namespace fx::detail
