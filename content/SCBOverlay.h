#pragma once
// One overlay picture of the built-in overlay table. Only overlayItem changes after creation: the
// overlay strip makes it once from fileName and blendMode when the user first picks the entry
// (the first two entries of the table come with theirs).

#include "content/Forward.h"
#include "model/Forward.h"
#include "model/SCBBlendMode.h"
#include "platform/gfx/Forward.h"

#include <memory>
#include <optional>
#include <string>

class SCBOverlay {
public:
    SCBOverlay() = default;
    SCBOverlay(std::string identifier, std::string name, gfx::ImagePtr thumbnailImage)
        : identifier(std::move(identifier))
        , name(std::move(name))
        , thumbnailImage(std::move(thumbnailImage)) {}
    SCBOverlay(std::string identifier, std::string name, gfx::ImagePtr thumbnailImage, std::string fileName,
               SCBBlendMode blendMode)
        : identifier(std::move(identifier))
        , name(std::move(name))
        , thumbnailImage(std::move(thumbnailImage))
        , fileName(std::move(fileName))
        , blendMode(blendMode) {}

    std::string identifier;
    std::string name;
    SCBOverlayItemPtr overlayItem;
    std::string overlayPackName;
    gfx::ImagePtr thumbnailImage;
    std::optional<std::string> fileName; // none for the entries built with their item
    SCBBlendMode blendMode = SCBBlendModeNormal;
};
