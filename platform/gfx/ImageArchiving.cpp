/*
 * Implements the archive codec for gfx::Image: pictures are written as PNG and read back only when
 * the bytes sniff as PNG. The stamp packs the pixels' identity and version with size, scale bits,
 * orientation and rendering mode, so equal stamps mean the same pixels, at the same version, seen
 * the same way. pixelSize reads only a PNG's header, while imageWithPNGData decodes within the
 * sides Image can allocate.
 */
#include "platform/gfx/ImageArchiving.h"

#include "platform/gfx/Image.h"
#include "platform/gfx/ImageDecoder.h"
#include "platform/gfx/ImageEncoder.h"

#include <bit>
#include <cstring>
#include <limits>

namespace core {

namespace {

// What a decode of a picture of the archive is held to: the sides a picture can have. Its size
// against its key's limit and its pixels against the load's budget are the unarchiver's to check.
gfx::DecodeLimits archivedPictureLimits(int maximumSide) {
    gfx::DecodeLimits limits;
    // Byte and pixel counts are left unlimited, so only the side length is enforced here.
    limits.maxBytes = std::numeric_limits<std::uint64_t>::max();
    limits.maxPixels = std::numeric_limits<std::uint64_t>::max();
    limits.maxDimension = maximumSide;
    return limits;
}

} // namespace

Result<Data> ArchiveImageCodec<gfx::Image>::pngData(const gfx::Image& image) {
    return gfx::encodePNG(image);
}

Data ArchiveImageCodec<gfx::Image>::stamp(const gfx::Image& image) {
    const std::uint64_t parts[] = {image.pixelsIdentity(),
                                   image.version(),
                                   std::uint64_t(image.pixelWidth()),
                                   std::uint64_t(image.pixelHeight()),
                                   std::bit_cast<std::uint64_t>(image.scale()),
                                   std::uint64_t(image.orientation()),
                                   std::uint64_t(image.renderingMode())};
    Data bytes(sizeof parts);
    // The stamp is the raw native-endian words, meant for comparison rather than for carrying
    // between machines.
    std::memcpy(bytes.data(), parts, sizeof parts);
    return bytes;
}

std::optional<std::pair<int, int>>
ArchiveImageCodec<gfx::Image>::pixelSize(std::span<const std::uint8_t> png) {
    if (gfx::sniffImageFormat(png) != gfx::ImageFormat::PNG) return std::nullopt;
    // A side limit of int max lets any header be read; checking the size is left to the caller.
    auto info = gfx::readImageInfo(png, archivedPictureLimits(std::numeric_limits<int>::max()));
    if (!info) return std::nullopt;
    return std::make_pair(info->pixelWidth, info->pixelHeight);
}

std::pair<int, int> ArchiveImageCodec<gfx::Image>::pixelSize(const gfx::Image& image) {
    return {image.pixelWidth(), image.pixelHeight()};
}

std::shared_ptr<gfx::Image>
ArchiveImageCodec<gfx::Image>::imageWithPNGData(std::span<const std::uint8_t> png) {
    if (gfx::sniffImageFormat(png) != gfx::ImageFormat::PNG) return nullptr;
    // The decode is held to the largest side Image can allocate; a failed decode gives nullptr.
    auto image = gfx::decodeImage(png, {.limits = archivedPictureLimits(gfx::kMaxImageDimension)});
    return image ? *image : nullptr;
}

} // namespace core
