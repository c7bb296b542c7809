#pragma once
// How alerts, action sheets and the picker sheet come and go: over a backdrop dimmed to 20 %
// black that fades in along, an alert fades in while shrinking from 1.2 times its size and fades
// out; a sheet slides up from the bottom edge and back down; a tablet popover fades. A tap on the
// backdrop goes to the presented screen. They lie above the progress indicator.

#include "platform/ui/screens/PresentationController.h"
#include "platform/ui/screens/Transitioning.h"

namespace ui {

// What a screen presented this way tells its presentation.
class AlertPresentable {
public:
    enum class Motion { ScaleAndFade, Fade, SlideUp };
    virtual ~AlertPresentable() = default;
    // Its frame in a container of these bounds with these safe-area insets.
    virtual gfx::Rect presentedFrame(const gfx::Rect& container, const gfx::EdgeInsets& safeArea) = 0;
    virtual Motion presentationMotion() const = 0;
    virtual void backdropTapped() {}
};

// Where a popover of `size` goes beside `anchor` (both in the container's coordinates): centred
// under it when it fits above the bottom safe area, else above it, kept `margin` inside the
// container and below the top safe area.
gfx::Rect popoverFrame(const gfx::Rect& anchor, gfx::Size size, const gfx::Rect& container,
                       const gfx::EdgeInsets& safeArea, double margin = 8);

class AlertTransitioningDelegate final : public TransitioningDelegate {
public:
    PresentationControllerPtr presentationControllerForPresentedViewController(
        const ViewControllerPtr& presented, ViewController* presenting, ViewController* source) override;
    AnimatedTransitioningPtr animationControllerForPresentedController(ViewController* presented,
                                                                       ViewController* presenting,
                                                                       ViewController* source) override;
    AnimatedTransitioningPtr animationControllerForDismissedController(ViewController* dismissed) override;
};

class AlertPresentationController final : public PresentationController {
public:
    AlertPresentationController(const ViewControllerPtr& presented, ViewController* presenting);

    static constexpr double kDimmingAlpha = 0.2;

    View* dimmingView() const { return m_dimming.get(); }
    gfx::Rect frameOfPresentedViewInContainerView() override;
    void presentationTransitionWillBegin() override;
    void presentationTransitionDidEnd(bool completed) override;
    void dismissalTransitionWillBegin() override;
    void containerViewWillLayoutSubviews() override;

private:
    ViewPtr m_dimming;
};

} // namespace ui
