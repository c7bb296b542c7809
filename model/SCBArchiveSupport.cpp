/*
 * Converts optional colours, colour lists and pictures between model values and keyed archives.
 * Colours go through toArchive and fromArchive, and pictures go through PNG data. An absent colour
 * or a null picture leaves its key unwritten, but a colour list is written even when it is empty.
 */
#include "model/SCBArchiveSupport.h"

#include "platform/gfx/Image.h"
#include "platform/gfx/ImageDecoder.h"
#include "platform/gfx/ImageEncoder.h"

namespace scb_archive {

void encodeColor(core::KeyedArchiver& archiver, const std::optional<gfx::Color>& color,
                 std::string_view key) {
    if (color) archiver.encodeColor(toArchive(*color), key);
}

std::optional<gfx::Color> decodeColor(const core::KeyedUnarchiver& unarchiver, std::string_view key) {
    if (auto color = unarchiver.decodeColor(key)) return fromArchive(*color);
    return std::nullopt;
}

void encodeColors(core::KeyedArchiver& archiver, const std::vector<gfx::Color>& colors,
                  std::string_view key) {
    std::vector<core::ArchiveColor> archived;
    archived.reserve(colors.size());
    for (const auto& color : colors)
        archived.push_back(toArchive(color));
    archiver.encodeColors(archived, key);
}

std::vector<gfx::Color> decodeColors(const core::KeyedUnarchiver& unarchiver, std::string_view key) {
    std::vector<gfx::Color> colors;
    for (const auto& color : unarchiver.decodeColors(key))
        colors.push_back(fromArchive(color));
    return colors;
}

void encodeImage(core::KeyedArchiver& archiver, const gfx::ImagePtr& image, std::string_view key) {
    if (!image) return;
    // A picture that cannot be encoded as PNG is dropped without an error, so its key stays
    // unwritten, just as when there is no picture.
    if (auto png = gfx::encodePNG(*image)) archiver.encodeData(*png, key);
}

gfx::ImagePtr decodeImage(const core::KeyedUnarchiver& unarchiver, std::string_view key) {
    auto png = unarchiver.decodeDataIfPresent(key);
    // Missing data and zero-byte data both read as no picture without reaching the decoder, and
    // bytes that fail to decode also read as no picture.
    if (!png || png->empty()) return nullptr;
    auto image = gfx::decodeImage(*png);
    return image ? *image : nullptr;
}

} // namespace scb_archive
