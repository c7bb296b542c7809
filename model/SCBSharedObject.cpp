#include "model/SCBSharedObject.h"

#include "foundation/KXStringWithFormat.h"
#include "platform/core/KeyedArchiver.h"
#include "platform/core/KeyedUnarchiver.h"
#include "platform/gfx/Image.h"

std::string SCBSharedTextObject::description() const {
    return KXStringWithFormat(
        " textStyleName : %@ \n hasShadow : %d \n hasGradient : %d \n hasErasing : %d \n "
        "hasThreeDimension : %d",
        textStyleName, hasShadow, hasGradient, hasErasing, hasThreeDimension);
}

void SCBSharedTextObject::encode(core::KeyedArchiver& archiver) const {
    archiver.encodeString(textStyleName, "textStyleName");
    archiver.encodeBool(hasShadow, "hasShadow");
    archiver.encodeBool(hasGradient, "hasGradient");
    archiver.encodeBool(hasErasing, "hasErasing");
    archiver.encodeBool(hasThreeDimension, "hasThreeDimension");
}

void SCBSharedTextObject::decode(core::KeyedUnarchiver& unarchiver) {
    textStyleName = unarchiver.decodeString("textStyleName");
    hasShadow = unarchiver.decodeBool("hasShadow");
    hasGradient = unarchiver.decodeBool("hasGradient");
    hasErasing = unarchiver.decodeBool("hasErasing");
    hasThreeDimension = unarchiver.decodeBool("hasThreeDimension");
}

SCBSharedObject::SCBSharedObject()
    : overlayName("No Overlay")
    , filterName("#NoFilter") {}

std::string SCBSharedObject::stockImagesSourceString() const {
    switch (stockImagesSource) {
    case 0:
        return "None";
    case 1:
        return "Bundle";
    case 2:
        return "Pixabay";
    case 3:
        return "Unsplash";
    default:
        return "";
    }
}

std::string SCBSharedObject::description() const {
    std::string styles;
    for (const auto& text : sharedTextObjectsArray)
        if (text) styles += text->textStyleName + " - ";
    return KXStringWithFormat(
        "startingBackgroundOption : %d \neditingBackgroundOption : %d \nstockImagesSource : %d "
        "\nstockImagesSourceString : %@ \nbundleBackgroundObjectId : %@ \noverlayName : %@ "
        "\nfilterName : %@ \nhasAppLogo : %d \nhasCustomWatermark : %d \ntextStyleName : %@",
        startingBackgroundOption, editingBackgroundOption, stockImagesSource, stockImagesSourceString(),
        bundleBackgroundObjectId, overlayName, filterName, hasAppLogo, hasCustomWatermark, styles);
}

void SCBSharedObject::encode(core::KeyedArchiver& archiver) const {
    archiver.encodeInt32(startingBackgroundOption, "startingBackgroundOption");
    archiver.encodeInt32(editingBackgroundOption, "editingBackgroundOption");
    archiver.encodeInt32(stockImagesSource, "stockImagesSource");
    archiver.encodeString(bundleBackgroundObjectId, "bundleBackgroundObjectId");
    archiver.encodeString(overlayName, "overlayName");
    archiver.encodeString(filterName, "filterName");
    archiver.encodeArray(sharedTextObjectsArray, "sharedTextObjectsArray");
    archiver.encodeBool(transparent, "transparent");
    archiver.encodeBool(hasCustomWatermark, "hasCustomWatermark");
    archiver.encodeBool(hasAppLogo, "hasAppLogo");
}

void SCBSharedObject::decode(core::KeyedUnarchiver& unarchiver) {
    startingBackgroundOption = unarchiver.decodeInt32("startingBackgroundOption");
    editingBackgroundOption = unarchiver.decodeInt32("editingBackgroundOption");
    stockImagesSource = unarchiver.decodeInt32("stockImagesSource");
    bundleBackgroundObjectId = unarchiver.decodeString("bundleBackgroundObjectId");
    overlayName = unarchiver.decodeString("overlayName");
    filterName = unarchiver.decodeString("filterName");
    sharedTextObjectsArray = unarchiver.decodeArrayOfClass<SCBSharedTextObject>("sharedTextObjectsArray");
    transparent = unarchiver.decodeBool("transparent");
    hasCustomWatermark = unarchiver.decodeBool("hasCustomWatermark");
    hasAppLogo = unarchiver.decodeBool("hasAppLogo");
}
