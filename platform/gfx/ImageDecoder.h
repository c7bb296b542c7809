#pragma once
// Decoding images from bytes or files: JPEG, PNG, WebP, GIF (first frame) and HEIC. Every decoder
// checks the declared size against DecodeLimits before it allocates, so an outside image that is
// damaged or too large gives an Error, never a crash or an unbounded allocation. EXIF orientation
// is read into Image::orientation(); the pixels are left as stored.
//
// Memory: the decodes running at once share one budget (DecodeBudget): each reserves what it will
// hold before it allocates and waits while others hold the rest; one that needs more than the
// whole budget, or whose allocation fails anyway, gives that picture's Error. A decode scaled to a
// maxPixelSize holds about the result only: JPEG and WebP decode scaled, PNG rows are reduced as
// they arrive.

#include "platform/core/Error.h"
#include "platform/gfx/Image.h"

#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <span>

namespace gfx {

enum class ImageFormat { Unknown, PNG, JPEG, WebP, GIF, HEIC };

// The most pixels a picture the user opens may declare (a picture of the photo library, its
// thumbnail, a picture handed over by another program).
inline constexpr uint64_t kMaxOpenedPicturePixels = 50'000'000;

struct DecodeLimits {
    uint64_t maxBytes = 200ull << 20; // encoded size
    uint64_t maxPixels = 120'000'000; // declared width x height
    int maxDimension = kMaxImageDimension;
};

// What a picture the user opens may be (kMaxOpenedPicturePixels).
inline DecodeLimits openedPictureLimits() {
    DecodeLimits limits;
    limits.maxPixels = kMaxOpenedPicturePixels;
    return limits;
}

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
    kDecodeErrorOutOfMemory = 104,
};

// The memory the decodes running at once may hold together.
class DecodeBudget {
public:
    static constexpr uint64_t kDefaultCapacity = 1ull << 30;
    static DecodeBudget& shared();
    uint64_t capacity() const;
    // Tests make it small; a reservation already held keeps its bytes.
    void setCapacity(uint64_t bytes);
    // What the running decodes hold now, and the most they held at once since the last reset.
    uint64_t inUse() const;
    uint64_t peak() const;
    void resetPeak();

    // Waits until `bytes` fit beside what others hold, then holds them until release(); false at
    // once when they exceed the whole capacity.
    [[nodiscard]] bool reserve(uint64_t bytes);
    void release(uint64_t bytes);

private:
    mutable std::mutex m_mutex;
    std::condition_variable m_freed;
    uint64_t m_capacity = kDefaultCapacity;
    uint64_t m_used = 0;
    uint64_t m_peak = 0;
};

ImageFormat sniffImageFormat(std::span<const uint8_t> bytes);
// Reads the header only.
[[nodiscard]] core::Result<ImageInfo> readImageInfo(std::span<const uint8_t> bytes,
                                                    const DecodeLimits& limits = {});
[[nodiscard]] core::Result<ImagePtr> decodeImage(std::span<const uint8_t> bytes,
                                                 const DecodeOptions& options = {});
[[nodiscard]] core::Result<ImagePtr> decodeImageFile(const std::filesystem::path& path,
                                                     const DecodeOptions& options = {});

// How a thumbnail meets the size it is made for: Fill covers it (a cell that crops the picture to
// its square), Fit lies within it.
enum class ThumbnailFit { Fill, Fit };
// A thumbnail of the picture for `targetPixelSize` pixels of the picture as it is shown (upright;
// the pixels stay as stored and Image::orientation says how to show them): decoded scaled, so that
// it holds about the result only, and never larger than the picture. `limits` bound the picture as
// they bound decodeImage.
[[nodiscard]] core::Result<ImagePtr> decodeThumbnail(std::span<const uint8_t> bytes, Size targetPixelSize,
                                                     ThumbnailFit fit, const DecodeLimits& limits = {});

// The EXIF orientation tag (1..8) found in an EXIF block (with or without the "Exif\0\0" header),
// or 1.
int exifOrientation(std::span<const uint8_t> exifBlock);

} // namespace gfx
