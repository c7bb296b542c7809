/*
 * Gives the design summary and its per-text-element summaries a debugging description and keyed
 * archiving. Each class lists its archived fields once, in the static template archiveFields,
 * which pairs each archive key with a member. encode and decode only pass the object to
 * writeFields and readFields, so they write and read the same keys. The design summary holds its
 * text summaries as shared pointers, and they are archived as one array field.
 */
#include "model/SCBSharedObject.h"

#include "foundation/KXStringWithFormat.h"
#include "model/SCBArchiveFields.h"

using scb_archive::readFields;
using scb_archive::writeFields;

// Lists the five summary fields for logging. The booleans print as 0 or 1.
std::string SCBSharedTextObject::description() const {
    return KXStringWithFormat(
        " textStyleName : %@ \n hasShadow : %d \n hasGradient : %d \n hasErasing : %d \n "
        "hasThreeDimension : %d",
        textStyleName, hasShadow, hasGradient, hasErasing, hasThreeDimension);
}

// The strings here are the archive keys. Renaming one means a field that was archived under the
// old key is no longer read back.
template <class Self, class Fields> void SCBSharedTextObject::archiveFields(Self& self, Fields& fields) {
    fields("textStyleName", self.textStyleName);
    fields("hasShadow", self.hasShadow);
    fields("hasGradient", self.hasGradient);
    fields("hasErasing", self.hasErasing);
    fields("hasThreeDimension", self.hasThreeDimension);
}

void SCBSharedTextObject::encode(core::KeyedArchiver& archiver) const {
    writeFields(*this, archiver);
}

void SCBSharedTextObject::decode(core::KeyedUnarchiver& unarchiver) {
    readFields(*this, unarchiver);
}

// Only this constructor sets the overlay and filter names. A record built with BlankForDecoding
// keeps them empty until decode fills them in.
SCBSharedObject::SCBSharedObject()
    : overlayName("No Overlay")
    , filterName("#NoFilter") {}

std::string SCBSharedObject::stockImagesSourceString() const {
    switch (stockImagesSource) {
    case SCBStockImagesSourceNone:
        return "None";
    case SCBStockImagesSourceBundle:
        return "Bundle";
    case SCBStockImagesSourcePixabay:
        return "Pixabay";
    case SCBStockImagesSourceUnsplash:
        return "Unsplash";
    }
    // Reached only by a number outside the four enumerators, which can come from an archive. For
    // example, 7 gives "".
    return "";
}

std::string SCBSharedObject::description() const {
    // Joins the style names with " - " after each one, and skips null entries. For example, "Bold"
    // and "Neon" give "Bold - Neon - ".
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

// imageToSave is not listed here, so a decoded record has no rendered picture. transparent is
// archived but is not part of description.
template <class Self, class Fields> void SCBSharedObject::archiveFields(Self& self, Fields& fields) {
    fields("startingBackgroundOption", self.startingBackgroundOption);
    fields("editingBackgroundOption", self.editingBackgroundOption);
    fields("stockImagesSource", self.stockImagesSource);
    fields("bundleBackgroundObjectId", self.bundleBackgroundObjectId);
    fields("overlayName", self.overlayName);
    fields("filterName", self.filterName);
    fields("sharedTextObjectsArray", self.sharedTextObjectsArray);
    fields("transparent", self.transparent);
    fields("hasCustomWatermark", self.hasCustomWatermark);
    fields("hasAppLogo", self.hasAppLogo);
}

void SCBSharedObject::encode(core::KeyedArchiver& archiver) const {
    writeFields(*this, archiver);
}

void SCBSharedObject::decode(core::KeyedUnarchiver& unarchiver) {
    readFields(*this, unarchiver);
}
