/*
 * Holds the canvas's element views and passes the canvas's events to them and theirs to its own
 * delegate. Each broadcast goes through forEachElement, which walks a copy of the subviews and
 * skips any subview that is not an element; forEachSlabTextElement narrows that walk to slab text
 * elements. The size-change methods each apply one step of a canvas resize to every element, and
 * the caller chooses their order. Export first changes each element's settings and deselects it,
 * then captures the image after a short main-queue delay. m_selected follows additions, selections
 * and deletions.
 */
#include "Views/ImageEditorView/SCBElementsView.h"

#include "Views/ImageEditorView/Elements/SlabText/SCBSlabTextElementView.h"
#include "Views/ImageEditorView/SCBLayerSupport.h"
#include "foundation/SCBConstants.h"
#include "platform/core/Dispatch.h"
#include "platform/core/SystemInfo.h"

#include <cmath>

namespace {

// Scales frame origins and sizes by m through nine levels of views below the layer, e.g. with m =
// 2 a frame of (10, 20, 100, 50) becomes (20, 40, 200, 100). Autoresizing is turned off so that a
// parent's new frame does not resize children that are scaled here themselves.
void scaleFrames(ui::View& view, double m, int depth) {
    if (depth > 9) return;
    for (const auto& sub : view.subviews()) {
        const gfx::Rect f = sub->frame();
        sub->setFrame({f.origin.x * m, f.origin.y * m, f.size.width * m, f.size.height * m});
        sub->setAutoresizesSubviews(false);
        scaleFrames(*sub, m, depth + 1);
    }
}

} // namespace

SCBElementsView::SCBElementsView(const gfx::Rect& frame)
    : SCBBaseView(frame) {
    setClipsToBounds(true);
    setBackgroundColor(gfx::Color::clear());
}

template <typename F> void SCBElementsView::forEachElement(F&& f) const {
    // A copy: an element may leave the layer while it is being told something.
    const std::vector<ui::ViewPtr> views = subviews();
    for (const auto& view : views)
        if (auto* element = dynamic_cast<SCBBaseElementView*>(view.get())) f(*element);
}

template <typename F> void SCBElementsView::forEachSlabTextElement(F&& f) const {
    forEachElement([&](SCBBaseElementView& element) {
        if (auto* slabText = dynamic_cast<SCBSlabTextElementView*>(&element)) f(*slabText);
    });
}

template <typename F> void SCBElementsView::tellDelegate(F&& message) {
    // Holds a shared reference to the layer for the call, so the layer stays alive if the delegate
    // lets go of it; nothing is sent once the weak delegate is gone.
    auto keep = shared_from_this();
    if (auto d = delegate.lock()) message(*d);
}

void SCBElementsView::addElementView(const SCBBaseElementViewPtr& element) {
    if (!element) return;
    // Each added element gets the next tag, starting at 1.
    element->setTag(++lastAddedElementViewTag);
    // The pointer shares ownership of the layer but points at its delegate interface.
    element->setDelegate(std::shared_ptr<SCBBaseElementViewDelegate>(
        std::static_pointer_cast<SCBElementsView>(shared_from_this()), this));
    element->setCanvasScale(m_canvasScale);
    addSubview(element);
    // A new element becomes the current one without being told it is selected.
    m_selected = element;
}

void SCBElementsView::removeSelectedSlabTextElementView() {
    // Whichever element is selected is removed, whatever its kind.
    if (m_selected) m_selected->removeFromSuperview();
}

void SCBElementsView::makeAllElementsHidden(bool hidden) {
    for (const auto& view : subviews())
        view->setHidden(hidden);
}

void SCBElementsView::scaleSubViewsWithMultiplier(double m) {
    scaleFrames(*this, m, 1);
}

// --- Size changes -----------------------------------------------------------------------------------

void SCBElementsView::resetElementViewSubViewRotationAndTransforms() {
    forEachSlabTextElement(
        [](SCBSlabTextElementView& element) { element.resetSubViewRotationAndTransforms(); });
}

