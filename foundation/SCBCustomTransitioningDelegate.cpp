/*
 * Supplies the card presentation's parts to the platform: a new presentation controller for each
 * presentation, and an animator told whether it presents (true) or dismisses (false). It also
 * styles a view as a card.
 */
#include "foundation/SCBCustomTransitioningDelegate.h"

#include "foundation/SCBCustomAnimatedTransitioning.h"
#include "foundation/SCBCustomPresentationController.h"
#include "foundation/SCBUIManager.h"
#include "platform/gfx/Color.h"
#include "platform/ui/View.h"

std::shared_ptr<ui::PresentationController>
SCBCustomTransitioningDelegate::presentationControllerForPresentedViewController(
    const ui::ViewControllerPtr& presented, ui::ViewController* presenting, ui::ViewController*) {
    // The source screen is ignored, and each presentation gets its own controller and so its own
    // blur.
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

void SCBApplyCardLook(ui::View& card) {
    // The background is clear so the blur behind shows through, and clipping makes the rounded
    // corners cut the content as well as the background.
    card.setBackgroundColor(gfx::Color::clear());
    card.layer()->setCornerRadius(10);
    card.layer()->setBorderWidth(1);
    card.layer()->setBorderColor(SCBUIManager::colorWithType(SCBColorType::DarkSlate).withAlpha(0.7));
    card.setClipsToBounds(true);
}
