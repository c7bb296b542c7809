#include "model/SCBWatermark.h"

#include "foundation/SCBUIManager.h"
#include "model/SCBArchiveSupport.h"
#include "platform/core/Uuid.h"
#include "platform/gfx/Image.h"
#include "platform/text/FontRegistry.h"
#include "platform/text/TextLayout.h"
#include "platform/text/TextUtilities.h"

#include <cmath>
#include <limits>

using namespace scb_archive;

namespace {

// Each side is computed in double, narrowed to single precision and rounded up: 200 x 1.1 is
// 220.00000000000003 in double but exactly 220 as a float, so it stays 220.
double ceilAtSinglePrecision(double value) {
    return std::ceil(static_cast<float>(value));
}

} // namespace

SCBWatermark::SCBWatermark()
    : opacity(1)
    , scale(1)
    , m_identifier(core::uuidString()) {}

txt::AttributedString SCBWatermark::attributedText() const {
    txt::TextAttributes attributes;
    attributes.font = txt::FontRegistry::shared().fontWithName(fontName, 40);
    // A name without an installed font (an archive from elsewhere) falls back to the theme font.
    if (!attributes.font) attributes.font = SCBUIManager::fontWithSize(40);
    const gfx::Color foreground = color.value_or(gfx::Color::black());
    attributes.foregroundColor = {foreground.red, foreground.green, foreground.blue, foreground.alpha};
    attributes.backgroundColor = {{0, 0, 0, 0}};
    attributes.paragraphStyle.alignment = txt::TextAlignment::Center;
    return txt::AttributedString(txt::toUtf16(text.value_or(std::string())), attributes);
}

gfx::Size SCBWatermark::size() const {
    if (text) {
        const auto bounds =
            txt::boundingRect(attributedText(), {1024, std::numeric_limits<double>::infinity()});
        return {ceilAtSinglePrecision(bounds.size.width * 1.1),
                ceilAtSinglePrecision(bounds.size.height * 1.1)};
    }
    if (!image) return {};
    const gfx::Size picture = image->size();
    // A picture without width has no proportion to keep.
    if (!(picture.width > 0) || !std::isfinite(picture.height)) return {};
    return {100, ceilAtSinglePrecision(100 / picture.width * picture.height)};
}

void SCBWatermark::encode(core::KeyedArchiver& archiver) const {
    archiver.encodeString(m_identifier, "identifier");
    if (text) archiver.encodeString(*text, "text");
    archiver.encodeString(fontName, "fontName");
    encodeColor(archiver, color, "color");
    encodeFloat(archiver, opacity, "opacity");
    archiver.encodePoint(toArchive(position), "position");
    archiver.encodeSize(toArchive(size()), "size");
    encodeFloat(archiver, scale, "scale");
    encodeFloat(archiver, rotationAngle, "rotationAngle");
    encodeFloat(archiver, shadowOpacity, "shadowOpacity");
    archiver.encodeRect(toArchive(parentViewFrame), "parentViewFrame");
}

void SCBWatermark::decode(core::KeyedUnarchiver& unarchiver) {
    m_identifier = unarchiver.decodeString("identifier");
    text = unarchiver.decodeStringIfPresent("text");
    fontName = unarchiver.decodeString("fontName");
    color = decodeColor(unarchiver, "color");
    opacity = unarchiver.decodeFloat("opacity");
    position = fromArchive(unarchiver.decodePoint("position"));
    // "size" is derived and never read back.
    scale = unarchiver.decodeFloat("scale");
    rotationAngle = unarchiver.decodeFloat("rotationAngle");
    shadowOpacity = unarchiver.decodeFloat("shadowOpacity");
    parentViewFrame = fromArchive(unarchiver.decodeRect("parentViewFrame"));
}
