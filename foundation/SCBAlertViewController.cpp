/*
 * Builds the alert's views in viewDidLoad, lays them out once in updateViewConstraints and pops
 * the card in on viewDidAppear. Every way out runs through
 * dismissViewControllerWithCompletionBlock, and the m_dismissing flag lets that run only once. The
 * card view must exist before makeCardButton runs, because each button is added to it. The
 * delegate hears of an option only from the dismissal's completion, after the alert has gone.
 */
#include "foundation/SCBAlertViewController.h"

#include "foundation/SCBConstants.h"
#include "foundation/SCBUIManager.h"
#include "platform/ui/View.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/layout/LayoutHelpers.h"

SCBAlertViewController::SCBAlertViewController(std::string messageText, std::string firstOptionText,
                                               std::string secondOptionText)
    : m_messageText(std::move(messageText))
    , m_firstOptionText(std::move(firstOptionText))
    , m_secondOptionText(std::move(secondOptionText)) {
    // The alert is presented over the current context, so the screen behind stays visible under
    // the dimmed background instead of being replaced.
    modalPresentationStyle = ui::ModalPresentationStyle::OverCurrentContext;
}

// Gives every card button the same look, adds it to the card and returns it. The caller attaches
// the button's action and constraints.
std::shared_ptr<ui::Button> SCBAlertViewController::makeCardButton(const std::string& title) {
    auto button = ui::Button::create();
    button->setTitle(title);
    if (auto font = SCBUIManager::fontWithSize(18)) button->titleLabel()->setFont(font);
    button->setTitleColor(SCBUIManager::colorWithType(SCBColorType::White));
    button->setBackgroundColor(SCBUIManager::colorWithType(SCBColorType::DarkSlate).withAlpha(0.8));
    button->layer()->setCornerRadius(5);
    button->setClipsToBounds(true);
    // Labels keep clear of the button's edges, and a title that needs more lines than the button
    // holds is set a little smaller rather than cut.
    button->setContentEdgeInsets({4, 8, 4, 8});
    button->titleLabel()->setNumberOfLines(3);
    button->titleLabel()->setAdjustsFontSizeToFitWidth(true);
    button->titleLabel()->setMinimumScaleFactor(0.75);
    button->titleLabel()->setTextAlignment(txt::TextAlignment::Center);
    m_buttonsContainerView->addSubview(button);
    return button;
}

void SCBAlertViewController::viewDidLoad() {
    ui::ViewController::viewDidLoad();
    // The button targets hold the controller through this shared pointer. shared_from_this
    // requires the controller to already be owned by a shared_ptr when its view loads.
    auto self = std::static_pointer_cast<SCBAlertViewController>(shared_from_this());
    view()->setBackgroundColor(gfx::Color::clear());

    // A full-screen button sits behind the card. A tap beside the card reaches it and cancels,
    // while taps on the card hit the card's own views.
    m_backgroundButton = ui::Button::create();
    m_backgroundButton->addTarget(self, &SCBAlertViewController::tappedDismissButton,
                                  ui::ControlEvents::TouchUpInside);
    view()->addSubview(m_backgroundButton);

    m_buttonsContainerView = ui::View::create();
    m_buttonsContainerView->setBackgroundColor(SCBUIManager::colorWithType(SCBColorType::OffWhite));
    m_buttonsContainerView->layer()->setCornerRadius(5);
    m_buttonsContainerView->setClipsToBounds(true);
    // The card stays invisible until viewDidAppear fades it in, so it is never seen before its pop
    // animation starts.
    m_buttonsContainerView->setAlpha(0);
    view()->addSubview(m_buttonsContainerView);

    m_messageLabel = std::make_shared<ui::Label>();
    if (auto font = SCBUIManager::fontWithSize(20)) m_messageLabel->setFont(font);
    m_messageLabel->setTextColor(SCBUIManager::colorWithType(SCBColorType::DarkSlate));
    m_messageLabel->setTextAlignment(txt::TextAlignment::Center);
    // The message stays on one line, and its font may shrink to a tenth of its size to fit the
    // card's width.
    m_messageLabel->setNumberOfLines(1);
    m_messageLabel->setAdjustsFontSizeToFitWidth(true);
    m_messageLabel->setMinimumScaleFactor(kMinimumScaleFactor);
    m_messageLabel->setText(m_messageText);
    m_buttonsContainerView->addSubview(m_messageLabel);

    m_firstOptionButton = makeCardButton(m_firstOptionText);
    m_secondOptionButton = makeCardButton(m_secondOptionText);
    // Both options share one action, and tappedOptionButton tells them apart by the button's
    // identity.
    for (const auto& option : {m_firstOptionButton, m_secondOptionButton})
        option->addTarget(self, &SCBAlertViewController::tappedOptionButton,
                          ui::ControlEvents::TouchUpInside);
    m_cancelButton = makeCardButton(SCBConstants::getLocalizedString("CANCEL"));
    m_cancelButton->addTarget(self, &SCBAlertViewController::tappedDismissButton,
                              ui::ControlEvents::TouchUpInside);
    // The title wraps within the button, not within the label's intrinsic width.
    for (const auto& button : {m_firstOptionButton, m_secondOptionButton, m_cancelButton})
        button->titleLabel()->setLineBreakMode(txt::LineBreakMode::WordWrapping);
    // The constraints are added later, in updateViewConstraints, once all the views exist.
    view()->setNeedsUpdateConstraints();
}

