#pragma once
// The application's own two-option alert: a message above two large option buttons and CANCEL on
// a small off-white card that pops in over the dimmed screen. The owner sets the delegate and
// presents it without the platform's animation (it animates itself). The chosen option reaches
// the delegate after the alert has left the screen; cancelling (CANCEL, or a tap beside the
// card) tells nobody.

#include "platform/ui/screens/ViewController.h"

#include <functional>
#include <memory>
#include <string>

namespace ui {
class Button;
class Label;
} // namespace ui

class SCBAlertViewController;

class SCBAlertViewControllerDelegate {
public:
    virtual ~SCBAlertViewControllerDelegate() = default;
    // index 0 for the first option, 1 for the second.
    virtual void alertViewControllerDidSelectOptionAtIndex(SCBAlertViewController& alert, int index) = 0;
};

class SCBAlertViewController : public ui::ViewController {
public:
    // The texts are shown as they are (the caller localises them).
    SCBAlertViewController(std::string messageText, std::string firstOptionText,
                           std::string secondOptionText);

    std::weak_ptr<SCBAlertViewControllerDelegate> delegate;
    std::string messageText;
    std::string firstOptionText;
    std::string secondOptionText;
    std::shared_ptr<ui::Button> backgroundButton;
    std::shared_ptr<ui::View> buttonsContainerView;
    std::shared_ptr<ui::Label> messageLabel;
    std::shared_ptr<ui::Button> firstOptionButton;
    std::shared_ptr<ui::Button> secondOptionButton;
    std::shared_ptr<ui::Button> cancelButton;
    bool didSetupConstraints = false;

    static constexpr gfx::Size kCardSize{300, 215};
    static constexpr double kEntryDuration = 0.15;
    static constexpr double kExitDuration = 0.2;
    static constexpr double kPopScale = 1.1;
    // How far the message's font may shrink to keep it on one line.
    static constexpr double kMinimumScaleFactor = 0.1;

    // Plays the exit animation, then dismisses the alert without animation and calls `completion`.
    void dismissViewControllerWithCompletionBlock(std::function<void()> completion);
    void tappedOptionButton(ui::Button& button);
    void tappedDismissButton();

    void viewDidLoad() override;
    void updateViewConstraints() override;
    void viewDidAppear(bool animated) override;

private:
    std::shared_ptr<ui::Button> makeCardButton(const std::string& title);
    bool m_dismissing = false;
};
