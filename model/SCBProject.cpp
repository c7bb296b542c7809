#include "model/SCBProject.h"

#include "model/SCBArchiveSupport.h"
#include "model/SCBWatermark.h"
#include "platform/gfx/Image.h"

#include <mutex>

using namespace scb_archive;

void SCBSlabTextElementViewDesignData::encode(core::KeyedArchiver& archiver) const {
    archiver.encodeString(text, "text");
    encodeColors(archiver, colors, "colors");
    encodeFloat(archiver, opacity, "opacity");
    encodeFloat(archiver, scale, "scale");
    archiver.encodePoint(toArchive(position), "position");
    encodeFloat(archiver, rotationAngle, "rotationAngle");
    encodeFloat(archiver, shadowOpacity, "shadowOpacity");
    encodeColor(archiver, shadowColor, "shadowColor");
    archiver.encodeSize(toArchive(shadowOffset), "shadowOffset");
    encodeFloat(archiver, shadowBlurRadius, "shadowBlurRadius");
    encodeFloat(archiver, gradientFillOpacity, "gradientFillOpacity");
    std::vector<core::ArchivePoint> points;
    for (const auto& point : gradientReferencePoints)
        points.push_back(toArchive(point));
    archiver.encodePoints(points, "gradientReferencePoints");
    encodeColor(archiver, gradientStartColor, "gradientStartColor");
    encodeColor(archiver, gradientEndColor, "gradientEndColor");
    encodeFloat(archiver, eraserSize, "eraserSize");
    encodeFloat(archiver, eraserIntensity, "eraserIntensity");
    encodeImage(archiver, eraseMaskImage, "eraseMaskImage");
    encodeImage(archiver, highResolutionEraseMaskImage, "highResolutionEraseMaskImage");
    encodeFloat(archiver, threeDRotateAngleForX, "threeDRotateAngleForX");
    encodeFloat(archiver, threeDRotateAngleForY, "threeDRotateAngleForY");
    encodeFloat(archiver, threeDPerspectiveValue, "threeDPerspectiveValue");
}

void SCBSlabTextElementViewDesignData::decode(core::KeyedUnarchiver& unarchiver) {
    text = unarchiver.decodeString("text");
    colors = decodeColors(unarchiver, "colors");
    opacity = unarchiver.decodeFloat("opacity");
    scale = unarchiver.decodeFloat("scale");
    position = fromArchive(unarchiver.decodePoint("position"));
    rotationAngle = unarchiver.decodeFloat("rotationAngle");
    shadowOpacity = unarchiver.decodeFloat("shadowOpacity");
    shadowColor = decodeColor(unarchiver, "shadowColor");
    shadowOffset = fromArchive(unarchiver.decodeSize("shadowOffset"));
    shadowBlurRadius = unarchiver.decodeFloat("shadowBlurRadius");
    gradientFillOpacity = unarchiver.decodeFloat("gradientFillOpacity");
    gradientReferencePoints.clear();
    for (const auto& point : unarchiver.decodePoints("gradientReferencePoints"))
        gradientReferencePoints.push_back(fromArchive(point));
    gradientStartColor = decodeColor(unarchiver, "gradientStartColor");
    gradientEndColor = decodeColor(unarchiver, "gradientEndColor");
    eraserSize = unarchiver.decodeFloat("eraserSize");
    eraserIntensity = unarchiver.decodeFloat("eraserIntensity");
    eraseMaskImage = decodeImage(unarchiver, "eraseMaskImage");
    highResolutionEraseMaskImage = decodeImage(unarchiver, "highResolutionEraseMaskImage");
    threeDRotateAngleForX = unarchiver.decodeFloat("threeDRotateAngleForX");
    threeDRotateAngleForY = unarchiver.decodeFloat("threeDRotateAngleForY");
    threeDPerspectiveValue = unarchiver.decodeFloat("threeDPerspectiveValue");
}

void SCBSlabTextItem::encode(core::KeyedArchiver& archiver) const {
    archiver.encodeObject(slabText, "slabText");
    archiver.encodeObject(designData, "designData");
}

void SCBSlabTextItem::decode(core::KeyedUnarchiver& unarchiver) {
    slabText = unarchiver.decodeObject("slabText");
    designData = unarchiver.decodeObjectOfClass<SCBSlabTextElementViewDesignData>("designData");
}

