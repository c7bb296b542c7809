#pragma once
// SCBElementsView is the canvas layer that holds the text elements: it numbers them with tags,
// keeps the selected one, passes their events to the canvas and renders them for the export.
// Main thread only.

#include "Views/ImageEditorView/Forward.h"
#include "foundation/SCBBaseView.h"
#include "platform/gfx/Forward.h"
#include "platform/ui/Forward.h"

#include <functional>
#include <memory>

class SCBElementsViewDelegate {
public:
    virtual ~SCBElementsViewDelegate() = default;
    virtual void elementsViewSelectedElementView(SCBElementsView& view, SCBBaseElementView& element) = 0;
    virtual void elementsViewElementViewDoubledTapped(SCBElementsView& view, SCBBaseElementView& element) = 0;
    virtual void elementsViewElementViewTouchesBegan(SCBElementsView& view, SCBBaseElementView& element) = 0;
    virtual void elementsViewElementViewTouchesEnded(SCBElementsView& view, SCBBaseElementView& element) = 0;
    virtual void elementsViewShowMagnifyingGlassWithTouch(const ui::Touch& touch) = 0;
    virtual void elementsViewMoveMagnifyingGlassWithTouch(const ui::Touch& touch) = 0;
    virtual void elementsViewRemovedElementView(SCBElementsView& view) = 0;
};

class SCBElementsView : public SCBBaseView {
public:
    explicit SCBElementsView(const gfx::Rect& frame = {});

    std::weak_ptr<SCBElementsViewDelegate> delegate;
    int lastAddedElementViewTag = 0;
    const SCBBaseElementViewPtr& selectedSlabTextElementView() const { return m_selected; }

    // The element gets the next tag, goes on top of the others and becomes the selected one.
    void addElementView(const SCBBaseElementViewPtr& element);
    // Removes the selected element, which stays the selected one.
    void removeSelectedSlabTextElementView();
    void makeAllElementsHidden(bool hidden);

    // The steps around a change of the canvas's size, each sent to every element in turn; the
    // canvas calls them in its fixed order.
    void resetElementViewSubViewRotationAndTransforms() {}
    void storeElementViewOriginalFrameValues() {}
    void resetElementViewRotationAngles() {}
    void resetElementViewCATransform3D() {}
    void setElementViewRotationAnglesToOriginal() {}
    void setElementViewSubViewsTransformsToOriginal() {}
    void setElementViewCATransform3DToOriginalWithScale(double) {}
    void setElementViewEraseMasksToNewSize() {}
    void setElementViewGradientMasksToNewSize() {}

    // Returns at once; after the layer's pause (10 ms from system version 13, 1 ms before) the
    // block gets, on the main queue, the elements drawn over a transparent bitmap of `size` pixels.
    void renderViewWithSize(gfx::Size size, std::function<void(gfx::ImagePtr)> completion);

    void invalidate() {}

    // The topmost element that takes the point, never the layer itself.
    ui::View* hitTest(gfx::Point point, const ui::Event* event = nullptr) override;

private:
    SCBBaseElementViewPtr m_selected;
};
