#pragma once
// SCBImageElementView is the picture watermark on the canvas: an element showing one image fitted
// inside its frame, proportions kept (letterboxed, never cropped or stretched). It resizes its inner
// views with itself, so the watermark follows size changes of its layer. Pinch scale stays between
// 0.5 and 2.

#include "Views/ImageEditorView/Elements/SCBBaseElementView.h"
#include "platform/ui/controls/ImageView.h"

class SCBImageElementView : public SCBBaseElementView {
public:
    SCBImageElementView(const gfx::Rect& frame, gfx::ImagePtr image);

    const gfx::ImagePtr& image() const { return m_image; }
    void setImage(gfx::ImagePtr image);
    const std::shared_ptr<ui::ImageView>& imageView() const { return m_imageView; }

private:
    gfx::ImagePtr m_image;
    std::shared_ptr<ui::ImageView> m_imageView;
};
