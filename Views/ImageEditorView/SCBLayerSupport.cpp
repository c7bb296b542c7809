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

#include <cmath>
#include <numbers>

gfx::ImagePtr SCBRenderLayerView(const ui::View& view, gfx::Size size) {
    const gfx::Size pixels{std::floor(size.width), std::floor(size.height)};
    auto context = gfx::Context::create(pixels);
    if (!context) {
        core::log("Canvas layer could not be rendered: ", context.error().description);
        return nullptr;
    }
    if (view.bounds().size.width > 0 && view.bounds().size.height > 0)
        ui::Renderer::drawViewHierarchy(view, **context, {0, 0, pixels.width, pixels.height});
    auto image = (*context)->makeImage();
    return image ? *image : nullptr;
}

gfx::ImagePtr SCBSnapshotLayerView(const ui::View& view, double scale) {
    auto image = ui::Renderer::snapshot(*view.layer(), scale);
    if (!image) {
        core::log("Canvas layer could not be rendered: ", image.error().description);
        return nullptr;
    }
    return *image;
}

gfx::ImagePtr SCBRenderCanvasLayer(const ui::View& view, gfx::Size size) {
    if (core::SystemInfo::shared().systemVersionAtLeast(13))
        return SCBSnapshotLayerView(view, SCBConstants::getRenderImageQuality());
    const double s = core::SystemInfo::shared().screenScale();
    return SCBRenderLayerView(view, {size.width / s, size.height / s});
}

ui::View* SCBHitTestElements(ui::View& layer, gfx::Point point, const ui::Event* event) {
    if (!layer.clipsToBounds() || layer.isHidden() || layer.alpha() <= 0) return nullptr;
    // A copy: an element that answers may bring itself to the front.
    const std::vector<ui::ViewPtr> subviews = layer.subviews();
    for (auto it = subviews.rbegin(); it != subviews.rend(); ++it)
        if (ui::View* hit = (*it)->hitTest(layer.convertPointTo(point, it->get()), event)) return hit;
    return nullptr;
}

void SCBResetElementRotation(SCBBaseElementView& element) {
    const gfx::AffineTransform t = element.transform();
    const float angle = std::atan2(float(t.b), float(t.a));
    element.setTransform(t.rotatedBy(-double(angle)));
}

void SCBRestoreElementRotation(SCBBaseElementView& element) {
    element.setTransform(element.transform().rotatedBy(element.rotationAngle() * std::numbers::pi / 180));
}

void SCBMakeElementFollowItsSize(SCBBaseElementView& element) {
    constexpr auto all = ui::AutoresizingMask(63), leftAndTop = ui::AutoresizingMask(9);
    element.setAutoresizesSubviews(true);
    element.setAutoresizingMask(all);
    for (ui::View* view : {static_cast<ui::View*>(element.borderView().get()),
                           static_cast<ui::View*>(element.mainContentView().get()),
                           static_cast<ui::View*>(element.contentView().get()),
                           static_cast<ui::View*>(element.gradientView().get())}) {
        view->setAutoresizesSubviews(true);
        view->setAutoresizingMask(all);
    }
    for (ui::View* handle : {static_cast<ui::View*>(element.rotateAndScaleButton().get()),
                             static_cast<ui::View*>(element.deleteButton().get())}) {
        handle->setAutoresizesSubviews(true);
        handle->setAutoresizingMask(leftAndTop);
    }
}
