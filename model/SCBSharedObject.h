#pragma once
// The summary of one design that travels with it from the choice of the background to the export:
// where the background came from, the overlay and filter names, one SCBSharedTextObject per text
// element, the transparent and watermark flags and, after an export, the rendered picture.

#include "model/Forward.h"
#include "model/SCBStockImagesSource.h"
#include "platform/core/Archivable.h"
#include "platform/gfx/Forward.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class SCBSharedTextObject : public core::Archivable {
public:
    std::string textStyleName;
    bool hasGradient = false;
    bool hasErasing = false;
    bool hasThreeDimension = false;
    bool hasShadow = false;

    std::string description() const;

    std::string archiveClassName() const override { return "SCBSharedTextObject"; }
    void encode(core::KeyedArchiver& archiver) const override;
    void decode(core::KeyedUnarchiver& unarchiver) override;
    // The archived fields, in archive order (model/SCBArchiveFields.h).
    template <class Self, class Fields> static void archiveFields(Self& self, Fields& fields);
};

class SCBSharedObject : public core::Archivable {
public:
    struct BlankForDecoding {};

    // Options 0, source 0, no catalogue background, "No Overlay", "#NoFilter", no text summaries,
    // all flags NO.
    SCBSharedObject();
    // Every field zero or empty, as a record read from an archive starts.
    explicit SCBSharedObject(BlankForDecoding) {}

    std::int32_t startingBackgroundOption = 0;
    std::int32_t editingBackgroundOption = 0;
    SCBStockImagesSource stockImagesSource = SCBStockImagesSourceNone;
    std::string bundleBackgroundObjectId;
    std::string overlayName;
    std::string filterName;
    std::vector<SCBSharedTextObjectPtr> sharedTextObjectsArray;
    gfx::ImagePtr imageToSave; // not archived
    bool transparent = false;
    bool hasCustomWatermark = false;
    bool hasAppLogo = false;

    // "None", "Bundle", "Pixabay", "Unsplash"; "" for a number outside the list.
    std::string stockImagesSourceString() const;
    std::string description() const;

    std::string archiveClassName() const override { return "SCBSharedObject"; }
    void encode(core::KeyedArchiver& archiver) const override;
    void decode(core::KeyedUnarchiver& unarchiver) override;
    // The archived fields, in archive order (model/SCBArchiveFields.h).
    template <class Self, class Fields> static void archiveFields(Self& self, Fields& fields);
};
