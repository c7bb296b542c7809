#pragma once
// The values the photo library hands out: an asset (one picture file under the Pictures folder),
// an album (a folder of it), the four consent states, and what a data request answers.

#include "platform/core/Clock.h"
#include "platform/gfx/Image.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace services {

// The consent states; the numbers are the ones stored and compared by the screens.
enum class PhotoAuthorizationStatus {
    NotDetermined = 0,
    Restricted = 1,
    Denied = 2,
    Authorized = 3,
};

struct PhotoAsset {
    // The path relative to the Pictures folder; stable while the file keeps its name.
    std::string localIdentifier;
    // The full path of the file (a plain string: fetch results copy every asset they keep, and a
    // filesystem path would copy each of its components as well).
    std::string path;
    // From the EXIF original date, else the file's modification time.
    core::Date creationDate;
    core::Date modificationDate;
    // When the file or its attributes last changed (a rewrite that keeps time and size shows here).
    core::Date statusChangeDate;
    uint64_t fileSize = 0;

    bool operator==(const PhotoAsset&) const = default;
};

struct PhotoAlbum {
    std::string title;           // the folder's name
    std::string localIdentifier; // the folder relative to the Pictures folder
    std::filesystem::path path;
};

// The encoded bytes of an asset and how its pixels are to be turned to show upright.
struct PhotoImageData {
    std::vector<uint8_t> data;
    gfx::ImageOrientation orientation = gfx::ImageOrientation::Up;
};

// How a thumbnail fills its target size.
enum class PhotoContentMode { AspectFit, AspectFill };

} // namespace services