void SCBElementsView::storeElementViewOriginalFrameValues() {
    forEachSlabTextElement(
        [](SCBSlabTextElementView& element) { element.storeSubViewOriginalFrameValues(); });
}

void SCBElementsView::resetElementViewRotationAngles() {
    forEachElement([](SCBBaseElementView& element) { SCBResetElementRotation(element); });
}

void SCBElementsView::resetElementViewCATransform3D() {
    forEachElement([](SCBBaseElementView& element) {
        element.mainContentView()->layer()->setTransform(gfx::Transform3D::identity());
    });
}

void SCBElementsView::setElementViewRotationAnglesToOriginal() {
    forEachElement([](SCBBaseElementView& element) { SCBRestoreElementRotation(element); });
}

void SCBElementsView::setCanvasScale(double scale) {
    // Non-positive, NaN and infinite scales are ignored.
    if (!(scale > 0) || !std::isfinite(scale)) return;
    m_canvasScale = scale;
    forEachElement([scale](SCBBaseElementView& element) { element.setCanvasScale(scale); });
}

void SCBElementsView::scaleElementViewsWithCanvas(double k) {
    // A factor of 1 is ignored. With k = 2, a centre of (100, 50) moves to (200, 100), each
    // transform doubles and a canvas scale of 1.5 becomes 3.
    if (!(k > 0) || !std::isfinite(k) || k == 1) return;
    m_canvasScale *= k;
    forEachElement([this, k](SCBBaseElementView& element) {
        const gfx::Point c = element.center();
        element.setCenter({c.x * k, c.y * k});
        element.setTransform(element.transform().scaledBy(k, k));
        element.setCanvasScale(m_canvasScale);
        element.setScale(element.xscale());
        // The buttons' zoom is the inverse of the element's scale, e.g. 2 gives 0.5.
        element.setButtonsZoomScale(float(1 / element.scale()));
    });
}

void SCBElementsView::setElementViewSubViewsTransformsToOriginal() {
    forEachSlabTextElement([](SCBSlabTextElementView& element) { element.handleSubViewTransforms(); });
}

void SCBElementsView::setElementViewCATransform3DToOriginalWithScale(double s) {
    // A canvas that shrank to nothing gives no factor to keep the look by.
    if (!(s > 0) || !std::isfinite(s)) return;
    forEachElement([s](SCBBaseElementView& element) {
        // The perspective's distance from 0.5 is divided by s, e.g. 0.8 with s = 2 becomes 0.65.
        const double p = 0.5 + (element.threeDimensionalPerspectiveValue() - 0.5) / s;
        element.setThreeDimensionalPerspectiveValue(p);
        element.mainContentView()->layer()->setTransform(element.tilt().threeDimensionalTransform(p));
    });
}

void SCBElementsView::setElementViewEraseMasksToNewSize() {
    forEachElement([](SCBBaseElementView& element) { element.updateEraseMaskAfterOrientationChange(); });
}

void SCBElementsView::setElementViewGradientMasksToNewSize() {
    forEachSlabTextElement([](SCBSlabTextElementView& element) {
        // Only elements whose gradient fill shows get a new mask.
        if (element.gradientFillOpacity() > 0) element.resizeGradientMask();
    });
}

// --- Export -----------------------------------------------------------------------------------------

