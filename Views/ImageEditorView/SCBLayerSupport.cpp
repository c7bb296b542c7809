/*
 * Helpers shared by the canvas layers for export and for touches. SCBLayerPaintedExtent finds the
 * part of a layer that could show, and SCBRenderLayerView uses it to clip a scale-1 render.
 * SCBSnapshotLayerView is the other route, taking the bounds at a scale that
 * SCBExportSnapshotScale picks from the render quality and the export size. SCBRenderCanvasLayer
 * chooses between the two routes by system version. The remaining helpers hit-test elements front
 * to back, undo or redo an element's rotation, and set autoresizing so watermark parts follow
 * their element.
 */
#include "Views/ImageEditorView/SCBLayerSupport.h"

#include "Views/ImageEditorView/Elements/SCBBaseElementView.h"
#include "foundation/SCBConstants.h"
#include "platform/core/Log.h"
#include "platform/core/SystemInfo.h"
#include "platform/gfx/Context.h"
#include "platform/gfx/Image.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/View.h"
#include "platform/ui/controls/Button.h"

#include <algorithm>
#include <cmath>
#include <numbers>

gfx::Rect SCBLayerPaintedExtent(const ui::View& view) {
    const gfx::Rect& b = view.bounds();
    // The negated alpha test also treats a NaN alpha as invisible.
    if (b.isEmpty() || view.isHidden() || !(view.alpha() > 0)) return gfx::Rect::null();
    // A background or the layer's own contents may cover every point, so subviews need not be
    // measured.
    if (view.backgroundColor().alpha > 0 || view.layer()->contents()) return b;
    gfx::Rect painted = gfx::Rect::null();
    for (const auto& subview : view.subviews())
        painted = painted.unionWith(ui::Renderer::placedExtent(*subview->layer(), ui::LayerTree::Model));
    painted = painted.intersection(b);
    return painted.isEmpty() ? gfx::Rect::null() : painted;
}

gfx::Rect SCBLayerPaintedRect(const ui::View& view, const gfx::Rect& target) {
    const gfx::Rect painted = SCBLayerPaintedExtent(view);
    if (painted.isNull()) return painted;
    const gfx::Rect& b = view.bounds();
    // Example: bounds 400x300 at the origin and target 1200x900 give sx = sy = 3, so a painted
    // rect (10,20,50,40) maps to (30,60,150,120).
    const double sx = target.width() / b.width(), sy = target.height() / b.height();
    return {target.x() + (painted.x() - b.x()) * sx, target.y() + (painted.y() - b.y()) * sy,
            painted.width() * sx, painted.height() * sy};
}

gfx::ImagePtr SCBRenderLayerView(const ui::View& view, gfx::Size size) {
    // The size comes from the design (a project's picture size among others): one that no picture
    // can have is refused before it is made a whole number of pixels, which it may not fit.
    const double w = std::floor(size.width), h = std::floor(size.height);
    // Written negated so that NaN sizes fail the test too.
    if (!(w >= 1 && w <= gfx::kMaxImageDimension && h >= 1 && h <= gfx::kMaxImageDimension)) {
        core::log("Canvas layer could not be rendered: a picture of ", size.width, " x ", size.height,
                  " pixels cannot be made");
        return nullptr;
    }
    const int width = int(w), height = int(h);
    auto image = gfx::Image::create(width, height);
    if (!image) {
        core::log("Canvas layer could not be rendered: ", image.error().description);
        return nullptr;
    }
    // Mostly a few words on an export-sized bitmap: drawing is kept to what they may cover.
    const gfx::Rect all{0, 0, double(width), double(height)};
    const gfx::Rect painted = SCBLayerPaintedRect(view, all);
    if (!painted.isNull()) {
        auto context = gfx::Context::forImage(*image);
        // integral() rounds outward, so the partly covered edge pixels of an antialiased element
        // stay inside the clip.
        context->clipToRect(painted.integral());
        ui::Renderer::drawViewHierarchy(view, *context, all, ui::LayerTree::Model);
    }
    // When nothing would show, the bitmap is returned untouched and stays fully transparent.
    return *image;
}

gfx::ImagePtr SCBSnapshotLayerView(const ui::View& view, double scale) {
    auto image = ui::Renderer::snapshot(*view.layer(), scale, ui::LayerTree::Model);
    if (!image) {
        core::log("Canvas layer could not be rendered: ", image.error().description);
        return nullptr;
    }
    return *image;
}

