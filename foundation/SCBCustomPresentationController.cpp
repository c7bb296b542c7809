/*
 * Shows a card centred over a dark blur. The blur is inserted behind the card, faded in with the
 * presentation and out with the dismissal, and resized to the container on each layout. The card
 * has a fixed size on a tablet. On a phone it takes the container's size less the margins and the
 * home screen's safe-area insets. A tap on the blur dismisses the card only on a tablet.
 */
#include "foundation/SCBCustomPresentationController.h"

#include "foundation/SCBCustomAnimatedTransitioning.h"
#include "platform/core/SystemInfo.h"
#include "platform/ui/GestureRecognizers.h"
#include "platform/ui/controls/BlurEffectView.h"
#include "platform/ui/screens/TransitionCoordinator.h"

SCBCustomPresentationController::SCBCustomPresentationController(const ui::ViewControllerPtr& presented,
                                                                 ui::ViewController* presenting)
    : ui::PresentationController(presented, presenting) {
    visualEffectView = std::make_shared<ui::BlurEffectView>(ui::BlurEffectStyle::Dark, gfx::Rect{});
    // The blur's container may outlive this controller: the tap reaches it only while it lives.
    m_alive = std::make_shared<SCBCustomPresentationController*>(this);
    std::weak_ptr<SCBCustomPresentationController*> alive = m_alive;
    auto tap = std::make_shared<ui::TapGestureRecognizer>([alive](ui::GestureRecognizer& recognizer) {
        if (auto self = alive.lock()) (*self)->visualEffectViewTapped(recognizer);
    });
    visualEffectView->addGestureRecognizer(tap);
}

void SCBCustomPresentationController::visualEffectViewTapped(ui::GestureRecognizer& recognizer) {
    // Only an ended tap counts; began, changed or cancelled states are ignored.
    if (recognizer.state() != ui::GestureRecognizerState::Ended) return;
    if (core::SystemInfo::shared().idiom() != core::Idiom::Pad) return;
    if (ui::ViewController* presenting = presentingViewController())
        presenting->dismissViewControllerAnimated(true);
}

gfx::Size SCBCustomPresentationController::sizeForChildContentContainer(ui::ViewController*,
                                                                        gfx::Size parentSize) {
    if (core::SystemInfo::shared().idiom() == core::Idiom::Pad) return kTabletCardSize;
    // The insets are reset first, so a system older than 11 or a chain without a presenter gets no
    // stale insets from an earlier call.
    topInset = 0;
    bottomInset = 0;
    if (core::SystemInfo::shared().systemVersionAtLeast(11)) {
        if (ui::ViewController* bottom = bottomMostPresentingController(presentingViewController())) {
            gfx::EdgeInsets insets = bottom->safeAreaInsets();
            topInset = insets.top;
            bottomInset = insets.bottom;
        }
    }
    // For example, an 812-point parent with insets of 44 and 34 loses 78 points of height on top
    // of the two margins.
    return {parentSize.width - 2 * kPhoneMargin,
            parentSize.height - 2 * kPhoneMargin - topInset - bottomInset};
}

gfx::Rect SCBCustomPresentationController::frameOfPresentedViewInContainerView() {
    ui::View* container = containerView();
    if (!container) return {};
    gfx::Size parent = container->bounds().size;
    gfx::Size size = sizeForChildContentContainer(presentedViewController(), parent);
    // Centres the card: a card 355 wide in a container 375 wide starts at x = 10.
    return {(parent.width - size.width) / 2, (parent.height - size.height) / 2, size.width, size.height};
}

void SCBCustomPresentationController::fadeBlurTo(double alpha) {
    auto blur = visualEffectView;
    ui::ViewController* presented = presentedViewController();
    ui::TransitionCoordinator* coordinator = presented ? presented->transitionCoordinator() : nullptr;
    // Fades along with the transition when the coordinator accepts the animation; otherwise the
    // alpha is set at once.
    if (!coordinator || !coordinator->animateAlongsideTransition(
                            [blur, alpha](ui::TransitionCoordinator&) { blur->setAlpha(alpha); }))
        blur->setAlpha(alpha);
}

void SCBCustomPresentationController::presentationTransitionWillBegin() {
    ui::View* container = containerView();
    if (!container) return;
    visualEffectView->setFrame(container->bounds());
    visualEffectView->setAlpha(0);
    // Index 0 puts the blur behind the card, and it starts transparent so that the fade can be
    // seen.
    container->insertSubview(visualEffectView, 0);
    fadeBlurTo(1);
}

void SCBCustomPresentationController::dismissalTransitionWillBegin() {
    fadeBlurTo(0);
}

void SCBCustomPresentationController::containerViewWillLayoutSubviews() {
    ui::View* container = containerView();
    if (!container) return;
    visualEffectView->setFrame(container->bounds());
    if (ui::View* presented = presentedView()) presented->setFrame(frameOfPresentedViewInContainerView());
}
