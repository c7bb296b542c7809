#pragma once
// A ScrollView shows part of a larger content: its bounds origin is the content offset, so its
// subviews (the content) move as it scrolls. The user drags it (rubber-banding past the edges when
// it bounces), flicks it (the content decelerates at decelerationRate, and bounces back from an
// edge), pages it, and pinches it to zoom the subview its delegate names. Programmatic changes
// (setContentOffset, scrollRectToVisible, setZoomScale, zoomToRect) may animate; they are driven
// by a frame timer on the main run loop's clock, as is the motion after a flick.
//
// The scrollable range runs from -contentInset (top, left) to contentSize + contentInset (bottom,
// right) - bounds size, never below its start. An offset set outside it is kept until the user
// drags; a drag that ends outside it springs back.
//
// Touches on the content: with delaysContentTouches the content gets a touch only after
// kContentTouchDelay or when it lifts, so a quick drag never reaches it. When a drag begins on a
// touch the content already has, touchesShouldCancelInContentView decides: yes cancels the
// content's touch and scrolls; no lets the content keep it and the scroll view does not move.
// A drag only begins along an axis the view can scroll, so nested scroll views share the work: a
// horizontal strip inside a vertical list takes sideways drags and leaves the others to the list.
//
// The scroll indicators are layers of this view's layer (above the content), not subviews.

#include "platform/core/RunLoop.h"
#include "platform/ui/View.h"
#include "platform/ui/scroll/ScrollAxisMotion.h"
#include "platform/ui/scroll/ScrollViewDelegate.h"

#include <functional>
#include <memory>

namespace ui {

class PanGestureRecognizer;
class PinchGestureRecognizer;

class ScrollView : public View {
public:
    explicit ScrollView(const gfx::Rect& frame = {});
    ~ScrollView() override;

    static std::shared_ptr<ScrollView> create(const gfx::Rect& frame = {}) {
        return std::make_shared<ScrollView>(frame);
    }

    // The platform's deceleration rates: the share of the speed kept per millisecond.
    static constexpr double kDecelerationRateNormal = 0.998;
    static constexpr double kDecelerationRateFast = 0.99;
    // How long a touch on the content is held back when delaysContentTouches is on (seconds).
    static constexpr double kContentTouchDelay = 0.15;
    // Length of programmatic animations (seconds).
    static constexpr double kAnimationDuration = 0.3;

    // Content geometry.
    gfx::Size contentSize() const { return m_contentSize; }
    void setContentSize(gfx::Size size);
    // Constraints between the content and this view's edges decide the content size.
    std::optional<gfx::Size> layoutContentSize() const override { return m_contentSize; }
    void setLayoutContentSize(gfx::Size size) override { setContentSize(size); }
    gfx::Point contentOffset() const { return bounds().origin; }
    // Sets the offset as given (no clamping), stopping any motion; tells the delegate didScroll
    // when it changed. Inside a view animation block the move is animated like any bounds change.
    void setContentOffset(gfx::Point offset);
    void setContentOffset(gfx::Point offset, bool animated);
    const gfx::EdgeInsets& contentInset() const { return m_contentInset; }
    void setContentInset(const gfx::EdgeInsets& inset);
    const gfx::EdgeInsets& scrollIndicatorInsets() const { return m_indicatorInsets; }
    void setScrollIndicatorInsets(const gfx::EdgeInsets& insets);
    // The ends of the scrollable range.
    gfx::Point minimumContentOffset() const;
    gfx::Point maximumContentOffset() const;
    // Scrolls as little as makes `rect` (content coordinates) visible, within the range.
    void scrollRectToVisible(const gfx::Rect& rect, bool animated);

    // Behaviour.
    bool isScrollEnabled() const { return m_scrollEnabled; }
    void setScrollEnabled(bool enabled);
    bool bounces() const { return m_bounces; }
    void setBounces(bool bounces) { m_bounces = bounces; }
    bool alwaysBounceVertical() const { return m_alwaysBounceVertical; }
    void setAlwaysBounceVertical(bool bounce) { m_alwaysBounceVertical = bounce; }
    bool alwaysBounceHorizontal() const { return m_alwaysBounceHorizontal; }
    void setAlwaysBounceHorizontal(bool bounce) { m_alwaysBounceHorizontal = bounce; }
    bool isPagingEnabled() const { return m_pagingEnabled; }
    void setPagingEnabled(bool paging) { m_pagingEnabled = paging; }
    double decelerationRate() const { return m_decelerationRate; }
    void setDecelerationRate(double rate);
    bool showsHorizontalScrollIndicator() const { return m_showsHorizontalIndicator; }
    void setShowsHorizontalScrollIndicator(bool shows);
    bool showsVerticalScrollIndicator() const { return m_showsVerticalIndicator; }
    void setShowsVerticalScrollIndicator(bool shows);
    bool scrollsToTop() const { return m_scrollsToTop; }
    void setScrollsToTop(bool scrolls) { m_scrollsToTop = scrolls; }
    bool delaysContentTouches() const { return m_delaysContentTouches; }
    void setDelaysContentTouches(bool delays);

