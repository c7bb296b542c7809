#pragma once
// The records a saved design is made of. SCBProject is the root of a project archive; its two
// pictures are not in the archive but files beside it (SCBProjectsManager).
//
// SCBSlabTextItem::slabText is an SCBSlabText of the text-style engine, which lives above this
// library: it is held and archived as a plain archivable object and made again through the class
// registry by its class name, so it reads back as soon as the engine has registered its classes.
// An archive whose item holds an object of any other class there is damaged (a part that is not
// what it must be, model/SCBArchiveFields.h).

#include "model/Forward.h"
#include "model/SCBFilter.h"
#include "model/SCBSharedObject.h"
#include "platform/core/Archivable.h"
#include "platform/core/ArchiveTypes.h"
#include "platform/gfx/Color.h"
#include "platform/gfx/Forward.h"
#include "platform/gfx/Geometry.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

// A style of the text-style engine, which lives above this library; the model only holds it.
struct SCBSlabTextStyle;

// The editable look of one text element. A new record holds zero and none everywhere until the
// slab-text element fills it.
class SCBSlabTextElementViewDesignData : public core::Archivable {
public:
    std::string text;
    std::shared_ptr<const SCBSlabTextStyle> textStyle; // not archived
    std::vector<gfx::Color> colors;
    double opacity = 0;
    double scale = 0;
    gfx::Point position;
    double rotationAngle = 0; // degrees
    double shadowOpacity = 0;
    std::optional<gfx::Color> shadowColor;
    gfx::Size shadowOffset;
    double shadowBlurRadius = 0;
    double gradientFillOpacity = 0;
    std::vector<gfx::Point> gradientReferencePoints; // start and end
    std::optional<gfx::Color> gradientStartColor;
    std::optional<gfx::Color> gradientEndColor;
    double eraserSize = 0;
    double eraserIntensity = 0;
    gfx::ImagePtr eraseMaskImage;
    gfx::ImagePtr highResolutionEraseMaskImage;
    double threeDRotateAngleForX = 0;
    double threeDRotateAngleForY = 0;
    double threeDPerspectiveValue = 0;
    // The two masks as the archive this record was read from declares them, read also where the
    // pictures are left out (a listing): what opening them will decode. Not archived; none in a
    // record the editor made, or for a mask the archive does not hold.
    std::optional<core::ArchivedPicture> archivedEraseMask;
    std::optional<core::ArchivedPicture> archivedHighResolutionEraseMask;

    std::string archiveClassName() const override { return "SCBSlabTextElementViewDesignData"; }
    void encode(core::KeyedArchiver& archiver) const override;
    void decode(core::KeyedUnarchiver& unarchiver) override;
    // The archived fields, in archive order (model/SCBArchiveFields.h).
    template <class Self, class Fields> static void archiveFields(Self& self, Fields& fields);
};

class SCBSlabTextItem : public core::Archivable {
public:
    SCBSlabTextItem() = default;
    SCBSlabTextItem(core::ArchivablePtr slabText, SCBSlabTextElementViewDesignDataPtr designData)
        : slabText(std::move(slabText))
        , designData(std::move(designData)) {}

    core::ArchivablePtr slabText; // an SCBSlabText
    SCBSlabTextElementViewDesignDataPtr designData;

    std::string archiveClassName() const override { return "SCBSlabTextItem"; }
    void encode(core::KeyedArchiver& archiver) const override;
    void decode(core::KeyedUnarchiver& unarchiver) override;
    // The archived fields, in archive order (model/SCBArchiveFields.h).
    template <class Self, class Fields> static void archiveFields(Self& self, Fields& fields);
};

class SCBProject : public core::Archivable {
public:
    std::string projectID;
    std::string appBuildNumber;
    SCBSharedObjectPtr sharedObject;
    gfx::ImagePtr thumbnailImage; // file "thumbnailImage.png"
    gfx::Size dimensions;
    gfx::ImagePtr backgroundImage; // file "backgroundImage.png"
    gfx::Point backgroundPositioningOffset;
    double backgroundZoomScale = 0;
    double backgroundImageBrightness = 0;
    double backgroundImageContrast = 0;
    double backgroundImageExposure = 0;
    double backgroundImageBlur = 0;
    double backgroundImageSaturation = 0;
    double backgroundImageVibrancy = 0;
    double backgroundImageVignette = 0;
    SCBOverlayItemPtr overlay;
    double overlayIntensity = 0;
    SCBFilterPtr filter;
    double filterIntensity = 0;
    std::vector<SCBSlabTextItemPtr> slabTextItems;

    std::string archiveClassName() const override { return "SCBProject"; }
    void encode(core::KeyedArchiver& archiver) const override;
    void decode(core::KeyedUnarchiver& unarchiver) override;
    // The archived fields, in archive order (model/SCBArchiveFields.h).
    template <class Self, class Fields> static void archiveFields(Self& self, Fields& fields);
};

// Registers every archivable class of the model (projects, their records and watermarks) with the
// archive registry. Called at start-up through registerArchiveClasses() (app/) and by tests;
// calling it again does no harm.
void registerModelArchiveClasses();
