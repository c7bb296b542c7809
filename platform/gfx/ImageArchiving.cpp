#include "platform/gfx/ImageArchiving.h"

#include "platform/gfx/Image.h"
#include "platform/gfx/ImageDecoder.h"
#include "platform/gfx/ImageEncoder.h"

#include <bit>
#include <cstring>

namespace core {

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
    std::memcpy(bytes.data(), parts, sizeof parts);
    return bytes;
}

std::optional<std::pair<int, int>>
ArchiveImageCodec<gfx::Image>::pixelSize(std::span<const std::uint8_t> png) {
    if (gfx::sniffImageFormat(png) != gfx::ImageFormat::PNG) return std::nullopt;
    auto info = gfx::readImageInfo(png);
    if (!info) return std::nullopt;
    return std::make_pair(info->pixelWidth, info->pixelHeight);
}

std::pair<int, int> ArchiveImageCodec<gfx::Image>::pixelSize(const gfx::Image& image) {
    return {image.pixelWidth(), image.pixelHeight()};
}

std::shared_ptr<gfx::Image>
ArchiveImageCodec<gfx::Image>::imageWithPNGData(std::span<const std::uint8_t> png) {
    if (gfx::sniffImageFormat(png) != gfx::ImageFormat::PNG) return nullptr;
    auto image = gfx::decodeImage(png);
    return image ? *image : nullptr;
}

} // namespace core
