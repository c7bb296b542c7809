#pragma once
// One of the user's watermarks: a short text in a font and colour, or a picture, placed on the
// canvas with an opacity, position, scale, rotation (degrees) and shadow. The pictures are files of
// the watermark store, not part of the archive.

#include "model/Forward.h"
#include "platform/core/Archivable.h"
#include "platform/gfx/Color.h"
#include "platform/gfx/Forward.h"
#include "platform/gfx/Geometry.h"
#include "platform/text/AttributedString.h"

#include <memory>
#include <optional>
#include <string>

class SCBWatermark : public core::Archivable {
public:
    struct BlankForDecoding {};

    // A new upper-case UUID identifier, scale 1, opacity 1, rotation 0, shadow opacity 0.
    SCBWatermark();
    explicit SCBWatermark(BlankForDecoding) {}

    const std::string& identifier() const { return m_identifier; }

    std::optional<std::string> text; // none for a picture watermark
    std::string fontName;
    std::optional<gfx::Color> color;
    double opacity = 0;
    // Its centre on the canvas's watermark layer, and that layer's frame then (parentViewFrame),
    // both in the points designs are measured in, whatever the size of the window.
    gfx::Point position;
    gfx::ImagePtr image;        // file <identifier>.png
    gfx::ImagePtr listingImage; // file <identifier>_listingImage.png
    double scale = 0;
    double rotationAngle = 0; // degrees
    double shadowOpacity = 0;
    gfx::Rect parentViewFrame;

    bool isTextWatermark() const { return text.has_value(); }

    // The text in the font fontName at 40 points (the application font when that font is not
    // available), the colour, a clear background, centred.
    txt::AttributedString attributedText() const;
    // Text: the text measured within 1024 points of width, each side x 1.1 at single precision and
    // rounded up. Picture: 100 wide, the height in proportion rounded up; (0, 0) without a usable
    // picture.
    gfx::Size size() const;

    std::string archiveClassName() const override { return "SCBWatermark"; }
    void encode(core::KeyedArchiver& archiver) const override;
    void decode(core::KeyedUnarchiver& unarchiver) override;
    // The archived fields, in archive order (model/SCBArchiveFields.h).
    template <class Self, class Fields> static void archiveFields(Self& self, Fields& fields);

private:
    std::string m_identifier;
};
