#pragma once
// A colour-filter preset of the filter catalogue and the overlay picture laid over a background.
// Both are archived inside a project; the filter's name and preview picture are not.

#include "model/Forward.h"
#include "model/SCBBlendMode.h"
#include "platform/core/Archivable.h"
#include "platform/core/ArchiveTypes.h"
#include "platform/gfx/Color.h"
#include "platform/gfx/Forward.h"
#include "platform/gfx/Geometry.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

class SCBFilter : public core::Archivable {
public:
    std::string objectId;
    std::string name;           // not archived
    std::string imageURLString; // not archived
    gfx::ImagePtr image;        // not archived
    double brightness = 0;
    double contrast = 0;
    double saturation = 0;
    double exposure = 0;
    double blur = 0;
    double hue = 0;
    double vibrancy = 0;
    gfx::Point toneCurvePoint0;
    gfx::Point toneCurvePoint1;
    gfx::Point toneCurvePoint2;
    gfx::Point toneCurvePoint3;
    gfx::Point toneCurvePoint4;
    // Coefficients of the colour polynomial; none when the preset has no polynomial step.
    std::optional<core::ArchiveVector4> redColorLevel;
    std::optional<core::ArchiveVector4> greenColorLevel;
    std::optional<core::ArchiveVector4> blueColorLevel;
    std::optional<core::ArchiveVector4> alphaColorLevel;
    core::ArchiveVector2 gradientVector1;
    core::ArchiveVector2 gradientVector2;
    std::optional<gfx::Color> gradientColor1;
    std::optional<gfx::Color> gradientColor2;
    double gradientOpacity = 0;
    SCBBlendMode gradientBlendMode = SCBBlendModeNormal; // as the catalogue gives it
    double highlightAmount = 0;
    double shadowAmount = 0;
    bool hasNoirEffect = false;
    bool hasFadeEffect = false;
    bool hasChromeEffect = false;
    bool hasTransferEffect = false;
    bool hasInstantEffect = false;

    std::string archiveClassName() const override { return "SCBFilter"; }
    void encode(core::KeyedArchiver& archiver) const override;
    void decode(core::KeyedUnarchiver& unarchiver) override;
    // The archived fields, in archive order (model/SCBArchiveFields.h).
    template <class Self, class Fields> static void archiveFields(Self& self, Fields& fields);
};

class SCBOverlayItem : public core::Archivable {
public:
    SCBOverlayItem() = default;
    // Opacity 1; the overlay id stays empty until the caller sets it.
    SCBOverlayItem(gfx::ImagePtr image, SCBBlendMode blendMode);

    std::string overlayID;
    gfx::ImagePtr image;
    double imageOpacity = 0;
    SCBBlendMode blendMode = SCBBlendModeNormal;

    std::string archiveClassName() const override { return "SCBOverlayItem"; }
    void encode(core::KeyedArchiver& archiver) const override;
    void decode(core::KeyedUnarchiver& unarchiver) override;
    // The archived fields, in archive order (model/SCBArchiveFields.h).
    template <class Self, class Fields> static void archiveFields(Self& self, Fields& fields);
};
