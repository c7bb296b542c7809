/*
 * Presents alert-style controllers. The transitioning delegate hands out a presentation controller
 * and an animator for each direction. The presentation controller puts a dimming view under the
 * presented view, raises the container above the progress indicator, and asks the AlertPresentable
 * interface for the frame; the dimming fades along with the transition when a coordinator allows
 * it. The animator slides, fades, or scales and fades according to the presented controller's
 * Motion, and it falls back to Fade for controllers that are not AlertPresentable.
 */
#include "platform/ui/alerts/AlertPresentation.h"

#include "platform/ui/GestureRecognizers.h"
#include "platform/ui/View.h"
#include "platform/ui/controls/ProgressHUD.h"
#include "platform/ui/screens/TransitionCoordinator.h"
#include "platform/ui/screens/Window.h"

#include <algorithm>

namespace ui {

namespace {

constexpr double kAlertInDuration = 0.3;
constexpr double kAlertOutDuration = 0.2;
constexpr double kSheetDuration = 0.3;
// The scale-and-fade motion starts the view at 1.2 times its size and shrinks it to the identity
// transform, so it settles into place.
constexpr double kAlertStartScale = 1.2;

AlertPresentable* presentableOf(ViewController* controller) {
    return dynamic_cast<AlertPresentable*>(controller);
}

// A null controller or one without AlertPresentable gives Fade, because dynamic_cast yields null
// for both.
AlertPresentable::Motion motionOf(ViewController* controller) {
    AlertPresentable* p = presentableOf(controller);
    return p ? p->presentationMotion() : AlertPresentable::Motion::Fade;
}

class AlertAnimator final : public AnimatedTransitioning {
public:
    explicit AlertAnimator(bool presenting)
        : m_presenting(presenting) {}

    // A slide takes the same duration in both directions; the other motions take 0.3 to come in
    // and 0.2 to go out, and a null context always takes this branch.
    double transitionDuration(TransitionContext* context) override {
        if (context && motion(*context) == AlertPresentable::Motion::SlideUp) return kSheetDuration;
        return m_presenting ? kAlertInDuration : kAlertOutDuration;
    }

    void animateTransition(TransitionContext& context) override {
        double duration = transitionDuration(&context);
        AlertPresentable::Motion how = motion(context);
        // The slide offset moves the view's top edge to the container's bottom edge: with final
        // minY 500 and a container maxY of 800, the view starts at minY 800.
        double below = context.containerView()->bounds().maxY();
        if (m_presenting) {
            ViewController* to = context.viewControllerForKey(TransitionKey::To);
            View* view = context.viewForKey(TransitionKey::To);
            gfx::Rect final = context.finalFrameForViewController(to);
            // The view gets its final frame and layout before any offset or alpha is applied, so
            // the content animates already laid out.
            context.containerView()->addSubview(view->shared_from_this());
            view->setFrame(final);
            view->layoutIfNeeded();
            // The finished flag is ignored, and the transition always completes as successful.
            auto complete = [&context](bool) { context.completeTransition(true); };
            if (how == AlertPresentable::Motion::SlideUp) {
                view->setFrame(final.offsetBy(0, below - final.minY()));
                View::animate(
                    duration, 0, AnimationOptions::CurveEaseOut, [&] { view->setFrame(final); }, complete);
                return;
            }
            // Fade changes only alpha; ScaleAndFade also starts scaled up, and both animate back
            // to the identity transform.
            view->setAlpha(0);
            if (how == AlertPresentable::Motion::ScaleAndFade)
                view->setTransform(gfx::AffineTransform::scale(kAlertStartScale, kAlertStartScale));
            View::animate(
                duration, 0, AnimationOptions::CurveEaseOut,
                [&] {
                    view->setAlpha(1);
                    view->setTransform({});
                },
                complete);
            return;
        }
        View* view = context.viewForKey(TransitionKey::From);
        // keep holds the view strongly until the animation ends, then removes it from the
        // container.
        auto finish = [&context, keep = view->shared_from_this()](bool) {
            keep->removeFromSuperview();
            context.completeTransition(true);
        };
        if (how == AlertPresentable::Motion::SlideUp) {
            gfx::Rect start = view->frame();
            View::animate(
                duration, 0, AnimationOptions::CurveEaseIn,
                [&] { view->setFrame(start.offsetBy(0, below - start.minY())); }, finish);
        } else {
            View::animate(
                duration, 0, AnimationOptions::CurveEaseIn, [&] { view->setAlpha(0); }, finish);
        }
    }

private:
    AlertPresentable::Motion motion(TransitionContext& context) const {
        return motionOf(context.viewControllerForKey(m_presenting ? TransitionKey::To : TransitionKey::From));
    }

