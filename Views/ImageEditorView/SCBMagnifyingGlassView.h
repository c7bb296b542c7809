#pragma once
// SCBMagnifyingGlassView is the eraser's loupe: a 150-point circle that shows the area under the
// finger at twice its size, the photo as the canvas shows it with the text elements drawn over it.
// It sits up and to the left of the finger, kept inside the canvas, and moves to the finger's
// right near the canvas's top-left corner. The canvas makes it, places it in its own superview and
// refreshes it (SCBImageEditorView's loupe operations). Main thread only.

#include "foundation/SCBBaseView.h"
#include "platform/gfx/Forward.h"

#include <memory>

class SCBMagnifyingGlassView : public SCBBaseView {
public:
    explicit SCBMagnifyingGlassView(const gfx::Rect& frame);

    // The filtered photo as the canvas shows it, at the element layer's size in points.
    gfx::ImagePtr backgroundImage;
    // The view drawn over the photo (the element layer).
    std::weak_ptr<ui::View> viewToMagnify;
    // The canvas's size, and that of its superview, which the loupe is added to.
    gfx::Size selfViewSize;
    gfx::Size superViewSize;
    // The selected element's eraser size, kept with the loupe.
    double eraserSize = 0;
    // Whether a move of more than 25 points in either direction is animated.
    bool shouldAnimate = false;

    // The finger in canvas coordinates: stored, and the loupe placed for it.
    gfx::Point touchPoint() const { return m_touchPoint; }
    void setTouchPoint(gfx::Point point);

    void drawRect(gfx::Context& context, const gfx::Rect& rect) override;

private:
    gfx::Point m_touchPoint;
};
