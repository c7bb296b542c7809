#pragma once
// Pictures inside keyed archives are PNG data. This lets KeyedArchiver::encodeImage and
// KeyedUnarchiver::decodeImage<gfx::Image> encode and decode them. The unarchiver bounds the
// pictures of a load itself (the sides its keys allow, the pixels charged to its budget), so the
// decoder's own limits for pictures from outside (120 million pixels, 200 MiB) do not apply: the
// mask of a tall text, 4096 x 32764 pixels, is read as it was written.

#include "platform/core/ArchiveTypes.h"
#include "platform/core/Error.h"
#include "platform/core/Value.h"
#include "platform/gfx/Forward.h"

#include <cstdint>
#include <optional>
#include <span>
#include <utility>

namespace core {

template <> struct ArchiveImageCodec<gfx::Image> {
    static Result<Data> pngData(const gfx::Image& image);
    // The pixels as they are now (their buffer's identity and version) and how they are seen.
    static Data stamp(const gfx::Image& image);
    // The size a PNG declares in its header, whatever it is; std::nullopt for anything that is not
    // a PNG or whose header cannot be read.
    static std::optional<std::pair<int, int>> pixelSize(std::span<const std::uint8_t> png);
    static std::pair<int, int> pixelSize(const gfx::Image& image);
    static std::shared_ptr<gfx::Image> imageWithPNGData(std::span<const std::uint8_t> png);
};

} // namespace core
