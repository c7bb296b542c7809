#pragma once
// SCBWatermarkElementsView is the canvas layer that holds the single watermark element (a text or
// an image element, never deletable and always in the normal display mode), passes its events to
// the canvas, and renders it for the export. Its element follows the layer's size changes. Only the
// element takes touches. Main thread only.

#include "Views/ImageEditorView/Elements/SCBBaseElementView.h"
#include "Views/ImageEditorView/Forward.h"
#include "foundation/SCBBaseView.h"
#include "platform/gfx/Forward.h"
#include "platform/ui/Forward.h"

#include <memory>

class SCBWatermarkViewDelegate {
public:
    virtual ~SCBWatermarkViewDelegate() = default;
    virtual void watermarkViewElementViewDoubledTapped(SCBWatermarkElementsView& view,
                                                       SCBBaseElementView& element) = 0;
    virtual void watermarkViewElementViewTouchesBegan(SCBWatermarkElementsView& view,
                                                      SCBBaseElementView& element) = 0;
    virtual void watermarkViewElementViewTouchesEnded(SCBWatermarkElementsView& view,
                                                      SCBBaseElementView& element) = 0;
};

class SCBWatermarkElementsView : public SCBBaseView, public SCBBaseElementViewDelegate {
public:
    explicit SCBWatermarkElementsView(const gfx::Rect& frame = {});

    std::weak_ptr<SCBWatermarkViewDelegate> delegate;

    // The layer's first subview, if any.
    SCBBaseElementViewPtr watermarkElementView() const;
    // The layer becomes the element's delegate and the element, made not deletable, goes on top.
    // The canvas removes the old watermark first, so the layer holds at most one.
    void addElementView(const SCBBaseElementViewPtr& element);
    // Takes the rotation out of the element's transform (its scale kept), and turns it by its
    // rotationAngle again.
    void resetElementViewRotationAngles();
    void setElementViewRotationAnglesToOriginal();

    // The watermark for an export of `size` pixels: from system version 13 the layer's bounds at
    // the render quality's pixels per point, before 13 size / s pixels (s the screen scale). The
    // element is deselected first, so its border and handles never reach the picture.
    gfx::ImagePtr renderViewWithSize(gfx::Size size);

    // The element if it takes the point, never the layer itself.
    ui::View* hitTest(gfx::Point point, const ui::Event* event = nullptr) override;

    // What the element reports; a selection needs no answer, and the watermark is never deleted
    // nor erased.
    void elementViewSelected(SCBBaseElementView&) override {}
    void elementViewDoubledTapped(SCBBaseElementView& element) override;
    void elementViewTouchesEnded(SCBBaseElementView& element) override;
    void elementViewTouchesBegan(SCBBaseElementView& element) override;

private:
    template <typename F> void tellDelegate(F&& message);
};
