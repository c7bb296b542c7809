#pragma once
// Encoding images as PNG and JPEG. An image whose orientation is not Up is written upright.
// PNG encoding is tuned for speed at the size zlib's default gives: rows get the usual adaptive
// filter choice, the stream is compressed in 512 KiB slices on several cores (each primed with the
// 32 KiB before it, so the result is one ordinary zlib stream), and slices that look photographic
// are coded as literals and runs with a Huffman code per 64 KiB, about as small there and many
// times faster.

#include "platform/core/Error.h"
#include "platform/gfx/Image.h"

#include <cstdint>
#include <vector>

namespace gfx {

struct PngOptions {
    // Written as the pHYs chunk when positive.
    double dotsPerInch = 0;
    // zlib's levels: 0 stores, 1..9 trade time for size; photographic slices at 1..6 are coded
    // as literals and runs (see above).
    int compressionLevel = 6;
    // 1 keeps the work on the calling thread; anything else shares it with the worker pool.
    int threads = 0;
};

struct JpegOptions {
    int quality = 90; // 1..100
    double dotsPerInch = 0;
};

[[nodiscard]] core::Result<std::vector<uint8_t>> encodePNG(const Image& image,
                                                           const PngOptions& options = {});
[[nodiscard]] core::Result<std::vector<uint8_t>> encodeJPEG(const Image& image,
                                                            const JpegOptions& options = {});

} // namespace gfx
