/*
 * Draws one main-menu button: a dark view whose icon fills it, a 100-high band at the top that
 * appears when selected, and a 25-high label under the icon. Constraints are built once in
 * updateConstraints, and setSelected drives the look through alpha values and the two bottom-pin
 * constants, so state chosen earlier is reapplied once those constraints exist.
 */
#include "editor/SCBMainMenuButtonView.h"

#include "foundation/SCBUIManager.h"
#include "platform/ui/ViewAnimation.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controls/Label.h"

SCBMainMenuButtonView::SCBMainMenuButtonView(const std::string& text, gfx::ImagePtr iconImage) {
    setUserInteractionEnabled(true);
    setClipsToBounds(false);
    setBackgroundColor(SCBUIManager::colorWithType(SCBColorType::NearBlack));

    selectionBackgroundView = ui::View::create();
    selectionBackgroundView->setBackgroundColor(SCBUIManager::colorWithType(SCBColorType::DarkSlate));
    addSubview(selectionBackgroundView);

    iconImageView = std::make_shared<ui::ImageView>(std::move(iconImage));
    iconImageView->setContentMode(ui::ContentMode::Center);
    addSubview(iconImageView);

    textLabel = std::make_shared<ui::Label>();
    textLabel->setTextColor(SCBUIManager::colorWithType(SCBColorType::White));
    textLabel->setFont(SCBUIManager::fontWithSize(14));
    textLabel->setTextAlignment(txt::TextAlignment::Center);
    textLabel->setText(text);
    addSubview(textLabel);

    setNeedsUpdateConstraints();
}

void SCBMainMenuButtonView::updateConstraints() {
    SCBBaseView::updateConstraints();
    // Without this guard every constraint pass would add a second set of constraints that conflict
    // with the first.
    if (didSetupConstraints) return;
    for (ui::View* view : {selectionBackgroundView.get(), static_cast<ui::View*>(iconImageView.get()),
                           static_cast<ui::View*>(textLabel.get())})
        view->setTranslatesAutoresizingMaskIntoConstraints(false);
    iconImageViewBottomPinConstrait = iconImageView->bottomAnchor().constraintEqualTo(bottomAnchor());
    // The label starts pinned 25 below the view's bottom edge, outside it, until setSelected moves
    // it in.
    textLabelBottomPinConstraint = textLabel->bottomAnchor().constraintEqualTo(bottomAnchor(), 25);
    ui::LayoutConstraint::activate({
        selectionBackgroundView->leftAnchor().constraintEqualTo(leftAnchor()),
        selectionBackgroundView->rightAnchor().constraintEqualTo(rightAnchor()),
        selectionBackgroundView->topAnchor().constraintEqualTo(topAnchor()),
        selectionBackgroundView->heightAnchor().constraintEqualTo(100),
        iconImageView->leftAnchor().constraintEqualTo(leftAnchor()),
        iconImageView->rightAnchor().constraintEqualTo(rightAnchor()),
        iconImageView->topAnchor().constraintEqualTo(topAnchor()),
        iconImageViewBottomPinConstrait,
        textLabel->leftAnchor().constraintEqualTo(leftAnchor()),
        textLabel->rightAnchor().constraintEqualTo(rightAnchor()),
        textLabel->heightAnchor().constraintEqualTo(25),
        textLabelBottomPinConstraint,
    });
    didSetupConstraints = true;
    // A look chosen before the constraints existed is applied to them now.
    setSelected(m_selected);
}

void SCBMainMenuButtonView::setSelected(bool selected) {
    m_selected = selected;
    selectionBackgroundView->setAlpha(selected ? 1 : 0);
    // A deselected icon keeps its current alpha when dimsIconWhenDeselected is false, so it does
    // not brighten back to 1 on its own.
    if (selected)
        iconImageView->setAlpha(1);
    else if (dimsIconWhenDeselected)
        iconImageView->setAlpha(0.3);
    textLabel->setAlpha(selected ? 1 : 0);
    // Both constraints are null until updateConstraints runs, so calls made earlier change only
    // alpha. With bottomInset 10, selected gives the icon -30 and the label -10; deselected gives
    // the icon -10 and the label +35, below the view.
    if (iconImageViewBottomPinConstrait)
        iconImageViewBottomPinConstrait->setConstant(selected ? -(20 + bottomInset) : -bottomInset);
    if (textLabelBottomPinConstraint)
        textLabelBottomPinConstraint->setConstant(selected ? -bottomInset : 25 + bottomInset);
}

void SCBMainMenuButtonView::setSelected(bool selected, bool animated) {
    if (!animated) {
        setSelected(selected);
        return;
    }
    ui::ViewAnimation::animate(
        0.3, 0, ui::AnimationOptions::None,
        [&] {
            setSelected(selected);
            // Laying out inside the animation block animates the constant changes, not only the
            // alpha changes.
            layoutIfNeeded();
        },
        nullptr);
}
