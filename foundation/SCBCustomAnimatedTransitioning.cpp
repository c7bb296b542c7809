/*
 * Slides a card vertically inside the transition context. When presenting, it adds the new view to
 * the container and raises it from the bottom edge of the outgoing view. When dismissing, it
 * lowers the outgoing card to the home screen's height and then removes it. Both directions run
 * one spring animation and then complete the transition.
 */
#include "foundation/SCBCustomAnimatedTransitioning.h"

#include "foundation/SCBBaseViewController.h"
#include "platform/ui/View.h"
#include "platform/ui/screens/ViewController.h"

// Returns null for null; each step moves one presenter further down the chain.
ui::ViewController* bottomMostPresentingController(ui::ViewController* controller) {
    while (controller && controller->presentingViewController())
        controller = controller->presentingViewController();
    return controller;
}

void SCBCustomAnimatedTransitioning::animateTransition(ui::TransitionContext& context) {
    ui::ViewController* from = context.viewControllerForKey(ui::TransitionKey::From);
    ui::ViewController* to = context.viewControllerForKey(ui::TransitionKey::To);
    ui::View* fromView = context.viewForKey(ui::TransitionKey::From);
    ui::View* toView = context.viewForKey(ui::TransitionKey::To);
    ui::View* container = context.containerView();
    if (isPresentation && container && toView) container->addSubview(toView->shared_from_this());

    ui::ViewController* moving = isPresentation ? to : from;
    ui::View* movingView = isPresentation ? toView : fromView;
    // With no controller or view to move, nothing is animated and the transition is completed at
    // once so that it still ends.
    if (!moving || !movingView) {
        context.completeTransition(true);
        return;
    }
    gfx::Rect final = context.finalFrameForViewController(moving);
    double startY, endY;
    if (isPresentation) {
        // Starting at the from view's height puts the card's top at the screen's lower edge, for
        // example 812 on a screen 812 points high. With no from view the card starts at its place
        // and does not move.
        startY = fromView ? fromView->frame().size.height : final.origin.y;
        endY = final.origin.y;
    } else {
        // The bottom of the presentation chain is the home screen, whose size for the current
        // orientation tells where "below the screen" is.
        ui::ViewController* bottom =
            bottomMostPresentingController(from ? from->presentingViewController() : nullptr);
        auto* base = dynamic_cast<SCBBaseViewController*>(bottom);
        startY = final.origin.y;
        // Falls back to the container's height and then to the card's own position, in which case
        // the card stays still.
        endY = base ? base->frameSizeWithOrientation.height
                    : (container ? container->bounds().size.height : final.origin.y);
    }
    movingView->setFrame({final.origin.x, startY, final.size.width, final.size.height});

    // The strong copies keep both views alive until the animation's completion has run.
    std::shared_ptr<ui::View> keptMoving = movingView->shared_from_this();
    std::shared_ptr<ui::View> keptFrom = fromView ? fromView->shared_from_this() : nullptr;
    const bool presenting = isPresentation;
    ui::TransitionContext* ctx = &context;
    ui::View::animateWithSpring(
        transitionDuration(&context), 0, kSpringDamping, kSpringVelocity,
        ui::AnimationOptions::AllowUserInteraction,
        [keptMoving, final, endY] {
            keptMoving->setFrame({final.origin.x, endY, final.size.width, final.size.height});
        },
        [ctx, presenting, keptFrom](bool) {
            // The from view is removed only after dismissal so the sinking card stays visible
            // throughout.
            if (!presenting && keptFrom) keptFrom->removeFromSuperview();
            ctx->completeTransition(true);
        });
}
