/*
 * Two animators, each handling both directions by asking the context whether it presents. On the
 * way in, the presented view is added to the container and animated to its final frame. On the way
 * out, the from view is animated and then removed when its animation ends. Each animator calls
 * completeTransition(true) from its animation's completion, and makeStandardAnimator picks
 * cross-dissolve for that style and cover vertical for any other.
 */
#include "platform/ui/screens/StandardTransitions.h"

#include "platform/ui/View.h"

namespace ui {

namespace {

class CoverVertical final : public AnimatedTransitioning {
public:
    double transitionDuration(TransitionContext*) override { return kCoverVerticalDuration; }

    void animateTransition(TransitionContext& context) override {
        View* container = context.containerView();
        // Bottom edge of the container: offsetting a frame by below minus its minY puts its top
        // edge there. For example, with maxY 800, a final frame at y 100 starts at y 800 and
        // slides up to 100.
        double below = container->bounds().maxY();
        if (context.isPresenting()) {
            ViewController* to = context.viewControllerForKey(TransitionKey::To);
            View* view = context.viewForKey(TransitionKey::To);
            gfx::Rect final = context.finalFrameForViewController(to);
            container->addSubview(view->shared_from_this());
            view->setFrame(final.offsetBy(0, below - final.minY()));
            View::animate(
                kCoverVerticalDuration, 0, AnimationOptions::CurveEaseOut, [&] { view->setFrame(final); },
                [&context](bool) { context.completeTransition(true); });
        } else {
            View* view = context.viewForKey(TransitionKey::From);
            gfx::Rect start = view->frame();
            View::animate(
                kCoverVerticalDuration, 0, AnimationOptions::CurveEaseIn,
                [&] { view->setFrame(start.offsetBy(0, below - start.minY())); },
                [&context, keep = view->shared_from_this()](bool) {
                    keep->removeFromSuperview();
                    context.completeTransition(true);
                });
        }
    }
};

class CrossDissolve final : public AnimatedTransitioning {
public:
    double transitionDuration(TransitionContext*) override { return kCrossDissolveDuration; }

    void animateTransition(TransitionContext& context) override {
        if (context.isPresenting()) {
            ViewController* to = context.viewControllerForKey(TransitionKey::To);
            View* view = context.viewForKey(TransitionKey::To);
            context.containerView()->addSubview(view->shared_from_this());
            view->setFrame(context.finalFrameForViewController(to));
            // The fade goes back to the view's own alpha, not to 1.
            double alpha = view->alpha();
            view->setAlpha(0);
            View::animate(
                kCrossDissolveDuration, [&] { view->setAlpha(alpha); },
                [&context](bool) { context.completeTransition(true); });
        } else {
            View* view = context.viewForKey(TransitionKey::From);
            double alpha = view->alpha();
            View::animate(
                kCrossDissolveDuration, [&] { view->setAlpha(0); },
                [&context, keep = view->shared_from_this(), alpha](bool) {
                    keep->removeFromSuperview();
                    // Removed and then given its alpha back, so presenting it again fades in to
                    // its own level rather than staying at 0.
                    keep->setAlpha(alpha);
                    context.completeTransition(true);
                });
        }
    }
};

} // namespace

AnimatedTransitioningPtr makeStandardAnimator(ModalTransitionStyle style) {
    if (style == ModalTransitionStyle::CrossDissolve) return std::make_shared<CrossDissolve>();
    return std::make_shared<CoverVertical>();
}

} // namespace ui
