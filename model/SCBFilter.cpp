#include "model/SCBFilter.h"

#include "model/SCBArchiveSupport.h"
#include "platform/gfx/Image.h"

using namespace scb_archive;

void SCBFilter::encode(core::KeyedArchiver& archiver) const {
    archiver.encodeString(objectId, "objectId");
    encodeFloat(archiver, brightness, "brightness");
    encodeFloat(archiver, contrast, "contrast");
    encodeFloat(archiver, saturation, "saturation");
    encodeFloat(archiver, exposure, "exposure");
    encodeFloat(archiver, blur, "blur");
    encodeFloat(archiver, hue, "hue");
    encodeFloat(archiver, vibrancy, "vibrancy");
    archiver.encodePoint(toArchive(toneCurvePoint0), "toneCurvePoint0");
    archiver.encodePoint(toArchive(toneCurvePoint1), "toneCurvePoint1");
    archiver.encodePoint(toArchive(toneCurvePoint2), "toneCurvePoint2");
    archiver.encodePoint(toArchive(toneCurvePoint3), "toneCurvePoint3");
    archiver.encodePoint(toArchive(toneCurvePoint4), "toneCurvePoint4");
    if (redColorLevel) archiver.encodeVector4(*redColorLevel, "redColorLevel");
    if (greenColorLevel) archiver.encodeVector4(*greenColorLevel, "greenColorLevel");
    if (blueColorLevel) archiver.encodeVector4(*blueColorLevel, "blueColorLevel");
    if (alphaColorLevel) archiver.encodeVector4(*alphaColorLevel, "alphaColorLevel");
    archiver.encodeVector2(gradientVector1, "gradientVector1");
    archiver.encodeVector2(gradientVector2, "gradientVector2");
    encodeColor(archiver, gradientColor1, "gradientColor1");
    encodeColor(archiver, gradientColor2, "gradientColor2");
    encodeFloat(archiver, gradientOpacity, "gradientOpacity");
    archiver.encodeInt32(gradientBlendMode, "gradientBlendMode");
    encodeFloat(archiver, highlightAmount, "highlightAmount");
    encodeFloat(archiver, shadowAmount, "shadowAmount");
    archiver.encodeBool(hasNoirEffect, "hasNoirEffect");
    archiver.encodeBool(hasFadeEffect, "hasFadeEffect");
    archiver.encodeBool(hasChromeEffect, "hasChromeEffect");
    archiver.encodeBool(hasTransferEffect, "hasTransferEffect");
    archiver.encodeBool(hasInstantEffect, "hasInstantEffect");
}

void SCBFilter::decode(core::KeyedUnarchiver& unarchiver) {
    objectId = unarchiver.decodeString("objectId");
    brightness = unarchiver.decodeFloat("brightness");
    contrast = unarchiver.decodeFloat("contrast");
    saturation = unarchiver.decodeFloat("saturation");
    exposure = unarchiver.decodeFloat("exposure");
    blur = unarchiver.decodeFloat("blur");
    hue = unarchiver.decodeFloat("hue");
    vibrancy = unarchiver.decodeFloat("vibrancy");
    toneCurvePoint0 = fromArchive(unarchiver.decodePoint("toneCurvePoint0"));
    toneCurvePoint1 = fromArchive(unarchiver.decodePoint("toneCurvePoint1"));
    toneCurvePoint2 = fromArchive(unarchiver.decodePoint("toneCurvePoint2"));
    toneCurvePoint3 = fromArchive(unarchiver.decodePoint("toneCurvePoint3"));
    toneCurvePoint4 = fromArchive(unarchiver.decodePoint("toneCurvePoint4"));
    redColorLevel = unarchiver.decodeVector4("redColorLevel");
    greenColorLevel = unarchiver.decodeVector4("greenColorLevel");
    blueColorLevel = unarchiver.decodeVector4("blueColorLevel");
    alphaColorLevel = unarchiver.decodeVector4("alphaColorLevel");
    gradientVector1 = unarchiver.decodeVector2("gradientVector1");
    gradientVector2 = unarchiver.decodeVector2("gradientVector2");
    gradientColor1 = decodeColor(unarchiver, "gradientColor1");
    gradientColor2 = decodeColor(unarchiver, "gradientColor2");
    gradientOpacity = unarchiver.decodeFloat("gradientOpacity");
    gradientBlendMode = unarchiver.decodeInt32("gradientBlendMode");
    highlightAmount = unarchiver.decodeFloat("highlightAmount");
    shadowAmount = unarchiver.decodeFloat("shadowAmount");
    hasNoirEffect = unarchiver.decodeBool("hasNoirEffect");
    hasFadeEffect = unarchiver.decodeBool("hasFadeEffect");
    hasChromeEffect = unarchiver.decodeBool("hasChromeEffect");
    hasTransferEffect = unarchiver.decodeBool("hasTransferEffect");
    hasInstantEffect = unarchiver.decodeBool("hasInstantEffect");
}

SCBOverlayItem::SCBOverlayItem(gfx::ImagePtr image, std::int32_t blendMode)
    : image(std::move(image))
    , imageOpacity(1)
    , blendMode(blendMode) {}

void SCBOverlayItem::encode(core::KeyedArchiver& archiver) const {
    archiver.encodeString(overlayID, "overlayID");
    encodeImage(archiver, image, "image");
    encodeFloat(archiver, imageOpacity, "imageOpacity");
    archiver.encodeInt32(blendMode, "blendMode");
}

void SCBOverlayItem::decode(core::KeyedUnarchiver& unarchiver) {
    overlayID = unarchiver.decodeString("overlayID");
    image = decodeImage(unarchiver, "image");
    imageOpacity = unarchiver.decodeFloat("imageOpacity");
    blendMode = unarchiver.decodeInt32("blendMode");
}
