#include "model/SCBWatermark.h"

#include "foundation/SCBUIManager.h"
#include "model/SCBArchiveFields.h"
#include "platform/core/Uuid.h"
#include "platform/gfx/Image.h"
#include "platform/text/FontRegistry.h"
#include "platform/text/TextLayout.h"
#include "platform/text/TextUtilities.h"

#include <cmath>
#include <limits>

using scb_archive::readFields;
using scb_archive::writeFields;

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

template <class Self, class Fields> void SCBWatermark::archiveFields(Self& self, Fields& fields) {
    fields("identifier", self.m_identifier);
    fields("text", self.text);
    fields("fontName", self.fontName);
    fields("color", self.color);
    fields("opacity", self.opacity);
    fields("position", self.position);
    fields.derived("size", [&] { return self.size(); });
    fields("scale", self.scale);
    fields("rotationAngle", self.rotationAngle);
    fields("shadowOpacity", self.shadowOpacity);
    fields("parentViewFrame", self.parentViewFrame);
}

void SCBWatermark::encode(core::KeyedArchiver& archiver) const {
    writeFields(*this, archiver);
}

void SCBWatermark::decode(core::KeyedUnarchiver& unarchiver) {
    readFields(*this, unarchiver);
}
