#include "Views/ImageEditorView/SCBWatermarkElementsView.h"

#include "Views/ImageEditorView/Elements/SCBBaseElementView.h"
#include "Views/ImageEditorView/SCBLayerSupport.h"

SCBWatermarkElementsView::SCBWatermarkElementsView(const gfx::Rect& frame)
    : SCBBaseView(frame) {
    setClipsToBounds(true);
    setAutoresizesSubviews(true);
}

SCBBaseElementViewPtr SCBWatermarkElementsView::watermarkElementView() const {
    if (subviews().empty()) return nullptr;
    return std::dynamic_pointer_cast<SCBBaseElementView>(subviews().front());
}

void SCBWatermarkElementsView::addElementView(const SCBBaseElementViewPtr& element) {
    if (element) addSubview(element);
}

gfx::ImagePtr SCBWatermarkElementsView::renderViewWithSize(gfx::Size size) {
    return SCBRenderLayerView(*this, size);
}

ui::View* SCBWatermarkElementsView::hitTest(gfx::Point point, const ui::Event* event) {
    return SCBHitTestElements(*this, point, event);
}
