#include "foundation/SCBCustomTransitioningDelegate.h"

#include "foundation/SCBCustomAnimatedTransitioning.h"
#include "foundation/SCBCustomPresentationController.h"

std::shared_ptr<ui::PresentationController>
SCBCustomTransitioningDelegate::presentationControllerForPresentedViewController(
    const ui::ViewControllerPtr& presented, ui::ViewController* presenting, ui::ViewController*) {
    return std::make_shared<SCBCustomPresentationController>(presented, presenting);
}

ui::AnimatedTransitioningPtr SCBCustomTransitioningDelegate::animationControllerForPresentedController(
    ui::ViewController*, ui::ViewController*, ui::ViewController*) {
    return std::make_shared<SCBCustomAnimatedTransitioning>(true);
}

ui::AnimatedTransitioningPtr
SCBCustomTransitioningDelegate::animationControllerForDismissedController(ui::ViewController*) {
    return std::make_shared<SCBCustomAnimatedTransitioning>(false);
}
