#pragma once
// Generated images (checkerboard, transparent, solid), tinting of template images, resizing with the
// aspect ratio kept, and upright images from photo data. Each draws into a bitmap of its own, so any
// thread may call them. Images made here have scale 1 unless a scale is given. An operation that
// cannot make its image (an empty source or target size, a failed decode) gives nullptr.

#include "platform/core/Value.h"
#include "platform/gfx/Color.h"
#include "platform/gfx/Geometry.h"
#include "platform/gfx/Image.h"

// White, with tiles of RGB (0.329, 0.36, 0.368) at alpha 0.3 where row + column is even; the
// tiles are stretched so that whole rows and columns fill the image. Plain white when not even one
// row or column of tiles fits.
gfx::ImagePtr createCheckerBoardImageWith(gfx::Size size, gfx::Size tileSize);
gfx::ImagePtr createBlankImageWithSize(gfx::Size size);
gfx::ImagePtr imageFromColor(const gfx::Color& color, gfx::Size size);
gfx::ImagePtr qrv_imageFromColor(const gfx::Color& color);

// The image with every opaque pixel in the colour, partial alpha kept (source-atop), at its scale.
gfx::ImagePtr qrv_maskWithColor(const gfx::ImagePtr& image, const gfx::Color& color);
// A bitmap of the rectangle's size with the image drawn into the rectangle.
gfx::ImagePtr drawImageInBounds(const gfx::ImagePtr& image, const gfx::Rect& bounds);
// The image's upright size in points (width and height swapped for the turned orientations): the
// resizers scale from it.
gfx::Size copyCGImageWithCorrectOrientation(const gfx::ImagePtr& image);

// Fits inside the target (respectToLongerSide) or covers it, sides rounded half away from zero.
gfx::ImagePtr qrv_imageWithNewSizeRespectToLongerSide(const gfx::ImagePtr& image, gfx::Size target,
                                                      bool respectToLongerSide);
gfx::ImagePtr qrv_imageWithNewSizeWithRespectToWidth(const gfx::ImagePtr& image, unsigned width);
gfx::ImagePtr qrv_imageWithNewSizeWithRespectToHeight(const gfx::ImagePtr& image, unsigned height);
// Fits inside the target; the bitmap has the given scale.
gfx::ImagePtr qrv_imageWithNewSizeScale(const gfx::ImagePtr& image, gfx::Size target, double scale);
// The image drawn with that alpha at the screen's scale.
gfx::ImagePtr qrv_imageWithAlpha(const gfx::ImagePtr& image, double alpha);

class QRVImageRendering {
public:
    // Decodes the data; orientation 0 returns the decoded image as it is, any other orientation
    // (the platform's numbers 0 to 7) redraws it upright as that orientation says.
    static gfx::ImagePtr qrv_createImageFromData(const core::Data& data, int orientation);
    // The image redrawn upright; the image itself when it is upright already.
    static gfx::ImagePtr qrv_fixOrientation(const gfx::ImagePtr& image);
    static gfx::ImagePtr rectangleImageWithSize(gfx::Size size, const gfx::Color& color);
};

// Colours.
gfx::Color inverseColor(const gfx::Color& color);
// Black when the complement's red + green + blue is below the threshold, else white.
gfx::Color inverseColorWithBlackWhiteThreshold(const gfx::Color& color, double threshold);
gfx::Color kx_lightTextColor();
gfx::Color kx_darkTextColor();
gfx::Color kx_buttonActiveColor();

// Geometry.
class QRVGeometry {
public:
    static double qrv_distanceBetweenPoint(gfx::Point a, gfx::Point b);
    // (atan2(dxA, dyA) - atan2(dxB, dyB)) in degrees.
    static double qrv_angleBetweenLinesInDegreesBeginLineA(gfx::Point beginA, gfx::Point endA,
                                                           gfx::Point beginB, gfx::Point endB);
};