void SCBElementsView::renderViewWithSize(gfx::Size size, std::function<void(gfx::ImagePtr)> completion) {
    // The system version decides both how elements are prepared here and how imageForExport
    // captures them.
    const bool modern = core::SystemInfo::shared().systemVersionAtLeast(13);
    const bool lowPerformance = !modern && SCBConstants::isLowPerformanceDevice();
    forEachElement([&](SCBBaseElementView& element) {
        // Older systems drew the elements from rasterised pictures, except, on a slow device, those
        // whose gradient or shadow would make the picture costly.
        if (!modern)
            element.setRasterizesContent(!lowPerformance || !(element.hasGradient() || element.hasShadow()));
        element.setSelected(false);
    });
    auto self = std::static_pointer_cast<SCBElementsView>(shared_from_this());
    // The capture runs later on the main queue, after the changes above; self keeps the layer
    // alive until then.
    core::dispatchMainAfter(modern ? 0.01 : 0.001, [self, size, completion = std::move(completion)] {
        completion(self->imageForExport(size));
    });
}

gfx::ImagePtr SCBElementsView::imageForExport(gfx::Size size) const {
    if (!core::SystemInfo::shared().systemVersionAtLeast(13)) {
        // Older systems render at the size in points, e.g. 3000 × 3000 at screen scale 3 renders
        // 1000 × 1000.
        const double s = core::SystemInfo::shared().screenScale();
        return SCBRenderLayerView(*this, {size.width / s, size.height / s});
    }
    bool tilted = false;
    // A single tilted element makes the whole layer go through the full render instead of the
    // snapshot.
    forEachElement([&](SCBBaseElementView& element) { tilted = tilted || element.hasThreeDimension(); });
    if (tilted) return SCBRenderLayerView(*this, size);
    return SCBSnapshotLayerView(*this, SCBExportSnapshotScale(*this, size));
}

void SCBElementsView::invalidate() {
    forEachElement([](SCBBaseElementView& element) { element.invalidate(); });
}

// --- Touches and element events ---------------------------------------------------------------------

ui::View* SCBElementsView::hitTest(gfx::Point point, const ui::Event* event) {
    return SCBHitTestElements(*this, point, event);
}

void SCBElementsView::elementViewSelected(SCBBaseElementView& element) {
    // The selection is recorded and the element is brought to the front before the delegate hears
    // of it.
    m_selected = std::static_pointer_cast<SCBBaseElementView>(element.shared_from_this());
    bringSubviewToFront(&element);
    tellDelegate([&](SCBElementsViewDelegate& d) { d.elementsViewSelectedElementView(*this, element); });
}

void SCBElementsView::elementViewDeleted(SCBBaseElementView&) {
    tellDelegate([&](SCBElementsViewDelegate& d) { d.elementsViewRemovedElementView(*this); });
    // With nothing left there is nothing to select.
    if (subviews().empty()) {
        m_selected = nullptr;
        return;
    }
    // The bottom-most element that is left; selecting it brings it to the front.
    auto next = std::dynamic_pointer_cast<SCBBaseElementView>(subviews().front());
    if (!next) return;
    // Selecting it goes back through elementViewSelected, which records it and tells the delegate.
    next->setSelected(true);
    m_selected = next;
}

void SCBElementsView::elementViewDoubledTapped(SCBBaseElementView& element) {
    tellDelegate([&](SCBElementsViewDelegate& d) { d.elementsViewElementViewDoubledTapped(*this, element); });
}

void SCBElementsView::elementViewTouchesBegan(SCBBaseElementView& element) {
    tellDelegate([&](SCBElementsViewDelegate& d) { d.elementsViewElementViewTouchesBegan(*this, element); });
}

void SCBElementsView::elementViewTouchesEnded(SCBBaseElementView& element) {
    tellDelegate([&](SCBElementsViewDelegate& d) { d.elementsViewElementViewTouchesEnded(*this, element); });
}

void SCBElementsView::elementViewShowMagnifyingGlassWithTouch(const ui::Touch& touch) {
    tellDelegate([&](SCBElementsViewDelegate& d) { d.elementsViewShowMagnifyingGlassWithTouch(touch); });
}

void SCBElementsView::elementViewMoveMagnifyingGlassWithTouch(const ui::Touch& touch) {
    tellDelegate([&](SCBElementsViewDelegate& d) { d.elementsViewMoveMagnifyingGlassWithTouch(touch); });
}
