#pragma once
// An ImageView shows an image in its bounds, placed by the content mode (scale to fill by
// default; aspect fit, aspect fill, centre and the edge and corner modes keep the image's size in
// points or its proportions). A template image (ImageRenderingMode::AlwaysTemplate) is drawn as
// its shape in the view's tint colour. A highlighted image view shows its highlighted image when
// it has one.
//
// Image views take no touches unless user interaction is turned on.

#include "platform/gfx/Image.h"
#include "platform/ui/View.h"

namespace ui {

class ImageView : public View {
public:
    explicit ImageView(const gfx::Rect& frame = {});
    // Sized to the image (its size in points) at the origin.
    explicit ImageView(gfx::ImagePtr image);

    const gfx::ImagePtr& image() const { return m_image; }
    void setImage(gfx::ImagePtr image);
    const gfx::ImagePtr& highlightedImage() const { return m_highlightedImage; }
    void setHighlightedImage(gfx::ImagePtr image);
    bool isHighlighted() const { return m_highlighted; }
    void setHighlighted(bool highlighted);

    // The image's size, or no intrinsic size without an image.
    gfx::Size intrinsicContentSize() const override;
    gfx::Size sizeThatFits(gfx::Size size) const override;

    void tintColorDidChange() override { updateContents(); }

private:
    void updateContents();

    gfx::ImagePtr m_image;
    gfx::ImagePtr m_highlightedImage;
    bool m_highlighted = false;
    // The tinted copy of a template image, and what it was made from.
    gfx::ImagePtr m_tinted;
    gfx::ImagePtr m_tintedFrom;
    gfx::Color m_tintedWith;
};

} // namespace ui
