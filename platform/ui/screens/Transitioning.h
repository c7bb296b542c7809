#pragma once
// The protocols of a custom presentation. A presented controller with the custom presentation
// style may name a TransitioningDelegate, which hands out the PresentationController that owns the
// presentation's chrome and placement, and the AnimatedTransitioning objects that move the views
// when the controller comes and goes. Whatever the delegate does not provide, the platform's own
// choice stands in for.

#include "platform/ui/screens/TransitionContext.h"

#include <memory>

namespace ui {

class AnimatedTransitioning {
public:
    virtual ~AnimatedTransitioning() = default;
    virtual double transitionDuration(TransitionContext* context) = 0;
    // Must end with context.completeTransition(...), at once or when its animation stops.
    virtual void animateTransition(TransitionContext& context) = 0;
    virtual void animationEnded(bool /*transitionCompleted*/) {}
};
using AnimatedTransitioningPtr = std::shared_ptr<AnimatedTransitioning>;

class TransitioningDelegate {
public:
    virtual ~TransitioningDelegate() = default;
    virtual std::shared_ptr<PresentationController> presentationControllerForPresentedViewController(
        const ViewControllerPtr& /*presented*/, ViewController* /*presenting*/, ViewController* /*source*/) {
        return nullptr;
    }
    virtual AnimatedTransitioningPtr animationControllerForPresentedController(ViewController* /*presented*/,
                                                                               ViewController* /*presenting*/,
                                                                               ViewController* /*source*/) {
        return nullptr;
    }
    virtual AnimatedTransitioningPtr
    animationControllerForDismissedController(ViewController* /*dismissed*/) {
        return nullptr;
    }
};
using TransitioningDelegatePtr = std::shared_ptr<TransitioningDelegate>;

} // namespace ui
