#pragma once
// Places a presented card and owns the dark blur behind it. On a tablet the card is 450 x 650
// points and a tap on the blur dismisses it; on a phone it fills the screen less 15 points on
// each side and the safe-area insets, and the blur takes no action. The card stays centred
// in the container, also when the window changes size.

#include "platform/ui/screens/PresentationController.h"

#include <memory>

namespace ui {
class BlurEffectView;
class GestureRecognizer;
} // namespace ui

class SCBCustomPresentationController : public ui::PresentationController {
public:
    SCBCustomPresentationController(const ui::ViewControllerPtr& presented, ui::ViewController* presenting);

    std::shared_ptr<ui::BlurEffectView> visualEffectView;
    // The safe-area insets the card keeps clear of on a phone.
    double topInset = 0;
    double bottomInset = 0;

    static constexpr gfx::Size kTabletCardSize{450, 650};
    static constexpr double kPhoneMargin = 15;

    void visualEffectViewTapped(ui::GestureRecognizer& recognizer);

    gfx::Size sizeForChildContentContainer(ui::ViewController* child, gfx::Size parentSize) override;
    gfx::Rect frameOfPresentedViewInContainerView() override;
    void presentationTransitionWillBegin() override;
    void dismissalTransitionWillBegin() override;
    void containerViewWillLayoutSubviews() override;
    bool shouldPresentInFullscreen() const override { return true; }
    ui::ModalPresentationStyle adaptivePresentationStyle() const override {
        return ui::ModalPresentationStyle::FullScreen;
    }

private:
    // Fades the blur to `alpha` along with the running transition, or at once without one.
    void fadeBlurTo(double alpha);

    // Expires with this controller, so a tap on a blur that outlives it does nothing.
    std::shared_ptr<SCBCustomPresentationController*> m_alive;
};