namespace {
double exportPixelsPerPoint(int quality) {
    return quality <= 5 ? 1 : core::SystemInfo::shared().screenScale();
}
} // namespace

double SCBExportPixelsPerPoint() {
    return exportPixelsPerPoint(SCBConstants::getRenderImageQuality());
}

double SCBExportSnapshotScale(const ui::View& view, gfx::Size size) {
    const int quality = SCBConstants::getRenderImageQuality();
    const gfx::Rect b = view.bounds().standardized();
    const double perPoint = exportPixelsPerPoint(quality);
    // Example: at quality 8 on a 2x screen, a 300-point-wide export over 1500-point bounds gives a
    // width ratio of 2 × 300 / 1500 = 0.4. Raised to the screen's 2 and capped at 8, the scale is
    // 2.
    const double needed = std::max(size.width * perPoint / b.width(), size.height * perPoint / b.height());
    // Empty bounds make the ratio infinite or NaN, and the quality level itself is used instead.
    if (!std::isfinite(needed) || !(needed > 0)) return quality;
    // Never below the screen's own scale: pictures shrunk on screen then keep the size they have
    // there, and the screen goes on drawing its settled copies of them.
    return std::min(double(quality), std::max(needed, core::SystemInfo::shared().screenScale()));
}

gfx::ImagePtr SCBRenderCanvasLayer(const ui::View& view, gfx::Size size) {
    if (core::SystemInfo::shared().systemVersionAtLeast(13))
        return SCBSnapshotLayerView(view, SCBExportSnapshotScale(view, size));
    const double s = core::SystemInfo::shared().screenScale();
    // Example: screen scale 2 and size 2000x1500 render a 1000x750 bitmap.
    return SCBRenderLayerView(view, {size.width / s, size.height / s});
}

ui::View* SCBHitTestElements(ui::View& layer, gfx::Point point, const ui::Event* event) {
    // A layer that does not clip to its bounds also answers none.
    if (!layer.clipsToBounds() || layer.isHidden() || layer.alpha() <= 0) return nullptr;
    // A copy: an element that answers may bring itself to the front.
    const std::vector<ui::ViewPtr> subviews = layer.subviews();
    for (auto it = subviews.rbegin(); it != subviews.rend(); ++it)
        if (ui::View* hit = (*it)->hitTest(layer.convertPointTo(point, it->get()), event)) return hit;
    return nullptr;
}

void SCBResetElementRotation(SCBBaseElementView& element) {
    const gfx::AffineTransform t = element.transform();
    // atan2(b, a) is the transform's rotation angle in radians, and rotating by its negative
    // leaves only the scale.
    const float angle = std::atan2(float(t.b), float(t.a));
    element.setTransform(t.rotatedBy(-double(angle)));
}

void SCBRestoreElementRotation(SCBBaseElementView& element) {
    // rotationAngle is in degrees, so it is converted to radians before the turn.
    element.setTransform(element.transform().rotatedBy(element.rotationAngle() * std::numbers::pi / 180));
}

void SCBMakeElementFollowItsSize(SCBBaseElementView& element) {
    constexpr auto all = ui::kAutoresizingFlexibleAll;
    constexpr auto leftAndTop =
        ui::AutoresizingMask::FlexibleLeftMargin | ui::AutoresizingMask::FlexibleTopMargin;
    element.setAutoresizesSubviews(true);
    element.setAutoresizingMask(all);
    for (ui::View* view : {static_cast<ui::View*>(element.borderView().get()),
                           static_cast<ui::View*>(element.mainContentView().get()),
                           static_cast<ui::View*>(element.contentView().get()),
                           static_cast<ui::View*>(element.gradientView().get())}) {
        view->setAutoresizesSubviews(true);
        view->setAutoresizingMask(all);
    }
    // With flexible left and top margins, each handle keeps its distance to the right and bottom
    // edges as the element resizes.
    for (ui::View* handle : {static_cast<ui::View*>(element.rotateAndScaleButton().get()),
                             static_cast<ui::View*>(element.deleteButton().get())}) {
        handle->setAutoresizesSubviews(true);
        handle->setAutoresizingMask(leftAndTop);
    }
}
