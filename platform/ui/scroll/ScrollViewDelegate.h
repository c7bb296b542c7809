#pragma once
// What a scroll view tells its delegate, and the view it asks the delegate to zoom. Every message
// is optional.
//
// Order for a drag: willBeginDragging, didScroll while it moves, then on lift willEndDragging
// (velocity in points per millisecond; the target offset may be changed and the motion then
// comes to rest exactly there), didEndDragging, and when the content goes on moving
// willBeginDecelerating, didScroll..., didEndDecelerating. A pinch: willBeginZooming, didZoom
// (and didScroll) while it moves, didEndZooming once any bounce back to the zoom limits is over.
// An animated change of the offset ends with didEndScrollingAnimation, an animated zoom with
// didEndZooming, a scroll to the top with didScrollToTop.

#include "platform/gfx/Geometry.h"
#include "platform/ui/Forward.h"

namespace ui {

class ScrollView;

class ScrollViewDelegate {
public:
    virtual ~ScrollViewDelegate() = default;

    virtual void scrollViewDidScroll(ScrollView&) {}
    virtual void scrollViewWillBeginDragging(ScrollView&) {}
    virtual void scrollViewWillEndDragging(ScrollView&, gfx::Point /*velocity*/,
                                           gfx::Point& /*targetContentOffset*/) {}
    virtual void scrollViewDidEndDragging(ScrollView&, bool /*willDecelerate*/) {}
    virtual void scrollViewWillBeginDecelerating(ScrollView&) {}
    virtual void scrollViewDidEndDecelerating(ScrollView&) {}
    virtual void scrollViewDidEndScrollingAnimation(ScrollView&) {}

    // The subview that zooming scales; none (the default) turns zooming off.
    virtual View* viewForZoomingInScrollView(ScrollView&) { return nullptr; }
    virtual void scrollViewWillBeginZooming(ScrollView&, View* /*view*/) {}
    virtual void scrollViewDidZoom(ScrollView&) {}
    virtual void scrollViewDidEndZooming(ScrollView&, View* /*view*/, double /*scale*/) {}

    virtual bool scrollViewShouldScrollToTop(ScrollView&) { return true; }
    virtual void scrollViewDidScrollToTop(ScrollView&) {}
};

} // namespace ui
