/*
 * Lists the archived fields of text design data, text items and projects, and registers each model
 * class with the archive registry under the name archives use to make it again. Encoding and
 * decoding go through writeFields and readFields over these lists, so the key order here is the
 * archive order. After its fields are read, design data also records how the archive declares its
 * two erase masks. SCBSharedObject and SCBWatermark are registered through factories that build
 * blank instances for decoding.
 */
#include "model/SCBProject.h"

#include "model/SCBArchiveFields.h"
#include "model/SCBWatermark.h"
#include "platform/gfx/ImageArchiving.h"

using scb_archive::partNamed;
using scb_archive::readFields;
using scb_archive::writeFields;

// textStyle and the two archived-mask records are not listed; decode fills those records itself
// from the mask keys.
template <class Self, class Fields>
void SCBSlabTextElementViewDesignData::archiveFields(Self& self, Fields& fields) {
    fields("text", self.text);
    fields("colors", self.colors);
    fields("opacity", self.opacity);
    fields("scale", self.scale);
    fields("position", self.position);
    fields("rotationAngle", self.rotationAngle);
    fields("shadowOpacity", self.shadowOpacity);
    fields("shadowColor", self.shadowColor);
    fields("shadowOffset", self.shadowOffset);
    fields("shadowBlurRadius", self.shadowBlurRadius);
    fields("gradientFillOpacity", self.gradientFillOpacity);
    fields("gradientReferencePoints", self.gradientReferencePoints);
    fields("gradientStartColor", self.gradientStartColor);
    fields("gradientEndColor", self.gradientEndColor);
    fields("eraserSize", self.eraserSize);
    fields("eraserIntensity", self.eraserIntensity);
    // decode reads these two keys a second time with pictureAt, so a rename here must be matched
    // there.
    fields("eraseMaskImage", self.eraseMaskImage);
    fields("highResolutionEraseMaskImage", self.highResolutionEraseMaskImage);
    fields("threeDRotateAngleForX", self.threeDRotateAngleForX);
    fields("threeDRotateAngleForY", self.threeDRotateAngleForY);
    fields("threeDPerspectiveValue", self.threeDPerspectiveValue);
}

void SCBSlabTextElementViewDesignData::encode(core::KeyedArchiver& archiver) const {
    writeFields(*this, archiver);
}

void SCBSlabTextElementViewDesignData::decode(core::KeyedUnarchiver& unarchiver) {
    readFields(*this, unarchiver);
    archivedEraseMask = unarchiver.pictureAt<gfx::Image>("eraseMaskImage");
    archivedHighResolutionEraseMask = unarchiver.pictureAt<gfx::Image>("highResolutionEraseMaskImage");
}

template <class Self, class Fields> void SCBSlabTextItem::archiveFields(Self& self, Fields& fields) {
    // partNamed pairs the plain archivable with the class it must be, SCBSlabText, for the field
    // reader to check.
    fields("slabText", partNamed(self.slabText, "SCBSlabText"));
    fields("designData", self.designData);
}

void SCBSlabTextItem::encode(core::KeyedArchiver& archiver) const {
    writeFields(*this, archiver);
}

void SCBSlabTextItem::decode(core::KeyedUnarchiver& unarchiver) {
    readFields(*this, unarchiver);
}

template <class Self, class Fields> void SCBProject::archiveFields(Self& self, Fields& fields) {
    // Archived, but the store's decodeProject overwrites it with the folder name when reading.
    fields("projectID", self.projectID);
    fields("appBuildNumber", self.appBuildNumber);
    fields("sharedObject", self.sharedObject);
    fields("dimensions", self.dimensions);
    fields("backgroundPositioningOffset", self.backgroundPositioningOffset);
    fields("backgroundZoomScale", self.backgroundZoomScale);
    fields("backgroundImageBrightness", self.backgroundImageBrightness);
    fields("backgroundImageContrast", self.backgroundImageContrast);
    fields("backgroundImageExposure", self.backgroundImageExposure);
    fields("backgroundImageBlur", self.backgroundImageBlur);
    fields("backgroundImageSaturation", self.backgroundImageSaturation);
    fields("backgroundImageVibrancy", self.backgroundImageVibrancy);
    fields("backgroundImageVignette", self.backgroundImageVignette);
    // overlay and filter are nested records whose classes are registered below, so a read can make
    // them again.
    fields("overlay", self.overlay);
    fields("overlayIntensity", self.overlayIntensity);
    fields("filter", self.filter);
    fields("filterIntensity", self.filterIntensity);
    // A missing list reads as an empty one.
    fields("slabTextItems", self.slabTextItems);
}

void SCBProject::encode(core::KeyedArchiver& archiver) const {
    writeFields(*this, archiver);
}

void SCBProject::decode(core::KeyedUnarchiver& unarchiver) {
    readFields(*this, unarchiver);
}

// For the five classes defined in these files, the registered name equals what archiveClassName
// returns, so an object written under that name finds its class here.
void registerModelArchiveClasses() {
    core::ArchiveRegistry::registerClass<SCBProject>("SCBProject");
    core::ArchiveRegistry::registerClass<SCBSlabTextItem>("SCBSlabTextItem");
    core::ArchiveRegistry::registerClass<SCBSlabTextElementViewDesignData>(
        "SCBSlabTextElementViewDesignData");
    core::ArchiveRegistry::registerClass<SCBFilter>("SCBFilter");
    core::ArchiveRegistry::registerClass<SCBOverlayItem>("SCBOverlayItem");
    core::ArchiveRegistry::registerClass<SCBSharedTextObject>("SCBSharedTextObject");
    // Built by a factory that passes BlankForDecoding, rather than through the type-only form used
    // above.
    core::ArchiveRegistry::registerClass("SCBSharedObject", [] {
        return std::make_shared<SCBSharedObject>(SCBSharedObject::BlankForDecoding{});
    });
    core::ArchiveRegistry::registerClass(
        "SCBWatermark", [] { return std::make_shared<SCBWatermark>(SCBWatermark::BlankForDecoding{}); });
}
