#pragma once
// SCBElementsView is the canvas layer that holds the text elements, bottom to top. It numbers them
// with tags that only grow, keeps the one the editor's panels act on, passes their events on to
// the canvas, prepares them for a change of the canvas's size and renders them for the export.
// Only its elements take touches: a touch on none of them falls through. Main thread only.

#include "Views/ImageEditorView/Elements/SCBBaseElementView.h"
#include "Views/ImageEditorView/Forward.h"
#include "foundation/SCBBaseView.h"
#include "platform/gfx/Forward.h"
#include "platform/ui/Forward.h"

#include <functional>
#include <memory>

class SCBElementsViewDelegate {
public:
    virtual ~SCBElementsViewDelegate() = default;
    // The layer has already made the element its selected one and brought it to the front.
    virtual void elementsViewSelectedElementView(SCBElementsView& view, SCBBaseElementView& element) = 0;
    virtual void elementsViewElementViewDoubledTapped(SCBElementsView& view, SCBBaseElementView& element) = 0;
    virtual void elementsViewElementViewTouchesBegan(SCBElementsView& view, SCBBaseElementView& element) = 0;
    virtual void elementsViewElementViewTouchesEnded(SCBElementsView& view, SCBBaseElementView& element) = 0;
    virtual void elementsViewShowMagnifyingGlassWithTouch(const ui::Touch& touch) = 0;
    virtual void elementsViewMoveMagnifyingGlassWithTouch(const ui::Touch& touch) = 0;
    // Sent before the layer selects another element.
    virtual void elementsViewRemovedElementView(SCBElementsView& view) = 0;
};

class SCBElementsView : public SCBBaseView, public SCBBaseElementViewDelegate {
public:
    explicit SCBElementsView(const gfx::Rect& frame = {});

    std::weak_ptr<SCBElementsViewDelegate> delegate;
    // The tag of the last element added: 0 at first, never lowered, so tags are never reused.
    int lastAddedElementViewTag = 0;
    const SCBBaseElementViewPtr& selectedSlabTextElementView() const { return m_selected; }

    // The element gets the next tag, the layer as its delegate and the layer's canvasScale, goes on
    // top of the others and becomes the selected one (its own selected flag is left alone).
    void addElementView(const SCBBaseElementViewPtr& element);
    // How much larger the canvas is than the one designs are measured on: set where the canvas
    // first takes its size, before any element is on it, and multiplied by
    // scaleElementViewsWithCanvas as it changes size. A design records its elements' places and
    // scales with it taken out.
    double canvasScale() const { return m_canvasScale; }
    void setCanvasScale(double scale);
    // Removes the selected element, which stays the selected one until another is added or chosen.
    void removeSelectedSlabTextElementView();
    void makeAllElementsHidden(bool hidden);
    // Multiplies the frames of every view below the layer, down to the ninth level, by m and stops
    // them resizing their subviews.
    void scaleSubViewsWithMultiplier(double m);

    // The steps around a change of the canvas's size, each sent to every element in turn; the
    // canvas calls them in its fixed order.
    void resetElementViewSubViewRotationAndTransforms();
    void storeElementViewOriginalFrameValues();
    // Takes the rotation out of each element's transform and keeps its scale.
    void resetElementViewRotationAngles();
    // Takes each element's tilt off.
    void resetElementViewCATransform3D();
    // Turns each element by its rotationAngle again.
    void setElementViewRotationAnglesToOriginal();
    // For a canvas grown by k, with the rotations taken out: each element's centre and scale grow
    // by k, so that it keeps its place and size on the canvas, and so do the layer's canvasScale and
    // each element's.
    void scaleElementViewsWithCanvas(double k);
    void setElementViewSubViewsTransformsToOriginal();
    // For a canvas grown by s: perspective p becomes 0.5 + (p - 0.5) / s, so the tilt looks the
    // same at the new size, and the tilt is applied again.
    void setElementViewCATransform3DToOriginalWithScale(double s);
    void setElementViewEraseMasksToNewSize();
    void setElementViewGradientMasksToNewSize();

    // Returns at once. Every element is deselected now; after the layer's pause (10 ms from
    // system version 13, 1 ms before) the block gets, on the main queue, the elements' image for an
    // export of `size` pixels: from 13 the layer's bounds at the render quality's pixels per point,
    // or `size` pixels when an element is tilted; before 13, size / s pixels (s the screen scale).
    // The elements are drawn at that scale, never scaled up from a screen bitmap.
    void renderViewWithSize(gfx::Size size, std::function<void(gfx::ImagePtr)> completion);
    // That image made now, without the pause or the deselection.
    gfx::ImagePtr imageForExport(gfx::Size size) const;

    // Stops every element's erase timer (the canvas is closing).
    void invalidate();

    // The topmost element that takes the point, never the layer itself. Each element asked selects
    // or deselects itself as it answers.
    ui::View* hitTest(gfx::Point point, const ui::Event* event = nullptr) override;

    // What the elements report.
    void elementViewSelected(SCBBaseElementView& element) override;
    void elementViewDoubledTapped(SCBBaseElementView& element) override;
    void elementViewTouchesEnded(SCBBaseElementView& element) override;
    void elementViewTouchesBegan(SCBBaseElementView& element) override;
    void elementViewDeleted(SCBBaseElementView& element) override;
    void elementViewShowMagnifyingGlassWithTouch(const ui::Touch& touch) override;
    void elementViewMoveMagnifyingGlassWithTouch(const ui::Touch& touch) override;

private:
    template <typename F> void forEachElement(F&& f) const;
    template <typename F> void forEachSlabTextElement(F&& f) const;
    template <typename F> void tellDelegate(F&& message);

    SCBBaseElementViewPtr m_selected;
    double m_canvasScale = 1;
};