    bool m_presenting;
};

} // namespace

// x centres the card on the anchor, clamped between the margins; the max() keeps the upper bound
// at or above the lower bound, so an oversized card pins to the left margin. With a container
// spanning 0 to 1000, a margin of 10, a width of 300 and an anchor midX of 950: 800 clamps to 690.
gfx::Rect popoverFrame(const gfx::Rect& anchor, gfx::Size size, const gfx::Rect& container,
                       const gfx::EdgeInsets& safeArea, double margin) {
    double x = std::clamp(anchor.midX() - size.width / 2, container.minX() + margin,
                          std::max(container.minX() + margin, container.maxX() - margin - size.width));
    double y = anchor.maxY() + margin;
    // If the card would pass the bottom safe edge, it goes above the anchor instead; the top clamp
    // after that wins, even if the card then overlaps the bottom.
    if (y + size.height > container.maxY() - safeArea.bottom - margin)
        y = anchor.minY() - margin - size.height;
    y = std::max(y, container.minY() + safeArea.top + margin);
    return {{x, y}, size};
}

PresentationControllerPtr AlertTransitioningDelegate::presentationControllerForPresentedViewController(
    const ViewControllerPtr& presented, ViewController* presenting, ViewController*) {
    return std::make_shared<AlertPresentationController>(presented, presenting);
}

AnimatedTransitioningPtr
AlertTransitioningDelegate::animationControllerForPresentedController(ViewController*, ViewController*,
                                                                      ViewController*) {
    return std::make_shared<AlertAnimator>(true);
}

AnimatedTransitioningPtr
AlertTransitioningDelegate::animationControllerForDismissedController(ViewController*) {
    return std::make_shared<AlertAnimator>(false);
}

AlertPresentationController::AlertPresentationController(const ViewControllerPtr& presented,
                                                         ViewController* presenting)
    : PresentationController(presented, presenting)
    , m_dimming(View::create()) {
    m_dimming->setBackgroundColor(gfx::Color(0, 0, 0, kDimmingAlpha));
    // A weak reference keeps the gesture from holding the presented controller alive; once it is
    // gone, lock gives null and the tap does nothing.
    std::weak_ptr<ViewController> weak = presented;
    m_dimming->addGestureRecognizer(std::make_shared<TapGestureRecognizer>([weak](GestureRecognizer& tap) {
        if (tap.state() != GestureRecognizerState::Ended) return;
        auto presented = weak.lock();
        if (AlertPresentable* p = presentableOf(presented.get())) p->backdropTapped();
    }));
}

gfx::Rect AlertPresentationController::frameOfPresentedViewInContainerView() {
    AlertPresentable* presentable = presentableOf(presentedViewController());
    View* container = containerView();
    // Safe-area insets come only from a Window root view; otherwise they stay zero.
    if (!presentable || !container) return PresentationController::frameOfPresentedViewInContainerView();
    gfx::EdgeInsets safe;
    if (auto* window = dynamic_cast<Window*>(container->rootView())) safe = window->windowSafeAreaInsets();
    return presentable->presentedFrame(container->bounds(), safe);
}

void AlertPresentationController::presentationTransitionWillBegin() {
    View* container = containerView();
    // A question asked while the progress indicator shows comes above it, as a system alert does.
    container->layer()->setZPosition(ProgressHUD::kZPosition + 1);
    m_dimming->setFrame(container->bounds());
    m_dimming->setAlpha(0);
    // Index 0 keeps the dimming below the presented view.
    container->insertSubview(m_dimming, 0);
    auto* coordinator = presentedViewController()->transitionCoordinator();
    // Without a coordinator, or when animating alongside is refused, the dimming jumps straight to
    // full opacity.
    if (!coordinator || !coordinator->animateAlongsideTransition([this](auto&) { m_dimming->setAlpha(1); }))
        m_dimming->setAlpha(1);
}

void AlertPresentationController::presentationTransitionDidEnd(bool completed) {
    // A text changed while the alert came in is given its room now.
    if (View* container = containerView(); completed && container) container->setNeedsLayout();
}

void AlertPresentationController::dismissalTransitionWillBegin() {
    auto* coordinator = presentedViewController()->transitionCoordinator();
    if (!coordinator || !coordinator->animateAlongsideTransition([this](auto&) { m_dimming->setAlpha(0); }))
        m_dimming->setAlpha(0);
}

// While the view is being presented the animator owns its frame, so it is not reset here
// mid-slide; the layout requested at the transition's end applies it.
void AlertPresentationController::containerViewWillLayoutSubviews() {
    m_dimming->setFrame(containerView()->bounds());
    if (View* view = presentedView(); view && !presentedViewController()->isBeingPresented())
        view->setFrame(frameOfPresentedViewInContainerView());
}

} // namespace ui
