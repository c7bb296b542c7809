#include "foundation/SCBAlertViewController.h"

#include "foundation/SCBConstants.h"
#include "foundation/SCBUIManager.h"
#include "platform/ui/View.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/layout/LayoutHelpers.h"

namespace {

gfx::Color theme(int type) {
    return *SCBUIManager::colorWithType(type);
}

} // namespace

SCBAlertViewController::SCBAlertViewController(std::string messageText, std::string firstOptionText,
                                               std::string secondOptionText)
    : messageText(std::move(messageText))
    , firstOptionText(std::move(firstOptionText))
    , secondOptionText(std::move(secondOptionText)) {
    modalPresentationStyle = ui::ModalPresentationStyle::OverCurrentContext;
}

std::shared_ptr<ui::Button> SCBAlertViewController::makeCardButton(const std::string& title) {
    auto button = ui::Button::create();
    button->setTitle(title);
    if (auto font = SCBUIManager::fontWithSize(18)) button->titleLabel()->setFont(font);
    button->setTitleColor(theme(SCBColorTypeWhite));
    button->setBackgroundColor(theme(SCBColorTypeDarkSlate).withAlpha(0.8));
    button->layer()->setCornerRadius(5);
    button->setClipsToBounds(true);
    button->titleLabel()->setNumberOfLines(3);
    button->titleLabel()->setTextAlignment(txt::TextAlignment::Center);
    buttonsContainerView->addSubview(button);
    return button;
}

void SCBAlertViewController::viewDidLoad() {
    ui::ViewController::viewDidLoad();
    auto self = std::static_pointer_cast<SCBAlertViewController>(shared_from_this());
    view()->setBackgroundColor(gfx::Color::clear());

    backgroundButton = ui::Button::create();
    backgroundButton->addTarget(self, &SCBAlertViewController::tappedDismissButton,
                                ui::ControlEvents::TouchUpInside);
    view()->addSubview(backgroundButton);

    buttonsContainerView = ui::View::create();
    buttonsContainerView->setBackgroundColor(theme(SCBColorTypeOffWhite));
    buttonsContainerView->layer()->setCornerRadius(5);
    buttonsContainerView->setClipsToBounds(true);
    buttonsContainerView->setAlpha(0);
    view()->addSubview(buttonsContainerView);

    messageLabel = std::make_shared<ui::Label>();
    if (auto font = SCBUIManager::fontWithSize(20)) messageLabel->setFont(font);
    messageLabel->setTextColor(theme(SCBColorTypeDarkSlate));
    messageLabel->setTextAlignment(txt::TextAlignment::Center);
    messageLabel->setNumberOfLines(1);
    messageLabel->setAdjustsFontSizeToFitWidth(true);
    messageLabel->setMinimumScaleFactor(kMinimumScaleFactor);
    messageLabel->setText(messageText);
    buttonsContainerView->addSubview(messageLabel);

    firstOptionButton = makeCardButton(firstOptionText);
    secondOptionButton = makeCardButton(secondOptionText);
    for (const auto& option : {firstOptionButton, secondOptionButton})
        option->addTarget(self, &SCBAlertViewController::tappedOptionButton,
                          ui::ControlEvents::TouchUpInside);
    cancelButton = makeCardButton(SCBConstants::getLocalizedString("CANCEL"));
    cancelButton->addTarget(self, &SCBAlertViewController::tappedDismissButton,
                            ui::ControlEvents::TouchUpInside);
    // The title wraps within the button, not within the label's intrinsic width.
    for (const auto& button : {firstOptionButton, secondOptionButton, cancelButton})
        button->titleLabel()->setLineBreakMode(txt::LineBreakMode::WordWrapping);
    view()->setNeedsUpdateConstraints();
}

