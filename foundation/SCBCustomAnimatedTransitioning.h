#pragma once
// Moves a card in or out: presenting, it rises from just below the screen to its place; dismissing,
// it sinks from its place to the bottom of the home screen's size. Half a second on a spring that
// settles without overshoot.

#include "platform/ui/screens/Transitioning.h"

class SCBCustomAnimatedTransitioning : public ui::AnimatedTransitioning {
public:
    explicit SCBCustomAnimatedTransitioning(bool isPresentation)
        : isPresentation(isPresentation) {}

    bool isPresentation;

    static constexpr double kDuration = 0.5;
    static constexpr double kSpringDamping = 300;
    static constexpr double kSpringVelocity = 5;

    double transitionDuration(ui::TransitionContext*) override { return kDuration; }
    void animateTransition(ui::TransitionContext& context) override;
};

namespace ui {
class ViewController;
}
// The controller at the bottom of the presentation chain: follows presentingViewController from
// `controller` until there is none (`controller` itself when it is presented by nothing).
ui::ViewController* bottomMostPresentingController(ui::ViewController* controller);
