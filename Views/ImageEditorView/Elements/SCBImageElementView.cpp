/*
 * Builds the image watermark: an aspect-fit image view that resizes with the content view, scale
 * held between 0.5 and 2, showing whichever image setImage last received.
 */
#include "Views/ImageEditorView/Elements/SCBImageElementView.h"

#include "Views/ImageEditorView/SCBLayerSupport.h"

SCBImageElementView::SCBImageElementView(const gfx::Rect& frame, gfx::ImagePtr image)
    : SCBBaseElementView(frame) {
    setMinimumScale(0.5);
    SCBMakeElementFollowItsSize(*this);
    m_imageView = std::make_shared<ui::ImageView>(gfx::Rect{0, 0, frame.size.width, frame.size.height});
    m_imageView->setContentMode(ui::ContentMode::ScaleAspectFit);
    m_imageView->setAutoresizingMask(ui::kAutoresizingFlexibleAll);
    contentView()->addSubview(m_imageView);
    setMaximumScale(2);
    // This must run after m_imageView exists, because setImage passes the image straight to it.
    setImage(std::move(image));
}

void SCBImageElementView::setImage(gfx::ImagePtr image) {
    m_image = image;
    m_imageView->setImage(std::move(image));
}
