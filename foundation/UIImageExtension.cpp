/*
 * Implements the image helpers around one render template. The template creates a bitmap context,
 * runs a drawing lambda on it and returns the image, or nullptr when the size or scale is not
 * positive or the context or image cannot be made. The resizers derive a target size from the
 * source size and draw through drawImageInBounds. Decoding and orientation go through the platform
 * decoder and its upright redraw. The colour and geometry helpers are plain arithmetic.
 */
#include "foundation/UIImageExtension.h"

#include "platform/core/SystemInfo.h"
#include "platform/gfx/Context.h"
#include "platform/gfx/ImageDecoder.h"
#include "platform/gfx/ImageOps.h"

#include <cmath>

namespace {

// A context of the size, drawn by the lambda, made into an image; nullptr when the size is empty.
template <typename F> gfx::ImagePtr render(gfx::Size size, double scale, F&& draw) {
    // Written as !(x > 0) so that NaN is refused along with zero and negative values.
    if (!(size.width > 0) || !(size.height > 0) || !(scale > 0)) return nullptr;
    auto context = gfx::Context::create(size, scale);
    if (!context) return nullptr;
    draw(**context);
    auto image = (*context)->makeImage();
    return image ? *image : nullptr;
}

bool hasArea(gfx::Size size) {
    // Unlike render's check, this also refuses infinite sides, which would break the tile and
    // ratio arithmetic.
    return size.width > 0 && size.height > 0 && std::isfinite(size.width) && std::isfinite(size.height);
}

} // namespace

gfx::ImagePtr createCheckerBoardImageWith(gfx::Size size, gfx::Size tileSize) {
    return render(size, 1, [&](gfx::Context& context) {
        context.setFillColor(gfx::Color::white());
        context.fillRect({0, 0, size.width, size.height});
        if (!hasArea(tileSize)) return;
        // Take a 100 x 50 image with 30 x 30 tiles: rows = floor(50/30) = 1 and columns =
        // floor(100/30) = 3. The leftover space is shared out, so tileWidth = 30 + 10/3 ≈ 33.33
        // and tileHeight = 30 + 20/1 = 50, and the tiles span the image exactly.
        const double rows = std::floor(size.height / tileSize.height);
        const double columns = std::floor(size.width / tileSize.width);
        if (rows < 1 || columns < 1) return;
        const double tileWidth = tileSize.width + (size.width - tileSize.width * columns) / columns;
        const double tileHeight = tileSize.height + (size.height - tileSize.height * rows) / rows;
        context.setFillColor({0.329, 0.36, 0.368, 0.3});
        // Each row starts at row % 2 and steps by 2, filling the cells where row + column is even;
        // the white shows through in the others.
        for (int row = 0; row < static_cast<int>(rows); ++row)
            for (int column = row % 2; column < static_cast<int>(columns); column += 2)
                context.fillRect({tileWidth * column, tileHeight * row, tileWidth, tileHeight});
    });
}

gfx::ImagePtr createBlankImageWithSize(gfx::Size size) {
    return render(size, 1, [&](gfx::Context& context) {
        context.setFillColor(gfx::Color::white(1, 0));
        context.fillRect({0, 0, size.width, size.height});
    });
}

gfx::ImagePtr imageFromColor(const gfx::Color& color, gfx::Size size) {
    return render(size, 1, [&](gfx::Context& context) {
        context.setFillColor(color);
        context.fillRect({0, 0, size.width, size.height});
    });
}

gfx::ImagePtr qrv_imageFromColor(const gfx::Color& color) {
    return imageFromColor(color, {1, 1});
}

gfx::ImagePtr qrv_maskWithColor(const gfx::ImagePtr& image, const gfx::Color& color) {
    if (!image) return nullptr;
    const gfx::Size size = image->size();
    // The bitmap uses the image's own scale, so the tinted copy keeps its pixel density.
    return render(size, image->scale(), [&](gfx::Context& context) {
        context.drawImage(*image, {0, 0, size.width, size.height});
        // Source-atop paints the colour only where the drawn image has alpha, weighted by that
        // alpha, so the shape is kept and transparent areas stay clear.
        context.setBlendMode(gfx::BlendMode::SourceAtop);
        context.setFillColor(color);
        context.fillRect({0, 0, size.width, size.height});
    });
}

gfx::ImagePtr drawImageInBounds(const gfx::ImagePtr& image, const gfx::Rect& bounds) {
    if (!image) return nullptr;
    // The bitmap is bounds.size with its origin at 0,0, and bounds.origin only offsets the
    // drawing, so a non-zero origin shifts the image and can crop it.
    return render(bounds.size, 1, [&](gfx::Context& context) { context.drawImage(*image, bounds); });
}

gfx::Size copyCGImageWithCorrectOrientation(const gfx::ImagePtr& image) {
    // A null image gives a zero size, which the resizers' hasArea check turns into nullptr.
    return image ? image->size() : gfx::Size();
}

gfx::ImagePtr qrv_imageWithNewSizeRespectToLongerSide(const gfx::ImagePtr& image, gfx::Size target,
                                                      bool respectToLongerSide) {
    const gfx::Size source = copyCGImageWithCorrectOrientation(image);
    // A picture without pixels (a failed decode) has no ratio to keep.
    if (!hasArea(source)) return nullptr;
    const double rw = target.width / source.width;
    const double rh = target.height / source.height;
    // For a 400 x 200 source and a 100 x 100 target, rw = 0.25 and rh = 0.5. Fitting takes the
    // smaller ratio and gives 100 x 50; covering takes the larger and gives 200 x 100.
    const double r = respectToLongerSide ? std::min(rw, rh) : std::max(rw, rh);
    return drawImageInBounds(image, {0, 0, std::round(r * source.width), std::round(r * source.height)});
}

