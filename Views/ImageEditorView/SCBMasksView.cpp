#include "Views/ImageEditorView/SCBMasksView.h"

#include "Views/ImageEditorView/SCBLayerSupport.h"
#include "content/SCBContentManager.h"
#include "platform/ui/controls/ImageView.h"

SCBMasksView::SCBMasksView(const gfx::Rect& frame, std::vector<SCBMask> masks)
    : SCBBaseView(frame) {
    setUserInteractionEnabled(false);
    setMasks(std::move(masks));
}

void SCBMasksView::setMasks(std::vector<SCBMask> masks) {
    m_masks = std::move(masks);
    reloadMasks();
}

void SCBMasksView::addMask(const SCBMask& mask) {
    m_masks.push_back(mask);
    reloadMasks();
}

void SCBMasksView::removeMaskAtIndex(size_t index) {
    if (index >= m_masks.size()) return;
    m_masks.erase(m_masks.begin() + std::ptrdiff_t(index));
    reloadMasks();
}

void SCBMasksView::reloadMasks() {
    while (!subviews().empty())
        subviews().back()->removeFromSuperview();
    const gfx::Size size = bounds().size;
    for (size_t i = 0; i < m_masks.size(); ++i) {
        auto view = std::make_shared<ui::ImageView>(gfx::Rect{0, 0, size.width, size.height});
        view->setTag(int(i));
        view->setImage(maskImageNamed(m_masks[i].imageName));
        view->setContentMode(ui::ContentMode::ScaleToFill);
        view->setAlpha(m_masks[i].opacity);
        addSubview(view);
    }
}

void SCBMasksView::updateMask(const SCBMask& mask, size_t index) {
    // Not viewWithTag: the layer itself has tag 0.
    for (const auto& view : subviews())
        if (view->tag() == int(index))
            if (auto* imageView = dynamic_cast<ui::ImageView*>(view.get())) {
                imageView->setImage(maskImageNamed(mask.imageName));
                imageView->setAlpha(mask.opacity);
                return;
            }
}

gfx::ImagePtr SCBMasksView::renderViewWithSize(gfx::Size size) {
    // The layer is as large as the photo, not the canvas: at a high quality its bounds would make a
    // bitmap of hundreds of megabytes. Without masks it has nothing to draw, so a transparent
    // bitmap of the export's size stands for it.
    if (m_masks.empty()) return SCBRenderLayerView(*this, size);
    return SCBRenderCanvasLayer(*this, size);
}

gfx::ImagePtr SCBMasksView::maskImageNamed(const std::string& name) {
    // Names come from stored records: one that could leave the resource folders finds nothing.
    if (name.empty() || name.front() == '.' ||
        name.find_first_of(std::string("/\\\0", 3)) != std::string::npos)
        return nullptr;
    return SCBContentManager::resourceImageNamed(name);
}
