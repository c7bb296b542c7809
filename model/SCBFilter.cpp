/*
 * Archives filter presets and overlay items from one field list per class. Each archiveFields
 * names the keys in archive order, and encode and decode hand the object to writeFields or
 * readFields, which work from that list. Because reading and writing share the list, adding or
 * moving a field there changes both directions at once.
 */
#include "model/SCBFilter.h"

#include "model/SCBArchiveFields.h"

using scb_archive::readFields;
using scb_archive::writeFields;

// name, imageURLString and image are not listed, so they are neither written nor restored by
// decode.
template <class Self, class Fields> void SCBFilter::archiveFields(Self& self, Fields& fields) {
    // These key strings are what archives hold, so renaming one changes the archive format.
    fields("objectId", self.objectId);
    fields("brightness", self.brightness);
    fields("contrast", self.contrast);
    fields("saturation", self.saturation);
    fields("exposure", self.exposure);
    fields("blur", self.blur);
    fields("hue", self.hue);
    fields("vibrancy", self.vibrancy);
    fields("toneCurvePoint0", self.toneCurvePoint0);
    fields("toneCurvePoint1", self.toneCurvePoint1);
    fields("toneCurvePoint2", self.toneCurvePoint2);
    fields("toneCurvePoint3", self.toneCurvePoint3);
    fields("toneCurvePoint4", self.toneCurvePoint4);
    fields("redColorLevel", self.redColorLevel);
    fields("greenColorLevel", self.greenColorLevel);
    fields("blueColorLevel", self.blueColorLevel);
    fields("alphaColorLevel", self.alphaColorLevel);
    fields("gradientVector1", self.gradientVector1);
    fields("gradientVector2", self.gradientVector2);
    fields("gradientColor1", self.gradientColor1);
    fields("gradientColor2", self.gradientColor2);
    fields("gradientOpacity", self.gradientOpacity);
    // Kept as the enum's 32-bit number, so a preset read back can hold a value outside the known
    // modes.
    fields("gradientBlendMode", self.gradientBlendMode);
    fields("highlightAmount", self.highlightAmount);
    fields("shadowAmount", self.shadowAmount);
    fields("hasNoirEffect", self.hasNoirEffect);
    fields("hasFadeEffect", self.hasFadeEffect);
    fields("hasChromeEffect", self.hasChromeEffect);
    fields("hasTransferEffect", self.hasTransferEffect);
    fields("hasInstantEffect", self.hasInstantEffect);
}

void SCBFilter::encode(core::KeyedArchiver& archiver) const {
    writeFields(*this, archiver);
}

void SCBFilter::decode(core::KeyedUnarchiver& unarchiver) {
    readFields(*this, unarchiver);
}

// The image is taken by value and moved in. Opacity starts at 1 here, whereas a
// default-constructed item has 0.
SCBOverlayItem::SCBOverlayItem(gfx::ImagePtr image, SCBBlendMode blendMode)
    : image(std::move(image))
    , imageOpacity(1)
    , blendMode(blendMode) {}

template <class Self, class Fields> void SCBOverlayItem::archiveFields(Self& self, Fields& fields) {
    fields("overlayID", self.overlayID);
    fields("image", self.image);
    fields("imageOpacity", self.imageOpacity);
    fields("blendMode", self.blendMode);
}

void SCBOverlayItem::encode(core::KeyedArchiver& archiver) const {
    writeFields(*this, archiver);
}

void SCBOverlayItem::decode(core::KeyedUnarchiver& unarchiver) {
    readFields(*this, unarchiver);
}