void SCBAlertViewController::updateViewConstraints() {
    ui::ViewController::updateViewConstraints();
    // Constraints are built only on the first pass; every later pass would add duplicate,
    // conflicting ones.
    if (m_didSetupConstraints) return;
    ui::pinEdgesToSuperview(*m_backgroundButton);

    auto& card = *m_buttonsContainerView;
    card.setTranslatesAutoresizingMaskIntoConstraints(false);
    // A fixed 300 by 215 card sits in the middle of the screen, whatever the screen's size.
    std::vector<ui::LayoutConstraintPtr> constraints{
        card.widthAnchor().constraintEqualTo(kCardSize.width),
        card.heightAnchor().constraintEqualTo(kCardSize.height),
        card.centerXAnchor().constraintEqualTo(view()->centerXAnchor()),
        card.centerYAnchor().constraintEqualTo(view()->centerYAnchor()),
    };
    auto& message = *m_messageLabel;
    message.setTranslatesAutoresizingMaskIntoConstraints(false);
    constraints.insert(constraints.end(),
                       {
                           message.leftAnchor().constraintEqualTo(card.leftAnchor(), 10),
                           message.topAnchor().constraintEqualTo(card.topAnchor(), 10),
                           message.rightAnchor().constraintEqualTo(card.rightAnchor(), -10),
                           message.heightAnchor().constraintEqualTo(50),
                       });
    // Across the card the row adds up exactly: 10 + 135 + 10 + 135 + 10 = 300. The gap between the
    // options is 10 only because the card is 300 wide.
    for (const auto& option : {m_firstOptionButton, m_secondOptionButton}) {
        option->setTranslatesAutoresizingMaskIntoConstraints(false);
        constraints.push_back(option->widthAnchor().constraintEqualTo(135));
        constraints.push_back(option->heightAnchor().constraintEqualTo(80));
        constraints.push_back(option->topAnchor().constraintEqualTo(message.bottomAnchor(), 10));
    }
    constraints.push_back(m_firstOptionButton->leftAnchor().constraintEqualTo(card.leftAnchor(), 10));
    constraints.push_back(m_secondOptionButton->rightAnchor().constraintEqualTo(card.rightAnchor(), -10));
    auto& cancel = *m_cancelButton;
    cancel.setTranslatesAutoresizingMaskIntoConstraints(false);
    // Down the card: 10 + 50 for the message + 10 + 80 for the options + 10 + 45 for CANCEL = 205,
    // leaving 10 below CANCEL on the 215-high card. CANCEL is tied to the first option only, but
    // both options share the same top and height.
    constraints.insert(constraints.end(),
                       {
                           cancel.leftAnchor().constraintEqualTo(card.leftAnchor(), 10),
                           cancel.rightAnchor().constraintEqualTo(card.rightAnchor(), -10),
                           cancel.topAnchor().constraintEqualTo(m_firstOptionButton->bottomAnchor(), 10),
                           cancel.heightAnchor().constraintEqualTo(45),
                       });
    // All constraints go live together, after every view has turned off autoresizing-mask
    // translation.
    ui::LayoutConstraint::activate(constraints);
    m_didSetupConstraints = true;
}

