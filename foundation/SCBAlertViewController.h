#pragma once
// The application's own two-option alert: a message above two large option buttons and CANCEL on
// a small off-white card that pops in over the dimmed screen. The owner sets the delegate and
// presents it without the platform's animation (it animates itself). The chosen option reaches
// the delegate after the alert has left the screen; cancelling (CANCEL, a tap beside the card, or
// Escape) tells nobody. While it is up it takes every key: the screen behind it sees none.

#include "platform/ui/alerts/ModalDialog.h"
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

class SCBAlertViewController : public ui::ViewController, public ui::ModalDialog {
public:
    // The texts are shown as they are (the caller localises them).
    SCBAlertViewController(std::string messageText, std::string firstOptionText,
                           std::string secondOptionText);

    const std::weak_ptr<SCBAlertViewControllerDelegate>& delegate() const { return m_delegate; }
    void setDelegate(std::weak_ptr<SCBAlertViewControllerDelegate> delegate) {
        m_delegate = std::move(delegate);
    }
    const std::string& messageText() const { return m_messageText; }
    const std::string& firstOptionText() const { return m_firstOptionText; }
    const std::string& secondOptionText() const { return m_secondOptionText; }

    // The views, made when the view loads (null before).
    const std::shared_ptr<ui::Button>& backgroundButton() const { return m_backgroundButton; }
    const std::shared_ptr<ui::View>& buttonsContainerView() const { return m_buttonsContainerView; }
    const std::shared_ptr<ui::Label>& messageLabel() const { return m_messageLabel; }
    const std::shared_ptr<ui::Button>& firstOptionButton() const { return m_firstOptionButton; }
    const std::shared_ptr<ui::Button>& secondOptionButton() const { return m_secondOptionButton; }
    const std::shared_ptr<ui::Button>& cancelButton() const { return m_cancelButton; }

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
    // Escape cancels; Return answers none: no button of the card is drawn as the default.
    bool chooseActionForKey(ui::Key key) override;

    void viewDidLoad() override;
    void updateViewConstraints() override;
    void viewDidAppear(bool animated) override;

private:
    std::shared_ptr<ui::Button> makeCardButton(const std::string& title);

    std::weak_ptr<SCBAlertViewControllerDelegate> m_delegate;
    std::string m_messageText;
    std::string m_firstOptionText;
    std::string m_secondOptionText;
    std::shared_ptr<ui::Button> m_backgroundButton;
    std::shared_ptr<ui::View> m_buttonsContainerView;
    std::shared_ptr<ui::Label> m_messageLabel;
    std::shared_ptr<ui::Button> m_firstOptionButton;
    std::shared_ptr<ui::Button> m_secondOptionButton;
    std::shared_ptr<ui::Button> m_cancelButton;
    bool m_didSetupConstraints = false;
    bool m_dismissing = false;
};
