#pragma once
// Conversions between the model's values (gfx points, sizes, colours, images) and what keyed
// archives hold. Pictures inside an archive are PNG data; data that does not decode as a picture
// reads as no picture.

#include "platform/core/ArchiveTypes.h"
#include "platform/core/KeyedArchiver.h"
#include "platform/core/KeyedUnarchiver.h"
#include "platform/gfx/Color.h"
#include "platform/gfx/Forward.h"
#include "platform/gfx/Geometry.h"

#include <optional>
#include <string_view>
#include <vector>

namespace scb_archive {

inline core::ArchivePoint toArchive(gfx::Point p) {
    return {p.x, p.y};
}
inline core::ArchiveSize toArchive(gfx::Size s) {
    return {s.width, s.height};
}
inline core::ArchiveRect toArchive(const gfx::Rect& r) {
    return {toArchive(r.origin), toArchive(r.size)};
}
inline core::ArchiveColor toArchive(const gfx::Color& c) {
    return {c.red, c.green, c.blue, c.alpha};
}
inline gfx::Point fromArchive(core::ArchivePoint p) {
    return {p.x, p.y};
}
inline gfx::Size fromArchive(core::ArchiveSize s) {
    return {s.width, s.height};
}
inline gfx::Rect fromArchive(const core::ArchiveRect& r) {
    return {fromArchive(r.origin), fromArchive(r.size)};
}
inline gfx::Color fromArchive(const core::ArchiveColor& c) {
    return {c.red, c.green, c.blue, c.alpha};
}

// Doubles of the records are stored at single precision.
inline void encodeFloat(core::KeyedArchiver& archiver, double value, std::string_view key) {
    archiver.encodeFloat(static_cast<float>(value), key);
}

void encodeColor(core::KeyedArchiver& archiver, const std::optional<gfx::Color>& color, std::string_view key);
std::optional<gfx::Color> decodeColor(const core::KeyedUnarchiver& unarchiver, std::string_view key);
void encodeColors(core::KeyedArchiver& archiver, const std::vector<gfx::Color>& colors, std::string_view key);
std::vector<gfx::Color> decodeColors(const core::KeyedUnarchiver& unarchiver, std::string_view key);

// PNG data of the picture; nothing is written without a picture or when it cannot be encoded.
void encodeImage(core::KeyedArchiver& archiver, const gfx::ImagePtr& image, std::string_view key);
gfx::ImagePtr decodeImage(const core::KeyedUnarchiver& unarchiver, std::string_view key);

} // namespace scb_archive
