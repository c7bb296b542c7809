#pragma once
// Encoding images as PNG and JPEG. An image whose orientation is not Up is written upright.
// PNG encoding is tuned for speed at a size close to zlib's default: rows are filtered with the
// usual adaptive choice and the stream is compressed in independent slices on several cores.

#include "platform/core/Error.h"
#include "platform/gfx/Image.h"

#include <cstdint>
#include <vector>

namespace gfx {

struct PngOptions {
    // Written as the pHYs chunk when positive.
    double dotsPerInch = 0;
    // 0 (none) .. 9 (smallest); 6 is close to zlib's default in size.
    int compressionLevel = 6;
    // 0 picks the number of cores.
    int threads = 0;
};

struct JpegOptions {
    int quality = 90; // 1..100
    double dotsPerInch = 0;
};

[[nodiscard]] core::Result<std::vector<uint8_t>> encodePNG(const Image& image, const PngOptions& options = {});
[[nodiscard]] core::Result<std::vector<uint8_t>> encodeJPEG(const Image& image, const JpegOptions& options = {});

} // namespace gfx
