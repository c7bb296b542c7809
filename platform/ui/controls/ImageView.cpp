/*
 * Keeps a plain and a highlighted image, picks the one to show and hands it to the layer.
 * updateContents is the only path to the layer, and every setter and each tint change runs it. A
 * template image is swapped for a tinted copy that is cached together with its source and tint, so
 * the copy is remade only when either of those changes.
 */
#include "platform/ui/controls/ImageView.h"

#include "platform/gfx/ImageOps.h"

namespace ui {

ImageView::ImageView(const gfx::Rect& frame)
    : View(frame) {
    setUserInteractionEnabled(false);
}

ImageView::ImageView(gfx::ImagePtr image)
    : ImageView(gfx::Rect{{0, 0}, image ? image->size() : gfx::Size{}}) {
    setImage(std::move(image));
}

void ImageView::setImage(gfx::ImagePtr image) {
    if (m_image == image) return;
    // Going to or from no image always counts as a size change; two images of equal size leave the
    // intrinsic size as it is.
    bool sizeChanged = !m_image || !image || m_image->size() != image->size();
    m_image = std::move(image);
    updateContents();
    if (sizeChanged) invalidateIntrinsicContentSize();
}

void ImageView::setHighlightedImage(gfx::ImagePtr image) {
    if (m_highlightedImage == image) return;
    m_highlightedImage = std::move(image);
    updateContents();
}

void ImageView::setHighlighted(bool highlighted) {
    if (m_highlighted == highlighted) return;
    m_highlighted = highlighted;
    updateContents();
}

gfx::Size ImageView::intrinsicContentSize() const {
    if (!m_image) return {kNoIntrinsicMetric, kNoIntrinsicMetric};
    return m_image->size();
}

gfx::Size ImageView::sizeThatFits(gfx::Size size) const {
    return m_image ? m_image->size() : View::sizeThatFits(size);
}

void ImageView::updateContents() {
    // The highlighted image wins only while highlighted and set; otherwise the plain one shows,
    // which may be null.
    gfx::ImagePtr shown = m_highlighted && m_highlightedImage ? m_highlightedImage : m_image;
    if (shown && shown->renderingMode() == gfx::ImageRenderingMode::AlwaysTemplate) {
        gfx::Color tint = tintColor();
        if (m_tintedFrom != shown || m_tintedWith != tint) {
            auto made = gfx::tintImage(*shown, tint);
            // When tinting gives nothing, the layer gets no contents rather than the untinted
            // shape.
            m_tinted = made ? *made : nullptr;
            m_tintedFrom = shown;
            m_tintedWith = tint;
        }
        shown = m_tinted;
    } else {
        // Clearing the cache releases the tinted copy, so the next template image shown is tinted
        // afresh.
        m_tinted = m_tintedFrom = nullptr;
    }
    layer()->setContents(shown);
    // The layer's scale follows the image so its pixels map to points.
    if (shown) layer()->setContentsScale(shown->scale());
}

} // namespace ui