    // Zooming: the delegate's viewForZoomingInScrollView is scaled by zoomScale about its top left,
    // placed at the content origin, and its scaled size becomes the content size. Setting the
    // limits leaves the current scale alone; setting the scale clamps it to them.
    double minimumZoomScale() const { return m_minimumZoomScale; }
    void setMinimumZoomScale(double scale);
    double maximumZoomScale() const { return m_maximumZoomScale; }
    void setMaximumZoomScale(double scale);
    double zoomScale() const { return m_zoomScale; }
    // Zooms about the middle of the visible area, keeping the offset in range.
    void setZoomScale(double scale, bool animated = false);
    // Zooms so that `rect` (in the zooming view's coordinates) fills the view as far as the limits allow.
    void zoomToRect(const gfx::Rect& rect, bool animated);
    bool bouncesZoom() const { return m_bouncesZoom; }
    void setBouncesZoom(bool bounces) { m_bouncesZoom = bounces; }

    // State: a finger is down (tracking), it is dragging the content, the content moves on its
    // own after a drag, a pinch or a bounce back to the zoom limits runs.
    bool isTracking() const { return m_tracking; }
    bool isDragging() const { return m_dragging; }
    bool isDecelerating() const { return m_decelerating; }
    bool isZooming() const { return m_zooming; }
    bool isZoomBouncing() const { return m_zoomBouncing; }

    const std::weak_ptr<ScrollViewDelegate>& delegate() const { return m_delegate; }
    void setDelegate(std::weak_ptr<ScrollViewDelegate> delegate) { m_delegate = std::move(delegate); }

    PanGestureRecognizer& panGestureRecognizer() const { return *m_pan; }
    PinchGestureRecognizer& pinchGestureRecognizer() const { return *m_pinch; }

    // Whether a drag that begins on a touch `view` already has may take that touch from it. By
    // default yes, except from a control that is tracking it.
    virtual bool touchesShouldCancelInContentView(View* view);

    // The status-bar tap: when exactly one visible scroll view under `root` has scrollsToTop and
    // its delegate agrees, it scrolls to its top, animated. Returns whether one did.
    static bool scrollToTop(View& root);

    void layoutSubviews() override;

protected:
    // The view the delegate zooms, if any.
    View* zoomingView() const;
    // Runs the delegate message, if there is a delegate.
    template <typename F> void tellDelegate(F&& message) {
        auto keep = shared_from_this();
        if (auto d = m_delegate.lock()) message(*d);
    }
    // Between the scrollable range's ends, axis by axis.
    gfx::Point clampedOffset(gfx::Point offset) const;

private:
    class Handler;
    friend class Handler;

    enum class Motion { None, Decelerating, Animating };

    bool canScrollHorizontally() const;
    bool canScrollVertically() const;
    void changeOffset(gfx::Point offset);
    void stopMotion();
    void startFrameTimer();
    void stepMotion();
    void finishMotion();

    // Drag.
    void touchDown();
    void touchUpWithoutDrag();
    bool shouldBeginDrag();
    void dragBegan();
    void dragChanged();
    void dragEnded(bool cancelled);
    double rubberBand(double offset, double delta, double minEdge, double maxEdge, double dimension) const;

    // Zoom.
    bool shouldBeginZoom();
    void zoomBegan();
    void zoomChanged();
    void zoomEnded();
    void applyZoomScale(double scale);
    // The offset that keeps `anchor` (zooming view coordinates) at `viewportPoint` (offset from
    // the visible top left).
    gfx::Point offsetKeeping(gfx::Point anchor, gfx::Point viewportPoint) const;
    void animateTo(gfx::Point offset, double scale, std::function<void()> completion);

    // Indicators.
    void updateIndicators();
    void showIndicators();
    void hideIndicatorsLater();

    gfx::Size m_contentSize;
    gfx::EdgeInsets m_contentInset;
    gfx::EdgeInsets m_indicatorInsets;
    bool m_scrollEnabled = true;
    bool m_bounces = true;
    bool m_alwaysBounceVertical = false;
    bool m_alwaysBounceHorizontal = false;
    bool m_pagingEnabled = false;
    double m_decelerationRate = kDecelerationRateNormal;
    bool m_showsHorizontalIndicator = true;
    bool m_showsVerticalIndicator = true;
    bool m_scrollsToTop = true;
    bool m_delaysContentTouches = true;
    double m_minimumZoomScale = 1;
    double m_maximumZoomScale = 1;
    double m_zoomScale = 1;
    bool m_bouncesZoom = true;

    bool m_tracking = false;
    bool m_dragging = false;
    bool m_decelerating = false;
    bool m_zooming = false;
    bool m_zoomBouncing = false;

    std::weak_ptr<ScrollViewDelegate> m_delegate;
    std::shared_ptr<Handler> m_handler;
    std::shared_ptr<PanGestureRecognizer> m_pan;
    std::shared_ptr<PinchGestureRecognizer> m_pinch;
    GestureRecognizerPtr m_touchDelay;

    // Drag: the translation already applied.
    gfx::Point m_appliedTranslation;
    // Pinch: the zooming view's point under the fingers, and the scale when it began.
    gfx::Point m_zoomAnchor;
    double m_zoomStartScale = 1;

    // Motion after a drag or for an animation.
    Motion m_motion = Motion::None;
    unsigned m_motionGeneration = 0;
    double m_motionStart = 0;
    ScrollAxisMotion m_motionX = ScrollAxisMotion::still(0);
    ScrollAxisMotion m_motionY = ScrollAxisMotion::still(0);
    gfx::Point m_animationFrom, m_animationTo;
    double m_animationFromScale = 1, m_animationToScale = 1;
    std::function<void()> m_animationCompletion;
    core::TimerPtr m_frameTimer;

    LayerPtr m_horizontalIndicator;
    LayerPtr m_verticalIndicator;
    bool m_indicatorsShown = false;
    core::TimerPtr m_hideIndicatorsTimer;
};

} // namespace ui