void SCBAlertViewController::updateViewConstraints() {
    ui::ViewController::updateViewConstraints();
    if (didSetupConstraints) return;
    ui::pinEdgesToSuperview(*backgroundButton);

    auto& card = *buttonsContainerView;
    card.setTranslatesAutoresizingMaskIntoConstraints(false);
    std::vector<ui::LayoutConstraintPtr> constraints{
        card.widthAnchor().constraintEqualTo(kCardSize.width),
        card.heightAnchor().constraintEqualTo(kCardSize.height),
        card.centerXAnchor().constraintEqualTo(view()->centerXAnchor()),
        card.centerYAnchor().constraintEqualTo(view()->centerYAnchor()),
    };
    auto& message = *messageLabel;
    message.setTranslatesAutoresizingMaskIntoConstraints(false);
    constraints.insert(constraints.end(),
                       {
                           message.leftAnchor().constraintEqualTo(card.leftAnchor(), 10),
                           message.topAnchor().constraintEqualTo(card.topAnchor(), 10),
                           message.rightAnchor().constraintEqualTo(card.rightAnchor(), -10),
                           message.heightAnchor().constraintEqualTo(50),
                       });
    for (const auto& option : {firstOptionButton, secondOptionButton}) {
        option->setTranslatesAutoresizingMaskIntoConstraints(false);
        constraints.push_back(option->widthAnchor().constraintEqualTo(135));
        constraints.push_back(option->heightAnchor().constraintEqualTo(80));
        constraints.push_back(option->topAnchor().constraintEqualTo(message.bottomAnchor(), 10));
    }
    constraints.push_back(firstOptionButton->leftAnchor().constraintEqualTo(card.leftAnchor(), 10));
    constraints.push_back(secondOptionButton->rightAnchor().constraintEqualTo(card.rightAnchor(), -10));
    auto& cancel = *cancelButton;
    cancel.setTranslatesAutoresizingMaskIntoConstraints(false);
    constraints.insert(constraints.end(),
                       {
                           cancel.leftAnchor().constraintEqualTo(card.leftAnchor(), 10),
                           cancel.rightAnchor().constraintEqualTo(card.rightAnchor(), -10),
                           cancel.topAnchor().constraintEqualTo(firstOptionButton->bottomAnchor(), 10),
                           cancel.heightAnchor().constraintEqualTo(45),
                       });
    ui::LayoutConstraint::activate(constraints);
    didSetupConstraints = true;
}

void SCBAlertViewController::viewDidAppear(bool animated) {
    ui::ViewController::viewDidAppear(animated);
    auto card = buttonsContainerView;
    auto root = view();
    card->setTransform(gfx::AffineTransform::scale(kPopScale, kPopScale));
    ui::View::animate(kEntryDuration, [card, root] {
        root->setBackgroundColor(theme(SCBColorTypeBlack).withAlpha(0.5));
        card->setTransform(gfx::AffineTransform::identity());
        card->setAlpha(1);
    });
}

void SCBAlertViewController::dismissViewControllerWithCompletionBlock(std::function<void()> completion) {
    // The first tap decides; later taps during the exit do nothing.
    if (m_dismissing) return;
    m_dismissing = true;
    auto card = buttonsContainerView;
    auto root = view();
    // The alert keeps itself alive until it has left: the presenter lets go of it on dismissal.
    auto self = shared_from_this();
    ui::View::animate(
        kExitDuration,
        [card, root] {
            root->setBackgroundColor(theme(SCBColorTypeBlack).withAlpha(0));
            card->setTransform(gfx::AffineTransform::scale(kPopScale, kPopScale));
            card->setAlpha(0);
        },
        [self, completion](bool) {
            self->dismissViewControllerAnimated(false, [self, completion] {
                if (completion) completion();
            });
        });
}

void SCBAlertViewController::tappedOptionButton(ui::Button& button) {
    int index = &button == firstOptionButton.get() ? 0 : &button == secondOptionButton.get() ? 1 : -1;
    auto self = std::static_pointer_cast<SCBAlertViewController>(shared_from_this());
    dismissViewControllerWithCompletionBlock([self, index] {
        if (index < 0) return;
        if (auto receiver = self->delegate.lock())
            receiver->alertViewControllerDidSelectOptionAtIndex(*self, index);
    });
}

void SCBAlertViewController::tappedDismissButton() {
    dismissViewControllerWithCompletionBlock([] {});
}