void SCBAlertViewController::viewDidAppear(bool animated) {
    ui::ViewController::viewDidAppear(animated);
    auto card = m_buttonsContainerView;
    auto root = view();
    // The card starts 10% larger and transparent. Over 0.15 seconds the animation brings it to
    // normal size and full opacity, and turns the backdrop half-transparent black.
    card->setTransform(gfx::AffineTransform::scale(kPopScale, kPopScale));
    ui::View::animate(kEntryDuration, [card, root] {
        root->setBackgroundColor(SCBUIManager::colorWithType(SCBColorType::Black).withAlpha(0.5));
        card->setTransform(gfx::AffineTransform::identity());
        card->setAlpha(1);
    });
}

void SCBAlertViewController::dismissViewControllerWithCompletionBlock(std::function<void()> completion) {
    // The first tap decides; later taps during the exit do nothing.
    if (m_dismissing) return;
    m_dismissing = true;
    auto card = m_buttonsContainerView;
    auto root = view();
    // The alert keeps itself alive until it has left: the presenter lets go of it on dismissal.
    auto self = shared_from_this();
    // The exit mirrors the entry. Over 0.2 seconds the backdrop clears, and the card grows back to
    // 1.1 and fades out.
    ui::View::animate(
        kExitDuration,
        [card, root] {
            root->setBackgroundColor(SCBUIManager::colorWithType(SCBColorType::Black).withAlpha(0));
            card->setTransform(gfx::AffineTransform::scale(kPopScale, kPopScale));
            card->setAlpha(0);
        },
        [self, completion](bool) {
            // The exit animation has already played, so the platform's dismissal runs without an
            // animation of its own. completion runs only after the controller has been dismissed.
            self->dismissViewControllerAnimated(false, [self, completion] {
                if (completion) completion();
            });
        });
}

void SCBAlertViewController::tappedOptionButton(ui::Button& button) {
    // The index is 0 for the first option, 1 for the second and -1 for any other button. A -1
    // still dismisses the alert but tells no one.
    int index = &button == m_firstOptionButton.get() ? 0 : &button == m_secondOptionButton.get() ? 1 : -1;
    auto self = std::static_pointer_cast<SCBAlertViewController>(shared_from_this());
    dismissViewControllerWithCompletionBlock([self, index] {
        if (index < 0) return;
        // A delegate that no longer exists is skipped silently, and the alert still leaves the
        // screen.
        if (auto receiver = self->m_delegate.lock())
            receiver->alertViewControllerDidSelectOptionAtIndex(*self, index);
    });
}

void SCBAlertViewController::tappedDismissButton() {
    // Cancelling passes an empty completion, so the delegate is never told.
    dismissViewControllerWithCompletionBlock([] {});
}

bool SCBAlertViewController::chooseActionForKey(ui::Key key) {
    // Before the view loads there is no CANCEL button, and during the exit keys are refused. In
    // both cases the key is reported as not handled.
    if (m_dismissing || !m_cancelButton) return false;
    // The card's buttons in order: the two options, then CANCEL; none is drawn as the default.
    const auto index = ui::dialogButtonForKey(key, 3, 2, std::nullopt, false);
    if (!index) return false;
    // Index 2 is CANCEL. Indices 0 and 1 take the same path as a tap, so a choice made by key also
    // waits for the exit animation before the delegate hears of it.
    if (*index == 2)
        tappedDismissButton();
    else
        tappedOptionButton(*index == 0 ? *m_firstOptionButton : *m_secondOptionButton);
    return true;
}
