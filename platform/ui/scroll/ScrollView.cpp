/*
 * Scrolls and zooms a clipped view whose bounds origin is the content offset. A pan, a pinch and a
 * touch-delay recogniser report to a shared Handler; their callbacks hold it only weakly and do
 * nothing once the view has cleared its pointer. Dragging moves the offset with rubber-band
 * resistance past the edges. On release, each axis gets a ScrollAxisMotion, and a 60 Hz timer
 * steps those motions, or an eased offset and scale animation, through stepMotion.
 * m_motionGeneration is bumped whenever a motion stops, finishes or starts, so a frame can tell
 * that a delegate message replaced it. Indicators are laid out again on every offset, size or
 * inset change and fade out after a delay.
 */
#include "platform/ui/scroll/ScrollView.h"

#include "platform/core/Clock.h"
#include "platform/ui/Animation.h"
#include "platform/ui/GestureRecognizers.h"
#include "platform/ui/TimingFunction.h"
#include "platform/ui/Touch.h"
#include "platform/ui/controls/Control.h"

#include <algorithm>
#include <cmath>

namespace ui {

namespace {

using S = GestureRecognizerState;

// Indicator metrics (points) and looks.
constexpr double kIndicatorThickness = 2.5;
constexpr double kIndicatorMargin = 2.5;
constexpr double kIndicatorMinimumLength = 36;
constexpr double kIndicatorSquashedLength = 7;
constexpr double kIndicatorHideDelay = 0.5;
constexpr double kIndicatorFadeDuration = 0.25;
// How often the content moves on its own (seconds).
constexpr double kFrameInterval = 1.0 / 60;
// A flick faster than this (points per second) turns a page.
constexpr double kPageTurnSpeed = 300;
// Rubber band: the share of a finger's movement the content follows at the edge, and the
// over-scroll (as a share of the view) beyond which a move back is no longer resisted.
constexpr double kRubberBandFactor = 0.55;
constexpr double kRubberBandDeepest = 0.8;
// Zooming past a limit with the fingers: the scale past the limit is square-rooted, and never
// goes below this share of the minimum, however close the fingers come.
constexpr double kZoomResistance = 0.5;
constexpr double kZoomFloor = 0.5;

// Motion and animation times are differences between this clock and m_motionStart.
double now() {
    return core::Clock::current().now();
}

// Holds content touches back until it fails: after kContentTouchDelay, or when the touches lift.
class ContentTouchDelay : public GestureRecognizer {
public:
    ContentTouchDelay() {
        // Holds content touches back while the wait runs, without cancelling them.
        setDelaysTouchesBegan(true);
        setCancelsTouchesInView(false);
    }
    bool isContinuous() const override { return false; }

protected:
    void touchesBegan(const TouchSet& began, const Event&) override {
        // Equal sizes mean these are the first touches in the sequence; a later finger does not
        // restart the timer.
        if (touches().size() != began.size()) return; // only the first finger starts the wait
        scheduleAfter(ScrollView::kContentTouchDelay, [this] { setState(S::Failed); });
    }
    void touchesEnded(const TouchSet& ended, const Event&) override {
        // Fails at once when the last touches lift, ending the wait early.
        if (touches().size() <= ended.size()) setState(S::Failed);
    }
};

// The drag recogniser: also reports the first finger down and the last one up, and can begin at
// once (a touch that catches moving content).
class ScrollPan : public PanGestureRecognizer {
public:
    std::function<void()> onTouchDown;
    std::function<void()> onAllTouchesUp;

    // Forces Began without waiting for movement; touchDown uses it to catch content that is still
    // moving.
    void beginNow() { setState(S::Began); }
    const TouchSet& currentTouches() const { return touches(); }

protected:
    void touchesBegan(const TouchSet& began, const Event& event) override {
        // Decided before forwarding to the base class, which handles the touches first; the
        // callback then runs.
        bool first = touches().size() == began.size();
        PanGestureRecognizer::touchesBegan(began, event);
        if (first && onTouchDown) onTouchDown();
    }
    void touchesEnded(const TouchSet& ended, const Event& event) override {
        bool last = touches().size() <= ended.size();
        PanGestureRecognizer::touchesEnded(ended, event);
        if (last && onAllTouchesUp) onAllTouchesUp();
    }
    void touchesCancelled(const TouchSet& cancelled, const Event& event) override {
        bool last = touches().size() <= cancelled.size();
        PanGestureRecognizer::touchesCancelled(cancelled, event);
        if (last && onAllTouchesUp) onAllTouchesUp();
    }
};

// Valid only because the constructor always stores a ScrollPan in m_pan.
ScrollPan& scrollPan(PanGestureRecognizer& pan) {
    return static_cast<ScrollPan&>(pan);
}

bool outside(double v, double lo, double hi) {
    return v < lo || v > hi;
}

} // namespace

// Receives the recognisers' actions and delegate questions for the scroll view, which it points
// to without owning (the scroll view clears the pointer when it goes).
class ScrollView::Handler : public GestureRecognizerDelegate {
public:
    explicit Handler(ScrollView* view)
        : view(view) {}