void SCBProject::encode(core::KeyedArchiver& archiver) const {
    archiver.encodeString(projectID, "projectID");
    archiver.encodeString(appBuildNumber, "appBuildNumber");
    archiver.encodeObject(sharedObject, "sharedObject");
    archiver.encodeSize(toArchive(dimensions), "dimensions");
    archiver.encodePoint(toArchive(backgroundPositioningOffset), "backgroundPositioningOffset");
    encodeFloat(archiver, backgroundZoomScale, "backgroundZoomScale");
    encodeFloat(archiver, backgroundImageBrightness, "backgroundImageBrightness");
    encodeFloat(archiver, backgroundImageContrast, "backgroundImageContrast");
    encodeFloat(archiver, backgroundImageExposure, "backgroundImageExposure");
    encodeFloat(archiver, backgroundImageBlur, "backgroundImageBlur");
    encodeFloat(archiver, backgroundImageSaturation, "backgroundImageSaturation");
    encodeFloat(archiver, backgroundImageVibrancy, "backgroundImageVibrancy");
    encodeFloat(archiver, backgroundImageVignette, "backgroundImageVignette");
    archiver.encodeObject(overlay, "overlay");
    encodeFloat(archiver, overlayIntensity, "overlayIntensity");
    archiver.encodeObject(filter, "filter");
    encodeFloat(archiver, filterIntensity, "filterIntensity");
    archiver.encodeArray(slabTextItems, "slabTextItems");
}

void SCBProject::decode(core::KeyedUnarchiver& unarchiver) {
    projectID = unarchiver.decodeString("projectID");
    appBuildNumber = unarchiver.decodeString("appBuildNumber");
    sharedObject = unarchiver.decodeObjectOfClass<SCBSharedObject>("sharedObject");
    dimensions = fromArchive(unarchiver.decodeSize("dimensions"));
    backgroundPositioningOffset = fromArchive(unarchiver.decodePoint("backgroundPositioningOffset"));
    backgroundZoomScale = unarchiver.decodeFloat("backgroundZoomScale");
    backgroundImageBrightness = unarchiver.decodeFloat("backgroundImageBrightness");
    backgroundImageContrast = unarchiver.decodeFloat("backgroundImageContrast");
    backgroundImageExposure = unarchiver.decodeFloat("backgroundImageExposure");
    backgroundImageBlur = unarchiver.decodeFloat("backgroundImageBlur");
    backgroundImageSaturation = unarchiver.decodeFloat("backgroundImageSaturation");
    backgroundImageVibrancy = unarchiver.decodeFloat("backgroundImageVibrancy");
    backgroundImageVignette = unarchiver.decodeFloat("backgroundImageVignette");
    overlay = unarchiver.decodeObjectOfClass<SCBOverlayItem>("overlay");
    overlayIntensity = unarchiver.decodeFloat("overlayIntensity");
    filter = unarchiver.decodeObjectOfClass<SCBFilter>("filter");
    filterIntensity = unarchiver.decodeFloat("filterIntensity");
    // A missing list reads as an empty one.
    slabTextItems = unarchiver.decodeArrayOfClass<SCBSlabTextItem>("slabTextItems");
}

void registerModelArchiveClasses() {
    core::ArchiveRegistry::registerClass<SCBProject>("SCBProject");
    core::ArchiveRegistry::registerClass<SCBSlabTextItem>("SCBSlabTextItem");
    core::ArchiveRegistry::registerClass<SCBSlabTextElementViewDesignData>(
        "SCBSlabTextElementViewDesignData");
    core::ArchiveRegistry::registerClass<SCBFilter>("SCBFilter");
    core::ArchiveRegistry::registerClass<SCBOverlayItem>("SCBOverlayItem");
    core::ArchiveRegistry::registerClass<SCBSharedTextObject>("SCBSharedTextObject");
    core::ArchiveRegistry::registerClass("SCBSharedObject", [] {
        return std::make_shared<SCBSharedObject>(SCBSharedObject::BlankForDecoding{});
    });
    core::ArchiveRegistry::registerClass(
        "SCBWatermark", [] { return std::make_shared<SCBWatermark>(SCBWatermark::BlankForDecoding{}); });
}

void ensureModelArchiveClassesRegistered() {
    static std::once_flag once;
    std::call_once(once, registerModelArchiveClasses);
}