gfx::ImagePtr qrv_imageWithNewSizeWithRespectToWidth(const gfx::ImagePtr& image, unsigned width) {
    const gfx::Size source = copyCGImageWithCorrectOrientation(image);
    if (!hasArea(source)) return nullptr;
    // For a 400 x 200 image at width 100, the height is round(100 / 400 * 200) = 50; a width of 0
    // gives an empty size and nullptr.
    return drawImageInBounds(image, {0, 0, double(width), std::round(width / source.width * source.height)});
}

gfx::ImagePtr qrv_imageWithNewSizeWithRespectToHeight(const gfx::ImagePtr& image, unsigned height) {
    const gfx::Size source = copyCGImageWithCorrectOrientation(image);
    if (!hasArea(source)) return nullptr;
    return drawImageInBounds(image,
                             {0, 0, std::round(height / source.height * source.width), double(height)});
}

gfx::ImagePtr qrv_imageWithNewSizeScale(const gfx::ImagePtr& image, gfx::Size target, double scale) {
    const gfx::Size source = copyCGImageWithCorrectOrientation(image);
    if (!hasArea(source)) return nullptr;
    // This always takes the fitting ratio; the scale sets the bitmap's density, not its size in
    // points.
    const double r = std::min(target.width / source.width, target.height / source.height);
    const gfx::Size size(std::round(r * source.width), std::round(r * source.height));
    return render(size, scale, [&](gfx::Context& context) {
        context.drawImage(*image, {0, 0, size.width, size.height});
    });
}

gfx::ImagePtr qrv_imageWithAlpha(const gfx::ImagePtr& image, double alpha) {
    if (!image) return nullptr;
    const gfx::Size size = image->size();
    // The image is drawn at the screen's scale rather than its own, with Screen blending and the
    // given alpha, into the empty bitmap.
    return render(size, core::SystemInfo::shared().screenScale(), [&](gfx::Context& context) {
        context.setBlendMode(gfx::BlendMode::Screen);
        context.setAlpha(alpha);
        context.drawImage(*image, {0, 0, size.width, size.height});
    });
}

gfx::ImagePtr QRVImageRendering::qrv_createImageFromData(const core::Data& data, int orientation) {
    auto decoded = gfx::decodeImage(data);
    if (!decoded) return nullptr;
    // Orientation 0 is returned without a redraw, 1 to 7 are applied and redrawn upright, and any
    // other number gives nullptr.
    if (orientation == 0) return *decoded;
    if (orientation < 0 || orientation > 7) return nullptr;
    // The stored pixels turned as the given orientation says, ending upright.
    return qrv_fixOrientation((*decoded)->withOrientation(static_cast<gfx::ImageOrientation>(orientation)));
}

gfx::ImagePtr QRVImageRendering::qrv_fixOrientation(const gfx::ImagePtr& image) {
    if (!image || image->orientation() == gfx::ImageOrientation::Up) return image;
    auto upright = gfx::redrawUpright(*image);
    // A failed redraw gives nullptr rather than the unturned image.
    return upright ? *upright : nullptr;
}

gfx::ImagePtr QRVImageRendering::rectangleImageWithSize(gfx::Size size, const gfx::Color& color) {
    return imageFromColor(color, size);
}

gfx::Color inverseColor(const gfx::Color& color) {
    // Alpha is kept and each channel is mirrored within 0..1; for example, red 0.2 becomes 0.8.
    return {1 - color.red, 1 - color.green, 1 - color.blue, color.alpha};
}

gfx::Color inverseColorWithBlackWhiteThreshold(const gfx::Color& color, double threshold) {
    const gfx::Color inverse = inverseColor(color);
    // The sum of three channels runs from 0 to 3. White's complement sums to 0, which is below any
    // positive threshold, so white gives black.
    return inverse.red + inverse.green + inverse.blue < threshold ? gfx::Color::black() : gfx::Color::white();
}

gfx::Color kx_lightTextColor() {
    return gfx::Color::white(149.0 / 255);
}
gfx::Color kx_darkTextColor() {
    return gfx::Color::black();
}
gfx::Color kx_buttonActiveColor() {
    return {19.0 / 255, 106.0 / 255, 251.0 / 255, 1};
}

double QRVGeometry::qrv_distanceBetweenPoint(gfx::Point a, gfx::Point b) {
    return std::sqrt((b.x - a.x) * (b.x - a.x) + (b.y - a.y) * (b.y - a.y));
}

double QRVGeometry::qrv_angleBetweenLinesInDegreesBeginLineA(gfx::Point beginA, gfx::Point endA,
                                                             gfx::Point beginB, gfx::Point endB) {
    // atan2 takes the x difference first, so each angle is measured from the y axis and lies in
    // -π..π; the difference can therefore span -360 to 360 degrees after the factor converts
    // radians to degrees.
    const double a = std::atan2(endA.x - beginA.x, endA.y - beginA.y);
    const double b = std::atan2(endB.x - beginB.x, endB.y - beginB.y);
    return (a - b) * 57.29577951308232;
}
