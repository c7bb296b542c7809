/*
 * Finds and decodes a picture among the resources: first the bare name with no type at scale 1,
 * then for png and then jpg, the @2x file at scale 2 before the plain one; null when none decodes.
 */
#include "platform/gfx/ImageNamed.h"

#include "platform/core/Resources.h"
#include "platform/gfx/Image.h"
#include "platform/gfx/ImageDecoder.h"

#include <string>

namespace gfx {

ImagePtr imageNamed(std::string_view name) {
    if (name.empty()) return nullptr;
    // A missing path or a failed decode both give null, so the search moves on; the decode error
    // itself is dropped.
    auto decode = [](const std::optional<std::filesystem::path>& path, double scale) -> ImagePtr {
        if (!path) return nullptr;
        DecodeOptions options;
        options.scale = scale;
        auto image = decodeImageFile(*path, options);
        return image ? *image : nullptr;
    };
    if (auto image = decode(core::Resources::pathForResource(name, ""), 1)) return image;
    const std::string doubled = std::string(name) + "@2x";
    for (const char* type : {"png", "jpg"}) {
        if (auto image = decode(core::Resources::pathForResource(doubled, type), 2)) return image;
        if (auto image = decode(core::Resources::pathForResource(name, type), 1)) return image;
    }
    return nullptr;
}

} // namespace gfx
