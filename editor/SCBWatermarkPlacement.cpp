/*
 * Geometry and tab-list helpers for the watermark editor that touch no view: each function maps
 * sizes, points or a watermark kind to a result. Stored positions move between layers of different
 * sizes by reanchoring. Logos are capped at 500 points a side. Element frames are padded by 10 and
 * then shrunk to fit inside a 10-point layer margin.
 */
#include "editor/SCBWatermarkPlacement.h"

#include "foundation/SCBConstants.h"
#include "foundation/UIImageExtension.h"
#include "model/SCBWatermark.h"
#include "platform/gfx/Image.h"
#include "platform/gfx/ImageOps.h"

#include <algorithm>
#include <cmath>

namespace watermark_placement {

namespace {

constexpr double kLogoSide = 500;
constexpr double kElementInset = 10;
constexpr double kLayerMargin = 10;

// With an old extent of 400 and a new one of 200: 50 stays 50; 150 becomes 100 - 50 = 50; 250
// becomes 100 + 50 = 150; 350 and 450 both become 200 - 50 = 150.
double reanchored(double p, double parent, double now) {
    if (p < 0.25 * parent) return p;
    if (p < 0.5 * parent) return now / 2 - (parent / 2 - p);
    if (p < 0.75 * parent) return now / 2 + (p - parent / 2);
    return now - std::abs(parent - p);
}

std::string title(const char* key) {
    return SCBConstants::getLocalizedString(key);
}

} // namespace

gfx::Point reanchoredPosition(gfx::Point position, const gfx::Rect& parentViewFrame,
                              const gfx::Rect& layerFrame) {
    // A zero extent would send every non-negative coordinate to the right-edge branch.
    if (parentViewFrame.size.width == 0 || parentViewFrame.size.height == 0) return position;
    return {reanchored(position.x, parentViewFrame.size.width, layerFrame.size.width),
            reanchored(position.y, parentViewFrame.size.height, layerFrame.size.height)};
}

gfx::Rect designLayerFrame(const gfx::Rect& layerFrame, double canvasScale) {
    // NaN fails the > 0 test and infinity fails the finite test, so neither divides the frame.
    // With scale 2, (20, 40, 600, 800) becomes (10, 20, 300, 400).
    const double k = canvasScale > 0 && std::isfinite(canvasScale) ? canvasScale : 1;
    return {layerFrame.origin * (1 / k), layerFrame.size * (1 / k)};
}

gfx::Size storedLogoSize(gfx::Size pickedSize) {
    if (pickedSize.width <= kLogoSide && pickedSize.height <= kLogoSide) return pickedSize;
    if (pickedSize.width <= 0 || pickedSize.height <= 0) return pickedSize;
    // 1000 x 400 gives r = min(0.5, 1.25) = 0.5, so 500 x 200; 600 x 1200 gives 250 x 500.
    const double r = std::min(kLogoSide / pickedSize.width, kLogoSide / pickedSize.height);
    return {std::round(r * pickedSize.width), std::round(r * pickedSize.height)};
}

gfx::ImagePtr storedLogoImage(const gfx::ImagePtr& picked) {
    if (!picked) return nullptr;
    const gfx::Size upright = copyCGImageWithCorrectOrientation(picked);
    if (upright.width <= 0 || upright.height <= 0) return nullptr;
    // A size that storedLogoSize changes is too large and is scaled on its longer side; otherwise
    // the picture is only redrawn upright at its own size.
    if (storedLogoSize(upright) != upright)
        return qrv_imageWithNewSizeRespectToLongerSide(picked, {kLogoSide, kLogoSide}, true);
    auto drawn = gfx::redrawUpright(*picked);
    return drawn ? *drawn : nullptr;
}

gfx::Size newLogoElementSize(double canvasWidth, gfx::Size logoSize) {
    const double width = canvasWidth / 5;
    // A logo without width gets zero height instead of a division by zero. A canvas 1000 wide and
    // a 500 x 200 logo give 200 x 80.
    if (logoSize.width <= 0) return {width, 0};
    return {width, logoSize.height * width / logoSize.width};
}

gfx::Rect placedElementFrame(gfx::Size watermarkSize) {
    return {0, 0, watermarkSize.width + 2 * kElementInset, watermarkSize.height + 2 * kElementInset};
}

gfx::Rect fittedElementFrame(const gfx::Rect& frame, gfx::Size layerSize) {
    const double roomX = layerSize.width - 2 * kLayerMargin, roomY = layerSize.height - 2 * kLayerMargin;
    const double width = frame.width(), height = frame.height();
    // The negated comparisons also reject NaN. On a 375 x 600 layer, an 800 x 100 frame has room
    // 355 x 580 and factor 0.44375, so it becomes 355 x 44.375 at the same origin.
    if (!(roomX > 0) || !(roomY > 0) || !(width > 0) || !(height > 0)) return frame;
    const double factor = std::min({1.0, roomX / width, roomY / height});
    if (factor == 1) return frame;
    return {frame.origin, {width * factor, height * factor}};
}

std::vector<SCBSubMenuBarItemPtr> subMenuBarItems(const SCBWatermark* active) {
    // Each list has three entries, hidden ones included, so a tab's index names the same tab in
    // every list: FONT is index 2 in all of them.
    if (active && active->isTextWatermark())
        return {SCBSubMenuBarItem::itemWithTitle(title("MY WATERMARKS"), false),
                SCBSubMenuBarItem::itemWithTitle(title("COLOR"), false),
                SCBSubMenuBarItem::itemWithTitle(title("FONT"), false)};
    return {SCBSubMenuBarItem::itemWithTitle(title("MY WATERMARKS"), false),
            SCBSubMenuBarItem::itemWithTitle(title("OPACITY"), false),
            SCBSubMenuBarItem::itemWithTitle(title("FONT"), true)};
}

std::vector<SCBSubMenuBarItemPtr> subMenuBarItemsWithoutWatermarks() {
    return {SCBSubMenuBarItem::itemWithTitle(title("MY WATERMARKS"), false),
            SCBSubMenuBarItem::itemWithTitle(title("COLOR"), true),
            SCBSubMenuBarItem::itemWithTitle(title("FONT"), true)};
}

} // namespace watermark_placement
