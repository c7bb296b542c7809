#include "Views/ImageEditorView/SCBMasksView.h"

#include "Views/ImageEditorView/SCBLayerSupport.h"

SCBMasksView::SCBMasksView(const gfx::Rect& frame, std::vector<SCBMask> masks)
    : SCBBaseView(frame)
    , m_masks(std::move(masks)) {
    setUserInteractionEnabled(false);
}

gfx::ImagePtr SCBMasksView::renderViewWithSize(gfx::Size size) {
    return SCBRenderLayerView(*this, size);
}
