#pragma once
// Deflate blocks that code every byte as a literal, one dynamic Huffman code per block made from
// the block's byte counts. In filtered photographs string matching finds next to nothing, and
// this writes about the same size as zlib's fastest settings several times faster. The PNG encoder
// uses it for such bands; the pieces it writes join zlib's sync-flushed ones into one stream.
// deflateLiteralsAndRuns() also codes runs of one byte value (three or more) as a length at
// distance 1, as zlib's run-length strategy does: smooth or resampled pictures filter to long runs
// of zeros that literals would spend a bit or more each on.

#include <cstddef>
#include <cstdint>

namespace gfx::detail {

// The most bytes deflateLiterals() writes for `size` bytes of input.
size_t deflateLiteralsBound(size_t size);

// Writes `data` as deflate blocks into `out` (at least deflateLiteralsBound(size) bytes) and
// returns the bytes written. Unless `last`, the blocks are not final and an empty stored block
// follows them, so the output ends on a byte boundary with the stream open, as zlib's Z_SYNC_FLUSH
// leaves it; with `last` the final block closes the stream.
size_t deflateLiterals(const uint8_t* data, size_t size, bool last, uint8_t* out);
// The same with runs; deflateLiteralsBound() bounds it too. Runs refer only to bytes of `data`.
size_t deflateLiteralsAndRuns(const uint8_t* data, size_t size, bool last, uint8_t* out);

} // namespace gfx::detail