    // After the view is gone, nothing begins. The touch delay always begins when asked.
    bool gestureRecognizerShouldBegin(GestureRecognizer& r) override {
        if (!view) return false;
        if (&r == view->m_pan.get()) return view->shouldBeginDrag();
        if (&r == view->m_pinch.get()) return view->shouldBeginZoom();
        return true;
    }
    bool gestureRecognizerShouldRecognizeSimultaneouslyWithGestureRecognizer(GestureRecognizer& a,
                                                                             GestureRecognizer& b) override {
        if (!view) return false;
        auto ours = [&](GestureRecognizer& r) {
            return &r == view->m_pan.get() || &r == view->m_pinch.get();
        };
        // Only the pan and the pinch run together; any pair involving the touch delay does not.
        return ours(a) && ours(b);
    }

    ScrollView* view;
    // True only while touchDown forces the pan to begin, so shouldBeginDrag skips its direction
    // and content checks.
    bool catching = false;
};

ScrollView::ScrollView(const gfx::Rect& frame)
    : View(frame)
    , m_handler(std::make_shared<Handler>(this)) {
    setClipsToBounds(true);
    // The recognisers' actions hold the handler weakly, so they don't keep it alive. They also
    // check view, which the destructor nulls.
    std::weak_ptr<Handler> weak = m_handler;
    auto pan = std::make_shared<ScrollPan>();
    pan->addTarget([weak](GestureRecognizer& r) {
        auto h = weak.lock();
        if (!h || !h->view) return;
        switch (r.state()) {
        case S::Began:
            h->view->dragBegan();
            break;
        case S::Changed:
            h->view->dragChanged();
            break;
        case S::Ended:
            // The bool tells dragEnded whether the drag was cancelled, which drops the release
            // velocity.
            h->view->dragEnded(false);
            break;
        case S::Cancelled:
            h->view->dragEnded(true);
            break;
        default:
            break;
        }
    });
    pan->onTouchDown = [weak] {
        if (auto h = weak.lock(); h && h->view) h->view->touchDown();
    };
    pan->onAllTouchesUp = [weak] {
        // This runs on every final lift, drag or not. dragEnded also clears m_tracking.
        if (auto h = weak.lock(); h && h->view) h->view->touchUpWithoutDrag();
    };
    pan->setDelegate(m_handler);
    m_pan = pan;

    m_pinch = std::make_shared<PinchGestureRecognizer>([weak](GestureRecognizer& r) {
        auto h = weak.lock();
        if (!h || !h->view) return;
        switch (r.state()) {
        case S::Began:
            h->view->zoomBegan();
            break;
        case S::Changed:
            h->view->zoomChanged();
            break;
        case S::Ended:
        case S::Cancelled:
            h->view->zoomEnded();
            break;
        default:
            break;
        }
    });
    m_pinch->setDelegate(m_handler);

    m_touchDelay = std::make_shared<ContentTouchDelay>();
    m_touchDelay->setDelegate(m_handler);

    // The touch delay is added first, before the pan and the pinch.
    addGestureRecognizer(m_touchDelay);
    addGestureRecognizer(m_pan);
    addGestureRecognizer(m_pinch);

    // The two indicators start fully transparent; updateIndicators sizes them and shows them while
    // m_indicatorsShown is set.
    for (LayerPtr* indicator : {&m_horizontalIndicator, &m_verticalIndicator}) {
        *indicator = Layer::create();
        (*indicator)->setBackgroundColor(gfx::Color(0, 0, 0, 0.35));
        (*indicator)->setCornerRadius(kIndicatorThickness / 2);
        (*indicator)->setOpacity(0);
        (*indicator)->setName("scroll indicator");
        layer()->addSublayer(*indicator);
    }
}

ScrollView::~ScrollView() {
    // Nulls the pointer so timers or recognisers outliving the view do nothing.
    m_handler->view = nullptr;
    if (m_frameTimer) m_frameTimer->invalidate();
    if (m_hideIndicatorsTimer) m_hideIndicatorsTimer->invalidate();
}

// Geometry.

void ScrollView::setContentSize(gfx::Size size) {
    // Equal values change nothing, so the indicators are not laid out again.
    if (size == m_contentSize) return;
    m_contentSize = size;
    updateIndicators();
}

void ScrollView::setContentInset(const gfx::EdgeInsets& inset) {
    if (inset == m_contentInset) return;
    m_contentInset = inset;
    updateIndicators();
}

void ScrollView::setScrollIndicatorInsets(const gfx::EdgeInsets& insets) {
    m_indicatorInsets = insets;
    updateIndicators();
}

gfx::Point ScrollView::minimumContentOffset() const {
    // Insets let the content move past its own start. Example: a top inset of 20 gives a minimum y
    // of -20.
    return {-m_contentInset.left, -m_contentInset.top};
}

gfx::Point ScrollView::maximumContentOffset() const {
    gfx::Point lo = minimumContentOffset();
    const gfx::Size& size = bounds().size;
    // Never below the minimum, so short content still has a valid range. Example: content height
    // 1000, view height 600, top inset 20, bottom inset 0: y runs from -20 to 400.
    return {std::max(lo.x, m_contentSize.width + m_contentInset.right - size.width),
            std::max(lo.y, m_contentSize.height + m_contentInset.bottom - size.height)};
}

gfx::Point ScrollView::clampedOffset(gfx::Point offset) const {
    gfx::Point lo = minimumContentOffset(), hi = maximumContentOffset();
    return {std::clamp(offset.x, lo.x, hi.x), std::clamp(offset.y, lo.y, hi.y)};
}

bool ScrollView::canScrollHorizontally() const {
    // With always-bounce set, an axis can be dragged even when it has no range.
    return m_alwaysBounceHorizontal || maximumContentOffset().x > minimumContentOffset().x;
}

bool ScrollView::canScrollVertically() const {
    return m_alwaysBounceVertical || maximumContentOffset().y > minimumContentOffset().y;
}

void ScrollView::changeOffset(gfx::Point offset) {
    // Returning on no change keeps scrollViewDidScroll from firing for a non-move.
    if (offset == contentOffset()) return;
    setBounds({offset, bounds().size});
    setNeedsLayout();
    updateIndicators();
    tellDelegate([&](ScrollViewDelegate& d) { d.scrollViewDidScroll(*this); });
}

void ScrollView::setContentOffset(gfx::Point offset) {
    // An explicit offset cancels any deceleration or animation first.
    stopMotion();
    changeOffset(offset);
}

void ScrollView::setContentOffset(gfx::Point offset, bool animated) {
    if (!animated) {
        setContentOffset(offset);
        return;
    }
    stopMotion();
    // Animating to the current offset only stops motion; no end message follows.
    if (offset == contentOffset()) return;
    animateTo(offset, m_zoomScale, [this] {
        tellDelegate([&](ScrollViewDelegate& d) { d.scrollViewDidEndScrollingAnimation(*this); });
    });
}

void ScrollView::scrollRectToVisible(const gfx::Rect& rect, bool animated) {
    gfx::Rect r = rect.standardized();
    gfx::Rect visible = bounds();
    auto axis = [](double offset, double size, double lo, double hi) {
        // A rect larger than the view, or starting before the visible part, is aligned by its
        // start. One running past the end is aligned by its end; otherwise the offset stays.
        // Example: view at 0, size 100, rect 150–180 gives 80.
        if (hi - lo > size || lo < offset) return lo;
        if (hi > offset + size) return hi - size;
        return offset;
    };
    gfx::Point target{axis(visible.x(), visible.width(), r.minX(), r.maxX()),
                      axis(visible.y(), visible.height(), r.minY(), r.maxY())};
    // Clamped, so the view never scrolls past its range to reveal a rect.
    setContentOffset(clampedOffset(target), animated);
}

// Behaviour.

void ScrollView::setScrollEnabled(bool enabled) {
    m_scrollEnabled = enabled;
    m_pan->setEnabled(enabled);
}

void ScrollView::setDecelerationRate(double rate) {
    // The same range ScrollAxisMotion clamps to, so projections here and motions there agree.
    m_decelerationRate = std::clamp(rate, 0.5, 0.9999);
}

void ScrollView::setShowsHorizontalScrollIndicator(bool shows) {
    m_showsHorizontalIndicator = shows;
    updateIndicators();
}

void ScrollView::setShowsVerticalScrollIndicator(bool shows) {
    m_showsVerticalIndicator = shows;
    updateIndicators();
}

void ScrollView::setDelaysContentTouches(bool delays) {
    m_delaysContentTouches = delays;
    // With the recogniser disabled, content touches are not held back.
    m_touchDelay->setEnabled(delays);
}

bool ScrollView::touchesShouldCancelInContentView(View* view) {
    // A control keeps a touch it tracks; one that turned the touch down (a slider touched off its
    // thumb, a disabled control) leaves it to the scroll.
    auto* control = dynamic_cast<Control*>(view);
    // Non-controls can always be taken over by the scroll.
    return !control || !control->isTracking();
}

// Motion.

void ScrollView::stopMotion() {
    if (m_motion == Motion::None) return;
    // The bump lets a stepMotion in progress see that its motion is gone.
    ++m_motionGeneration;
    if (m_frameTimer) m_frameTimer->invalidate();
    m_frameTimer.reset();
    m_decelerating = false;
    // The bounce animation's completion is dropped below, so the zoom flags are cleared here
    // instead, with no end-of-zoom message.
    if (m_zoomBouncing) {
        m_zoomBouncing = false;
        m_zooming = false;
    }
    m_animationCompletion = nullptr;
    m_motion = Motion::None;
}

void ScrollView::startFrameTimer() {
    if (m_frameTimer) m_frameTimer->invalidate();
    std::weak_ptr<Handler> weak = m_handler;
    m_frameTimer =
        core::Timer::scheduledTimer(kFrameInterval, core::Timer::Repeats::Yes, [weak](core::Timer&) {
            if (auto h = weak.lock(); h && h->view) h->view->stepMotion();
        });
}

void ScrollView::stepMotion() {
    // Keeps the view alive while delegate messages run during this frame.
    auto keep = shared_from_this();
    double elapsed = now() - m_motionStart;
    Motion motion = m_motion;
    unsigned generation = m_motionGeneration;
    // A delegate message may stop or replace the motion; then this frame is over.
    auto stillRunning = [&] { return m_motionGeneration == generation; };
    if (motion == Motion::Decelerating) {
        // Both axes must be done; the final frame lands exactly on the resting positions.
        bool done = m_motionX.isFinished(elapsed) && m_motionY.isFinished(elapsed);
        if (done) {
            changeOffset({m_motionX.restingPosition(), m_motionY.restingPosition()});
            if (stillRunning()) finishMotion();
        } else {
            changeOffset({m_motionX.position(elapsed), m_motionY.position(elapsed)});
        }
    } else if (motion == Motion::Animating) {
        // t runs from 0 to 1 over kAnimationDuration and is eased before use.
        double t = std::min(elapsed / kAnimationDuration, 1.0);
        double k = TimingFunction::easeInEaseOut().progress(t);
        // The scale is applied only when it changes, and before the offset, so the offset is set
        // against the new content size.
        if (m_animationFromScale != m_animationToScale) {
            applyZoomScale(m_animationFromScale + (m_animationToScale - m_animationFromScale) * k);
            tellDelegate([&](ScrollViewDelegate& d) { d.scrollViewDidZoom(*this); });
            if (!stillRunning()) return;
        }
        changeOffset(m_animationFrom + (m_animationTo - m_animationFrom) * k);
        // Finishes on the frame that reaches t = 1, unless a delegate message replaced the motion.
        if (t >= 1 && stillRunning()) finishMotion();
    }
}

void ScrollView::finishMotion() {
    Motion motion = m_motion;
    ++m_motionGeneration;
    // The completion is taken out before the state is reset, so a completion that starts a new
    // animation keeps it.
    auto completion = std::move(m_animationCompletion);
    m_animationCompletion = nullptr;
    if (m_frameTimer) m_frameTimer->invalidate();
    m_frameTimer.reset();
    m_motion = Motion::None;
    if (motion == Motion::Decelerating) {
        m_decelerating = false;
        tellDelegate([&](ScrollViewDelegate& d) { d.scrollViewDidEndDecelerating(*this); });
    } else if (completion) {
        completion();
    }
    // Hides the indicators only if nothing new has started and no finger is dragging or pinching.
    if (m_motion == Motion::None && !m_dragging && !m_zooming) hideIndicatorsLater();
}

void ScrollView::animateTo(gfx::Point offset, double scale, std::function<void()> completion) {
    stopMotion();
    // Bumped even when stopMotion found nothing to stop.
    ++m_motionGeneration;
    m_motion = Motion::Animating;
    m_motionStart = now();
    m_animationFrom = contentOffset();
    m_animationTo = offset;
    m_animationFromScale = m_zoomScale;
    m_animationToScale = scale;
    m_animationCompletion = std::move(completion);
    showIndicators();
    startFrameTimer();
}

// Drag.

void ScrollView::touchDown() {
    m_tracking = true;
    // With nothing moving, a touch only marks tracking; the pan begins by its usual rules.
    if (m_motion == Motion::None || !m_scrollEnabled) return;
    // A touch catches the moving content: it stops, and the touch drags it from there.
    stopMotion();
    // The flag is set only around beginNow, so shouldBeginDrag accepts this begin without its
    // direction and content checks.
    m_handler->catching = true;
    scrollPan(*m_pan).beginNow();
    m_handler->catching = false;
}

void ScrollView::touchUpWithoutDrag() {
    m_tracking = false;
}

bool ScrollView::shouldBeginDrag() {
    if (!m_scrollEnabled) return false;
    if (m_handler->catching) return true;
    gfx::Point t = m_pan->translationInView(this);
    // The axis is chosen by the larger translation; a tie counts as vertical. Example: (5, 5)
    // needs vertical scrolling.
    bool sideways = std::abs(t.x) > std::abs(t.y);
    if (sideways ? !canScrollHorizontally() : !canScrollVertically()) return false;
    // A touch already delivered to a subview that keeps it, such as a tracking control, blocks the
    // drag.
    for (const auto& touch : scrollPan(*m_pan).currentTouches()) {
        View* view = touch->view();
        if (view && view != this && touch->isDeliveredToView() && !touchesShouldCancelInContentView(view))
            return false;
    }
    return true;
}

void ScrollView::dragBegan() {
    auto keep = shared_from_this();
    stopMotion();
    m_dragging = true;
    // Zeroing the translation makes dragChanged's deltas start from the moment the drag began.
    m_pan->setTranslation({}, this);
    m_appliedTranslation = {};
    showIndicators();
    tellDelegate([&](ScrollViewDelegate& d) { d.scrollViewWillBeginDragging(*this); });
}

double ScrollView::rubberBand(double offset, double delta, double lo, double hi, double dimension) const {
    if (!m_bounces) {
        // Never further out than it already is.
        return std::clamp(offset + delta, std::min(lo, offset), std::max(hi, offset));
    }
    dimension = std::max(dimension, 1.0);
    // Moves in steps of about one point, so the resistance follows the depth. At most 200 steps: a
    // delta of 350 becomes 200 steps of 1.75.
    int steps = std::min(200, int(std::ceil(std::abs(delta))));
    double step = steps > 0 ? delta / steps : 0;
    for (int i = 0; i < steps; ++i) {
        double over = offset < lo ? lo - offset : offset > hi ? offset - hi : 0;
        double factor = 1;
        if (over > 0) {
            double depth = over / dimension;
            // Inward means the step moves back towards the range. Past kRubberBandDeepest, such a
            // step is not resisted.
            bool inward = (offset < lo) == (step > 0);
            // Otherwise the step shrinks with depth: at depth 0.1 the factor is 0.55 × 0.81 ≈
            // 0.45.
            factor = inward && depth > kRubberBandDeepest
                         ? 1
                         : kRubberBandFactor * std::pow(1 - std::min(depth, kRubberBandDeepest), 2);
        } else {
            // Entering the over-scroll part way through a step: cut the step at the edge.
            double next = offset + step;
            // Example: at hi - 0.3 with a step of 1, the offset stops at hi, and the 0.7 beyond it
            // moves 0.385.
            if (outside(next, lo, hi)) {
                double edge = next < lo ? lo : hi;
                double rest = next - edge;
                offset = edge + rest * kRubberBandFactor;
                continue;
            }
        }
        offset += step * factor;
    }
    return offset;
}

void ScrollView::dragChanged() {
    gfx::Point t = m_pan->translationInView(this);
    // The delta is taken from the last applied translation. It is recorded even while zooming, so
    // the drag doesn't jump when the pinch ends.
    gfx::Point delta = t - m_appliedTranslation;
    m_appliedTranslation = t;
    if (m_zooming) return; // the pinch moves the content
    gfx::Point offset = contentOffset();
    gfx::Point lo = minimumContentOffset(), hi = maximumContentOffset();
    const gfx::Size& size = bounds().size;
    // The delta is negated because a finger moving right or down moves the offset the other way.
    if (canScrollHorizontally()) offset.x = rubberBand(offset.x, -delta.x, lo.x, hi.x, size.width);
    if (canScrollVertically()) offset.y = rubberBand(offset.y, -delta.y, lo.y, hi.y, size.height);
    changeOffset(offset);
}

void ScrollView::dragEnded(bool cancelled) {
    auto keep = shared_from_this();
    m_tracking = false;
    gfx::Point offset = contentOffset();
    gfx::Point lo = minimumContentOffset(), hi = maximumContentOffset();
    // The pan's velocity is negated into the direction the offset moves. A cancelled drag, or one
    // during a zoom, has none.
    gfx::Point velocity = cancelled || m_zooming ? gfx::Point{} : gfx::Point{} - m_pan->velocityInView(this);
    bool axes[2] = {canScrollHorizontally(), canScrollVertically()};
    if (!axes[0]) velocity.x = 0;
    if (!axes[1]) velocity.y = 0;

    double from[2] = {offset.x, offset.y}, v[2] = {velocity.x, velocity.y};
    double los[2] = {lo.x, lo.y}, his[2] = {hi.x, hi.y};
    double pages[2] = {bounds().width(), bounds().height()};
    double extent[2] = {m_contentSize.width, m_contentSize.height};
    double natural[2], target[2];
    for (int a = 0; a < 2; ++a) {
        natural[a] = target[a] = from[a];
        // An axis that can't scroll, or any axis during a zoom, just returns into range.
        if (!axes[a] || m_zooming) {
            target[a] = std::clamp(from[a], los[a], his[a]);
            continue;
        }
        if (m_pagingEnabled && pages[a] > 0) {
            // Example: pages 320 wide, from 500, page 1.5625. Above 300 points per second, a
            // positive velocity picks 2 and a negative one picks 1; slower, the nearest page, 2.
            double page = from[a] / pages[a];
            double chosen = std::abs(v[a]) > kPageTurnSpeed
                                ? (v[a] > 0 ? std::floor(page) + 1 : std::ceil(page) - 1)
                                : std::round(page);
            // The last page index is ceil(extent / page) - 1. The epsilon keeps an exact multiple
            // from counting an extra page: 960 / 320 gives 2, 1000 / 320 gives 3.
            double last = std::max(0.0, std::ceil(extent[a] / pages[a] - 1e-9) - 1);
            target[a] = std::clamp(std::clamp(chosen, 0.0, last) * pages[a], los[a], his[a]);
        } else if (outside(from[a], los[a], his[a])) {
            target[a] = std::clamp(from[a], los[a], his[a]);
        } else {
            // natural keeps the unclamped projection, so a flick past the end can be told apart
            // below.
            natural[a] = ScrollAxisMotion::projectedTarget(from[a], v[a], m_decelerationRate);
            target[a] = std::clamp(natural[a], los[a], his[a]);
        }
    }

    gfx::Point chosen{target[0], target[1]};
    // The delegate may move the target; the velocity is passed per millisecond.
    tellDelegate([&](ScrollViewDelegate& d) { d.scrollViewWillEndDragging(*this, velocity / 1000, chosen); });
    double wanted[2] = {chosen.x, chosen.y};

    ScrollAxisMotion motions[2] = {ScrollAxisMotion::still(from[0]), ScrollAxisMotion::still(from[1])};
    bool moves = false;
    for (int a = 0; a < 2; ++a) {
        bool out = outside(from[a], los[a], his[a]);
        // Within kRestDistance and in range, the axis stays still where it is.
        if (std::abs(wanted[a] - from[a]) < ScrollAxisMotion::kRestDistance && !out) {
            wanted[a] = from[a];
            continue;
        }
        moves = true;
        // Paging, or a release beyond an edge, settles with a spring that carries the release
        // velocity.
        if (m_pagingEnabled || out) {
            double stiffness =
                m_pagingEnabled ? ScrollAxisMotion::kPagingStiffness : ScrollAxisMotion::kBounceStiffness;
            motions[a] = ScrollAxisMotion::spring(from[a], v[a], wanted[a], stiffness);
        } else if (wanted[a] == target[a] && natural[a] != target[a]) {
            // Flicked past the end: run on to the edge and spring back there.
            motions[a] = ScrollAxisMotion::decelerate(from[a], natural[a], m_decelerationRate, los[a], his[a],
                                                      m_bounces);
        } else {
            // Otherwise a plain decay ends exactly at the wanted offset, including one the
            // delegate moved.
            motions[a] =
                ScrollAxisMotion::decelerate(from[a], wanted[a], m_decelerationRate, los[a], his[a], false);
        }
    }

    // Sent while m_dragging is still true.
    tellDelegate([&](ScrollViewDelegate& d) { d.scrollViewDidEndDragging(*this, moves); });
    m_dragging = false;
    if (!moves) {
        if (!m_zooming) hideIndicatorsLater();
        return;
    }
    m_motionX = motions[0];
    m_motionY = motions[1];
    // The motion is set up before scrollViewWillBeginDecelerating, so the delegate can stop it;
    // the timer starts only if it didn't.
    ++m_motionGeneration;
    m_motion = Motion::Decelerating;
    m_motionStart = now();
    m_decelerating = true;
    tellDelegate([&](ScrollViewDelegate& d) { d.scrollViewWillBeginDecelerating(*this); });
    if (m_motion == Motion::Decelerating) startFrameTimer();
}

// Zoom.

View* ScrollView::zoomingView() const {
    auto d = m_delegate.lock();
    if (!d) return nullptr;
    View* view = d->viewForZoomingInScrollView(const_cast<ScrollView&>(*this));
    // Only a direct subview is zoomed; any other answer counts as none.
    return view && view->superview() == this ? view : nullptr;
}

void ScrollView::setMinimumZoomScale(double scale) {
    // Zero, negative and non-finite scales are ignored.
    if (scale > 0 && std::isfinite(scale)) m_minimumZoomScale = scale;
}

void ScrollView::setMaximumZoomScale(double scale) {
    if (scale > 0 && std::isfinite(scale)) m_maximumZoomScale = scale;
}

void ScrollView::applyZoomScale(double scale) {
    // The scale is recorded even when there is no view to zoom.
    m_zoomScale = scale;
    View* view = zoomingView();
    if (!view) return;
    view->setTransform(gfx::AffineTransform::scale(scale, scale));
    gfx::Size size = view->bounds().size * scale;
    gfx::Point anchor = view->layer()->anchorPoint();
    // Places the scaled frame at the content origin. Example: bounds 400×300 at scale 2 with
    // anchor (0.5, 0.5) gives size 800×600 and centre (400, 300).
    view->setCenter({size.width * anchor.x, size.height * anchor.y});
    setContentSize(size);
}

gfx::Point ScrollView::offsetKeeping(gfx::Point anchor, gfx::Point viewportPoint) const {
    View* view = zoomingView();
    if (!view) return contentOffset();
    // The offset that puts the view point `anchor` at `viewportPoint` of the visible area.
    return view->convertPointTo(anchor, this) - viewportPoint;
}

void ScrollView::setZoomScale(double scale, bool animated) {
    if (!(scale > 0) || !std::isfinite(scale)) return;
    // The upper bound is raised to the minimum, so the clamp always has a valid range.
    double hi = std::max(m_maximumZoomScale, m_minimumZoomScale);
    scale = std::clamp(scale, m_minimumZoomScale, hi);
    View* view = zoomingView();
    if (!view) {
        m_zoomScale = scale;
        return;
    }
    gfx::Point middle{bounds().width() / 2, bounds().height() / 2};
    // The content point now in the middle of the view stays in the middle after zooming.
    gfx::Point anchor = view->convertPointFrom(contentOffset() + middle, this);
    if (!animated) {
        stopMotion();
        applyZoomScale(scale);
        changeOffset(clampedOffset(offsetKeeping(anchor, middle)));
        tellDelegate([&](ScrollViewDelegate& d) { d.scrollViewDidZoom(*this); });
        return;
    }
    double from = m_zoomScale;
    // The target scale is applied only to find the end offset, then undone, so the animation
    // starts from the current look.
    applyZoomScale(scale);
    gfx::Point target = clampedOffset(offsetKeeping(anchor, middle));
    applyZoomScale(from);
    animateTo(target, scale, [this] {
        tellDelegate(
            [&](ScrollViewDelegate& d) { d.scrollViewDidEndZooming(*this, zoomingView(), m_zoomScale); });
    });
}

void ScrollView::zoomToRect(const gfx::Rect& rect, bool animated) {
    View* view = zoomingView();
    gfx::Rect r = rect.standardized();
    if (!view || r.isEmpty()) return;
    double hi = std::max(m_maximumZoomScale, m_minimumZoomScale);
    // The scale that fits the whole rect in the view. Example: bounds 400×300 and a 200×100 rect
    // give min(2, 3) = 2, then clamped to the zoom range.
    double scale = std::clamp(std::min(bounds().width() / r.width(), bounds().height() / r.height()),
                              m_minimumZoomScale, hi);
    double from = m_zoomScale;
    applyZoomScale(scale);
    gfx::Point middle{bounds().width() / 2, bounds().height() / 2};
    // The rect is in the zoomed view's coordinates; its centre is placed in the middle of the
    // view.
    gfx::Point target = clampedOffset(offsetKeeping(r.center(), middle));
    if (!animated) {
        stopMotion();
        changeOffset(target);
        tellDelegate([&](ScrollViewDelegate& d) { d.scrollViewDidZoom(*this); });
        return;
    }
    // For the animated case, the scale applied above to find the target is undone first.
    applyZoomScale(from);
    animateTo(target, scale, [this] {
        tellDelegate(
            [&](ScrollViewDelegate& d) { d.scrollViewDidEndZooming(*this, zoomingView(), m_zoomScale); });
    });
}

bool ScrollView::shouldBeginZoom() {
    // A pinch zooms only with a zoomable view and a range of more than one scale.
    return zoomingView() && m_maximumZoomScale > m_minimumZoomScale;
}

void ScrollView::zoomBegan() {
    auto keep = shared_from_this();
    stopMotion();
    View* view = zoomingView();
    if (!view) return;
    m_zooming = true;
    m_zoomStartScale = m_zoomScale;
    // The anchor is the content point under the fingers, in the zoomed view's coordinates.
    m_zoomAnchor = view->convertPointFrom(m_pinch->locationInView(this), this);
    showIndicators();
    tellDelegate([&](ScrollViewDelegate& d) { d.scrollViewWillBeginZooming(*this, view); });
}

void ScrollView::zoomChanged() {
    if (!m_zooming || !zoomingView()) return;
    double lo = m_minimumZoomScale, hi = std::max(m_maximumZoomScale, lo);
    double raw = m_zoomStartScale * m_pinch->scale();
    double scale = std::clamp(raw, lo, hi);
    // Past the maximum, the excess is square-rooted: maximum 4 and raw 9 give 6. Below the
    // minimum: minimum 1 and raw 0.16 give 0.4, raised to the floor, 0.5.
    if (m_bouncesZoom && raw > hi) scale = hi * std::pow(raw / hi, kZoomResistance);
    if (m_bouncesZoom && raw < lo) scale = lo * std::max(std::pow(raw / lo, kZoomResistance), kZoomFloor);
    // Taken before the scale changes, as the fingers' place within the visible area.
    gfx::Point viewport = m_pinch->locationInView(this) - contentOffset();
    applyZoomScale(scale);
    // The point under the fingers stays under them; along an axis where the content is now
    // smaller than the view, though, it stays where the delegate puts it (centred, mostly), not
    // dragged off towards the fingers.
    gfx::Point offset = offsetKeeping(m_zoomAnchor, viewport);
    const gfx::Point clamped = clampedOffset(offset);
    if (contentSize().width <= bounds().width()) offset.x = clamped.x;
    if (contentSize().height <= bounds().height()) offset.y = clamped.y;
    changeOffset(offset);
    tellDelegate([&](ScrollViewDelegate& d) { d.scrollViewDidZoom(*this); });
}

void ScrollView::zoomEnded() {
    auto keep = shared_from_this();
    if (!m_zooming) return;
    View* view = zoomingView();
    // Syncs the pan's applied translation, so finger movement during the pinch isn't replayed as a
    // drag.
    m_appliedTranslation = m_pan->translationInView(this);
    if (!view) {
        m_zooming = false;
        return;
    }
    double lo = m_minimumZoomScale, hi = std::max(m_maximumZoomScale, lo);
    // The in-range scale and its offset are found by applying that scale, then the current one is
    // restored for the animation.
    double scale = m_zoomScale, target = std::clamp(scale, lo, hi);
    gfx::Point viewport = m_pinch->locationInView(this) - contentOffset();
    applyZoomScale(target);
    gfx::Point offset = clampedOffset(offsetKeeping(m_zoomAnchor, viewport));
    applyZoomScale(scale);
    auto end = [this] {
        m_zoomBouncing = false;
        m_zooming = false;
        tellDelegate(
            [&](ScrollViewDelegate& d) { d.scrollViewDidEndZooming(*this, zoomingView(), m_zoomScale); });
    };
    // Already in range and in place: the zoom ends now, without an animation.
    if (target == scale && offset == contentOffset()) {
        end();
        if (!m_dragging) hideIndicatorsLater();
        return;
    }
    animateTo(offset, target, end);
    // Set after animateTo, whose stopMotion would otherwise clear it; if this bounce is
    // interrupted, stopMotion ends the zoom.
    m_zoomBouncing = true;
}

// Scroll to top.

namespace {

void collectScrollsToTop(View& view, std::vector<ScrollView*>& found) {
    // Hidden or nearly transparent subtrees are not searched.
    if (view.isHidden() || view.alpha() < 0.01) return;
    if (auto* scroll = dynamic_cast<ScrollView*>(&view); scroll && scroll->scrollsToTop())
        found.push_back(scroll);
    for (const auto& sub : view.subviews())
        collectScrollsToTop(*sub, found);
}

} // namespace

bool ScrollView::scrollToTop(View& root) {
    std::vector<ScrollView*> found;
    collectScrollsToTop(root, found);
    // Nothing happens unless exactly one scroll view in the tree takes part.
    if (found.size() != 1) return false;
    ScrollView& view = *found.front();
    auto keep = view.shared_from_this();
    bool should = true;
    // should stays true unless a delegate answers false.
    view.tellDelegate([&](ScrollViewDelegate& d) { should = d.scrollViewShouldScrollToTop(view); });
    if (!should) return false;
    // Only the vertical offset moves, to the top of the range, which includes the top inset.
    gfx::Point top{view.contentOffset().x, view.minimumContentOffset().y};
    // Already at the top counts as done, with no didScrollToTop message.
    if (top == view.contentOffset()) return true;
    ScrollView* target = &view;
    view.animateTo(top, view.m_zoomScale, [target] {
        target->tellDelegate([&](ScrollViewDelegate& d) { d.scrollViewDidScrollToTop(*target); });
    });
    return true;
}

// Indicators.

void ScrollView::layoutSubviews() {
    updateIndicators();
}

// Cancels any pending hide, so the indicators stay shown while scrolling continues.
void ScrollView::showIndicators() {
    if (m_hideIndicatorsTimer) m_hideIndicatorsTimer->invalidate();
    m_hideIndicatorsTimer.reset();
    m_indicatorsShown = true;
    updateIndicators();
}

void ScrollView::hideIndicatorsLater() {
    if (m_hideIndicatorsTimer) m_hideIndicatorsTimer->invalidate();
    std::weak_ptr<Handler> weak = m_handler;
    m_hideIndicatorsTimer =
        core::Timer::scheduledTimer(kIndicatorHideDelay, core::Timer::Repeats::No, [weak](core::Timer&) {
            auto h = weak.lock();
            if (!h || !h->view) return;
            ScrollView& view = *h->view;
            view.m_indicatorsShown = false;
            for (const auto& indicator : {view.m_horizontalIndicator, view.m_verticalIndicator}) {
                // An indicator that is already transparent is skipped. Otherwise it fades from its
                // current opacity while its model opacity drops to 0.
                if (indicator->opacity() == 0) continue;
                auto fade = Animation::create("opacity");
                fade->fromValue = indicator->opacity();
                fade->duration = kIndicatorFadeDuration;
                indicator->addAnimation(fade, "fade");
                indicator->setOpacity(0);
            }
        });
}

void ScrollView::updateIndicators() {
    gfx::Point offset = contentOffset();
    gfx::Size size = bounds().size;
    gfx::Point lo = minimumContentOffset(), hi = maximumContentOffset();
    // Each indicator shows only while indicators are shown, it is enabled, and its axis has a
    // range.
    bool showH = m_indicatorsShown && m_showsHorizontalIndicator && hi.x > lo.x;
    bool showV = m_indicatorsShown && m_showsVerticalIndicator && hi.y > lo.y;
    // Along one axis: the track inside the insets, a thumb as long as the visible share of the
    // content (shortened by any over-scroll), placed by how far the offset is through the range.
    auto place = [&](double offsetA, double sizeA, double loA, double hiA, double contentA, double insetStart,
                     double insetEnd, double reserved) {
        double start = offsetA + insetStart + kIndicatorMargin;
        // Room is left for the other indicator in the corner when both show.
        double track = std::max(0.0, sizeA - insetStart - insetEnd - 2 * kIndicatorMargin - reserved);
        // Length is the visible share of the track, at least 36. Example: track 595, view 600,
        // content 1200 gives 297.5.
        double length =
            std::max(kIndicatorMinimumLength, track * std::min(1.0, sizeA / std::max(contentA, 1.0)));
        double over = offsetA < loA ? loA - offsetA : offsetA > hiA ? offsetA - hiA : 0;
        // Over-scroll shortens the thumb down to 7 points, and it is never longer than the track.
        length = std::min(track, std::max(kIndicatorSquashedLength, length - over));
        // Example: offset 300 in a range of 0–600 gives 0.5, so the thumb starts 148.75 points
        // into the track.
        double progress = hiA > loA ? std::clamp((offsetA - loA) / (hiA - loA), 0.0, 1.0) : 0;
        return std::pair{start + (track - length) * progress, length};
    };
    if (showV) {
        double content = m_contentSize.height + m_contentInset.vertical();
        auto [y, length] =
            place(offset.y, size.height, lo.y, hi.y, content, m_indicatorInsets.top, m_indicatorInsets.bottom,
                  showH ? kIndicatorThickness + kIndicatorMargin : 0);
        // Content coordinates include the offset, so the thumb stays at the view's right edge
        // while scrolling.
        double x = offset.x + size.width - m_indicatorInsets.right - kIndicatorMargin - kIndicatorThickness;
        m_verticalIndicator->setFrame({x, y, kIndicatorThickness, length});
        // Showing an indicator again removes any fade in progress.
        if (m_verticalIndicator->opacity() != 1) {
            m_verticalIndicator->removeAnimation("fade");
            m_verticalIndicator->setOpacity(1);
        }
    } else if (m_indicatorsShown && m_verticalIndicator->opacity() != 0) {
        // An indicator whose axis lost its range, or that was switched off, is hidden at once.
        m_verticalIndicator->setOpacity(0);
    }
    if (showH) {
        double content = m_contentSize.width + m_contentInset.horizontal();
        auto [x, length] = place(offset.x, size.width, lo.x, hi.x, content, m_indicatorInsets.left,
                                 m_indicatorInsets.right, showV ? kIndicatorThickness + kIndicatorMargin : 0);
        double y = offset.y + size.height - m_indicatorInsets.bottom - kIndicatorMargin - kIndicatorThickness;
        m_horizontalIndicator->setFrame({x, y, length, kIndicatorThickness});
        if (m_horizontalIndicator->opacity() != 1) {
            m_horizontalIndicator->removeAnimation("fade");
            m_horizontalIndicator->setOpacity(1);
        }
    } else if (m_indicatorsShown && m_horizontalIndicator->opacity() != 0) {
        m_horizontalIndicator->setOpacity(0);
    }
}

} // namespace ui
