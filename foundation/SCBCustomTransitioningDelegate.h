#pragma once
// The application's card presentation: a screen with the custom presentation style and one of
// these as its transitioning delegate is shown as a card over a dark blur, sliding up from below
// the screen on a spring and back down when dismissed (SCBCustomPresentationController places
// the card and owns the blur; SCBCustomAnimatedTransitioning moves it).

#include "platform/ui/screens/Transitioning.h"

namespace ui {
class View;
}

// The look of a card screen's view: clear over the blur, corners of radius 10 that clip, and a
// 1-point border in the theme's dark slate (colour type 1) at alpha 0.7.
void SCBApplyCardLook(ui::View& card);

class SCBCustomTransitioningDelegate : public ui::TransitioningDelegate {
public:
    std::shared_ptr<ui::PresentationController>
    presentationControllerForPresentedViewController(const ui::ViewControllerPtr& presented,
                                                     ui::ViewController* presenting,
                                                     ui::ViewController* source) override;
    ui::AnimatedTransitioningPtr
    animationControllerForPresentedController(ui::ViewController* presented, ui::ViewController* presenting,
                                              ui::ViewController* source) override;
    ui::AnimatedTransitioningPtr
    animationControllerForDismissedController(ui::ViewController* dismissed) override;
};
