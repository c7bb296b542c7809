#pragma once
// Decoding images from bytes or files: JPEG, PNG, WebP, GIF (first frame) and HEIC. Every decoder
// checks the declared size against DecodeLimits before it allocates, so an outside image that is
// damaged or too large gives an Error, never a crash or an unbounded allocation. EXIF orientation
// is read into Image::orientation(); the pixels are left as stored.

#include "platform/core/Error.h"
#include "platform/gfx/Image.h"

#include <cstdint>
#include <filesystem>
#include <span>

namespace gfx {

enum class ImageFormat { Unknown, PNG, JPEG, WebP, GIF, HEIC };

struct DecodeLimits {
    uint64_t maxBytes = 200ull << 20; // encoded size
    uint64_t maxPixels = 120'000'000; // declared width x height
    int maxDimension = kMaxImageDimension;
};

struct DecodeOptions {
    DecodeLimits limits;
    // When positive, the longer side of the result is at most this many pixels (thumbnails). JPEG
    // uses libjpeg's scaled decoding to the nearest eighth at or above it, then shrinks the rest.
    int maxPixelSize = 0;
    double scale = 1;
};

struct ImageInfo {
    ImageFormat format = ImageFormat::Unknown;
    int pixelWidth = 0;
    int pixelHeight = 0;
    ImageOrientation orientation = ImageOrientation::Up;
};

// Error codes of the gfx domain errors (core::kPlatformErrorDomain).
enum DecodeError {
    kDecodeErrorUnknownFormat = 100,
    kDecodeErrorTooLarge = 101,
    kDecodeErrorDamaged = 102,
    kDecodeErrorIO = 103,
};

ImageFormat sniffImageFormat(std::span<const uint8_t> bytes);
// Reads the header only.
[[nodiscard]] core::Result<ImageInfo> readImageInfo(std::span<const uint8_t> bytes,
                                                    const DecodeLimits& limits = {});
[[nodiscard]] core::Result<ImagePtr> decodeImage(std::span<const uint8_t> bytes,
                                                 const DecodeOptions& options = {});
[[nodiscard]] core::Result<ImagePtr> decodeImageFile(const std::filesystem::path& path,
                                                     const DecodeOptions& options = {});
// The EXIF orientation tag (1..8) found in an EXIF block (with or without the "Exif\0\0" header),
// or 1.
int exifOrientation(std::span<const uint8_t> exifBlock);

} // namespace gfx
