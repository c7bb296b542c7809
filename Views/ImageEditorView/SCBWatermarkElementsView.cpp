/*
 * Holds the watermark element view, with the layer as the element's delegate, and passes the
 * element's double taps and touch starts and ends on to its own delegate through tellDelegate. The
 * rotation helpers and the export act only on the first subview, which is deselected before
 * rendering; hit testing goes to the shared element test.
 */
#include "Views/ImageEditorView/SCBWatermarkElementsView.h"

#include "Views/ImageEditorView/SCBLayerSupport.h"

SCBWatermarkElementsView::SCBWatermarkElementsView(const gfx::Rect& frame)
    : SCBBaseView(frame) {
    setClipsToBounds(true);
    setAutoresizesSubviews(true);
}

template <typename F> void SCBWatermarkElementsView::tellDelegate(F&& message) {
    // Keeps the layer alive while the delegate runs, in case that call releases the last other
    // reference to it.
    auto keep = shared_from_this();
    if (auto d = delegate.lock()) message(*d);
}

SCBBaseElementViewPtr SCBWatermarkElementsView::watermarkElementView() const {
    if (subviews().empty()) return nullptr;
    // Null when the first subview is not an element view.
    return std::dynamic_pointer_cast<SCBBaseElementView>(subviews().front());
}

void SCBWatermarkElementsView::addElementView(const SCBBaseElementViewPtr& element) {
    if (!element) return;
    // An aliasing pointer: it shares the layer's ownership but points at the layer's
    // element-delegate base.
    element->setDelegate(std::shared_ptr<SCBBaseElementViewDelegate>(
        std::static_pointer_cast<SCBWatermarkElementsView>(shared_from_this()), this));
    element->setDeletable(false);
    addSubview(element);
}

void SCBWatermarkElementsView::resetElementViewRotationAngles() {
    if (auto element = watermarkElementView()) SCBResetElementRotation(*element);
}

void SCBWatermarkElementsView::setElementViewRotationAnglesToOriginal() {
    if (auto element = watermarkElementView()) SCBRestoreElementRotation(*element);
}

gfx::ImagePtr SCBWatermarkElementsView::renderViewWithSize(gfx::Size size) {
    if (auto element = watermarkElementView()) element->setSelected(false);
    return SCBRenderCanvasLayer(*this, size);
}

ui::View* SCBWatermarkElementsView::hitTest(gfx::Point point, const ui::Event* event) {
    return SCBHitTestElements(*this, point, event);
}

void SCBWatermarkElementsView::elementViewDoubledTapped(SCBBaseElementView& element) {
    tellDelegate(
        [&](SCBWatermarkViewDelegate& d) { d.watermarkViewElementViewDoubledTapped(*this, element); });
}

void SCBWatermarkElementsView::elementViewTouchesBegan(SCBBaseElementView& element) {
    tellDelegate(
        [&](SCBWatermarkViewDelegate& d) { d.watermarkViewElementViewTouchesBegan(*this, element); });
}

void SCBWatermarkElementsView::elementViewTouchesEnded(SCBBaseElementView& element) {
    tellDelegate(
        [&](SCBWatermarkViewDelegate& d) { d.watermarkViewElementViewTouchesEnded(*this, element); });
}
