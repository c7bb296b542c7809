#pragma once
// The inner loops of the blur (not for use outside the library). Each runs over `n` contiguous
// floats at a time: interleaved RGBA of several pixels, or of the same pixel of several rows side
// by side, so every loop is a plain vector loop. They are built for several processor generations
// (SSE2 up to AVX-512) and the best one the processor runs is chosen at the first call.

#include <cstddef>

namespace fx::detail {

struct BlurFilter;

// The recursive filter along a sequence of `count` rows of n floats, row i at data + i * pitch,
// followed by filter.tail rows of zeros (the `tailRows` scratch, tail * n floats): forward, then
// backward over the result, in place. `scratch` holds 4 * n floats. Where the processor has
// vectors, runs of a few vectors' lanes keep their state in registers.
void recursiveLines(const BlurFilter& filter, float* data, size_t pitch, int count, int n, float* tailRows,
                    float* scratch);

// Where the row pass's results go: pixel i of the band's row r to rows[r] + channels (i - from),
// for from <= i < from + width.
struct BandOutput {
    float* const* rows;
    int from;
    int width;
    int channels = 4; // 4: premultiplied RGBA; 3: the colour alone
};

// The same along a band of rows laid side by side (`lanes`: pixel i of row r at i * n + channels r,
// for `count` pixels), in place, then written out to `out`'s rows.
void recursiveBand(const BlurFilter& filter, float* lanes, int count, int n, float* tailRows, float* scratch,
                   const BandOutput& out);

// A block of floats turned over: out[j * outPitch + i] = in[i * inPitch + j] for i < rows and
// j < columns (the row pass lays the same pixel of several rows side by side).
void transpose(const float* in, size_t inPitch, int rows, int columns, float* out, size_t outPitch);

// The exact kernel along one row of interleaved RGBA: out[4 i + c] = sum over k in [0, taps) of
// weights[k] in[4 (i + k) + c], for i in [0, count).
void exactRow(const float* weights, int taps, const float* in, float* out, int count);

// The exact kernel down columns: out[j] = sum over k in [0, taps) of weights[k] in[k * pitch + j],
// for j in [0, n).
void exactColumns(const float* weights, int taps, const float* in, size_t pitch, float* out, int n);

} // namespace fx::detail
