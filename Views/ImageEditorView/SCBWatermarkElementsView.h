#pragma once
// SCBWatermarkElementsView is the canvas layer that holds the single watermark element, passes its
// events to the canvas and renders it for the export. Main thread only.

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

class SCBWatermarkElementsView : public SCBBaseView {
public:
    explicit SCBWatermarkElementsView(const gfx::Rect& frame = {});

    std::weak_ptr<SCBWatermarkViewDelegate> delegate;

    // The layer's first subview, if any.
    SCBBaseElementViewPtr watermarkElementView() const;
    void addElementView(const SCBBaseElementViewPtr& element);
    void resetElementViewRotationAngles() {}
    void setElementViewRotationAnglesToOriginal() {}

    // The watermark drawn over a transparent bitmap of `size` pixels.
    gfx::ImagePtr renderViewWithSize(gfx::Size size);

    // The topmost element that takes the point, never the layer itself.
    ui::View* hitTest(gfx::Point point, const ui::Event* event = nullptr) override;
};
