#include "Views/ImageEditorView/SCBElementsView.h"

#include "Views/ImageEditorView/Elements/SCBBaseElementView.h"
#include "Views/ImageEditorView/SCBLayerSupport.h"
#include "platform/core/Dispatch.h"
#include "platform/core/SystemInfo.h"

SCBElementsView::SCBElementsView(const gfx::Rect& frame)
    : SCBBaseView(frame) {
    setClipsToBounds(true);
    setBackgroundColor(gfx::Color::clear());
}

void SCBElementsView::addElementView(const SCBBaseElementViewPtr& element) {
    if (!element) return;
    element->setTag(++lastAddedElementViewTag);
    addSubview(element);
    m_selected = element;
}

void SCBElementsView::removeSelectedSlabTextElementView() {
    if (m_selected) m_selected->removeFromSuperview();
}

void SCBElementsView::makeAllElementsHidden(bool hidden) {
    for (const auto& view : subviews())
        view->setHidden(hidden);
}

void SCBElementsView::renderViewWithSize(gfx::Size size, std::function<void(gfx::ImagePtr)> completion) {
    const double pause = core::SystemInfo::shared().systemVersionAtLeast(13) ? 0.01 : 0.001;
    auto self = std::static_pointer_cast<SCBElementsView>(shared_from_this());
    core::dispatchMainAfter(pause, [self, size, completion = std::move(completion)] {
        completion(SCBRenderLayerView(*self, size));
    });
}

ui::View* SCBElementsView::hitTest(gfx::Point point, const ui::Event* event) {
    return SCBHitTestElements(*this, point, event);
}
