/*
 * Builds the colour picker panel and links it both ways. The factory makes the panel the inner
 * picker's delegate and routes the DONE button to tappedCloseButton. Each pick from the inner
 * picker is stored in pickedColor and then passed on to the panel's own delegate. DONE sends
 * whatever pickedColor holds at that moment. Constraints are made on the first updateConstraints
 * pass only.
 */
#include "panels/SCBColorPickerView.h"

#include "foundation/SCBConstants.h"
#include "foundation/SCBUIManager.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/layout/LayoutConstraint.h"
#include "platform/ui/layout/LayoutGuide.h"

// A factory is needed because the delegate link and the weak capture both need a shared_ptr to the
// panel, which the constructor cannot have yet. Outside code cannot name the Private tag, so it
// cannot build the panel without this wiring.
std::shared_ptr<SCBColorPickerView> SCBColorPickerView::create() {
    auto view = std::make_shared<SCBColorPickerView>(Private{});
    view->colorPickerView->delegate = std::static_pointer_cast<QRVColorPickerViewDelegate>(view);
    // The action holds only a weak pointer, so the panel's own button does not keep the panel
    // alive. A tap that arrives after the panel is gone does nothing.
    std::weak_ptr<SCBColorPickerView> weak = view;
    view->closeButton->addAction(ui::ControlEvents::TouchUpInside, [weak](ui::Control&, const ui::Event*) {
        if (auto self = weak.lock()) self->tappedCloseButton();
    });
    return view;
}

SCBColorPickerView::SCBColorPickerView(Private)
    : titleLabel(std::make_shared<ui::Label>())
    , closeButton(ui::Button::create(ui::ButtonType::Custom))
    , colorPickerView(QRVColorPickerView::create()) {
    // fontWithSize may give no font; the checks below then leave the label's and the button's
    // default fonts in place.
    const gfx::Color white = SCBUIManager::colorWithType(SCBColorType::White);
    const auto font = SCBUIManager::fontWithSize(14);
    setBackgroundColor(SCBUIManager::colorWithType(SCBColorType::NearBlack));

    titleLabel->setText(SCBConstants::getLocalizedString("CHOOSE COLOR"));
    titleLabel->setTextAlignment(txt::TextAlignment::Center);
    if (font) titleLabel->setFont(font);
    titleLabel->setTextColor(white);
    addSubview(titleLabel);

    closeButton->setContentHorizontalAlignment(ui::ContentHorizontalAlignment::Right);
    closeButton->setContentEdgeInsets({0, 0, 0, 10});
    closeButton->setTitle(SCBConstants::getLocalizedString("DONE"));
    if (font) closeButton->titleLabel()->setFont(font);
    closeButton->setTitleColor(white);
    addSubview(closeButton);

    // This seed only moves the picker and is not written to pickedColor, so DONE pressed before
    // any pick still reports an empty optional.
    colorPickerView->setInputColor({0, 1, 1});
    addSubview(colorPickerView);
}

void SCBColorPickerView::setColor(const gfx::Color& color) {
    colorPickerView->setInputColor(color);
}

void SCBColorPickerView::updateConstraints() {
    // The flag makes the constraints once; without it every pass would add a duplicate set.
    if (!didSetupConstraints) {
        closeButton->setTranslatesAutoresizingMaskIntoConstraints(false);
        titleLabel->setTranslatesAutoresizingMaskIntoConstraints(false);
        colorPickerView->setTranslatesAutoresizingMaskIntoConstraints(false);
        // Priority 750 is below required, so these four give way first when the panel is too short
        // for the 40-point title plus the 150-point picker (190 points). The button and title
        // constraints then still hold.
        std::vector<ui::LayoutConstraintPtr> picker = {
            colorPickerView->leftAnchor().constraintEqualTo(layoutMarginsGuide().leftAnchor()),
            colorPickerView->rightAnchor().constraintEqualTo(layoutMarginsGuide().rightAnchor()),
            colorPickerView->heightAnchor().constraintEqualTo(150),
            colorPickerView->topAnchor().constraintEqualTo(titleLabel->bottomAnchor()),
        };
        for (const auto& constraint : picker)
            constraint->setPriority(750);
        ui::LayoutConstraint::activate(picker);
        // The 80 by 40 button is pinned to the top right over the full-width title row, so it
        // covers the right end of the title.
        ui::LayoutConstraint::activate({
            closeButton->widthAnchor().constraintEqualTo(80),
            closeButton->heightAnchor().constraintEqualTo(40),
            closeButton->topAnchor().constraintEqualTo(topAnchor()),
            closeButton->rightAnchor().constraintEqualTo(rightAnchor()),
            titleLabel->leftAnchor().constraintEqualTo(leftAnchor()),
            titleLabel->topAnchor().constraintEqualTo(topAnchor()),
            titleLabel->heightAnchor().constraintEqualTo(40),
            titleLabel->widthAnchor().constraintEqualTo(widthAnchor()),
        });
        didSetupConstraints = true;
    }
    // The base pass runs after the constraints are added, so it lays out with them.
    SCBBaseView::updateConstraints();
}

void SCBColorPickerView::tappedCloseButton() {
    if (auto listener = delegate.lock()) listener->colorPickerViewClosedWithColor(*this, pickedColor);
}

void SCBColorPickerView::colorPickerViewPickedColor(QRVColorPickerView&, const gfx::Color& color) {
    // The pick is stored before the delegate is told, so a delegate that reads pickedColor or
    // presses DONE inside the call sees the new colour.
    pickedColor = color;
    if (auto listener = delegate.lock()) listener->colorPickerViewPickedColor(*this, *pickedColor);
}
